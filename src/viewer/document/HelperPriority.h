#pragma once
// How the office helper is scheduled. Started ahead of need it gives way to the program:
// the batch CPU class (no preempting the window on wakeup) and idle-class disk I/O. For
// its first document it goes back to how the program itself runs. Its nice is never
// raised for that: lowering a nice again needs CAP_SYS_NICE, and so does leaving
// SCHED_IDLE (RLIMIT_NICE is 0 for an ordinary user), while leaving SCHED_BATCH and the
// idle I/O class needs no privilege, by the helper or by the program alike.

#include <QByteArray>

#include <optional>

namespace HelperPriority {

// How the calling thread is scheduled: policy and I/O priority, as one argument for the
// helper ("3:0"). Its nice is inherited by the helper anyway.
QByteArray current();

// In the started child before its exec (async-signal-safe): the background classes for
// its main thread, which every thread of the kit inherits. A program that already runs in
// a lower class keeps it.
void enterBackground() noexcept;

// Every thread of this process back to `scheduling` (what current() gave the program);
// false when it does not read. A thread that ends meanwhile does not count.
bool enterForeground(const QByteArray &scheduling);

} // namespace HelperPriority
