#include "viewer/document/HelperPriority.h"

#include <QDir>
#include <QList>
#include <QString>

#include <linux/ioprio.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
int ioPriorityOf(pid_t thread)
{
    return int(::syscall(SYS_ioprio_get, IOPRIO_WHO_PROCESS, thread));
}

bool setIoPriority(pid_t thread, int priority)
{
    return ::syscall(SYS_ioprio_set, IOPRIO_WHO_PROCESS, thread, priority) == 0;
}

// Sets every thread of the process that is scheduled otherwise; true when one was.
bool passOverThreads(int policy, int ioPriority)
{
    bool changed = false;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        const pid_t thread = pid_t(task.toInt());
        if (thread <= 0)
            continue;
        const int now = ::sched_getscheduler(thread);
        if (now >= 0 && now != policy) {
            const sched_param param{};
            changed |= ::sched_setscheduler(thread, policy, &param) == 0;
        }
        const int io = ioPriorityOf(thread);
        if (io >= 0 && io != ioPriority)
            changed |= setIoPriority(thread, ioPriority);
    }
    return changed;
}
} // namespace

namespace HelperPriority {

QByteArray current()
{
    return QByteArray::number(::sched_getscheduler(0)) + ':' + QByteArray::number(ioPriorityOf(0));
}

void enterBackground() noexcept
{
    if (::sched_getscheduler(0) == SCHED_OTHER) {
        const sched_param param{};
        (void)::sched_setscheduler(0, SCHED_BATCH, &param);
    }
    (void)setIoPriority(0, IOPRIO_PRIO_VALUE(IOPRIO_CLASS_IDLE, 0));
}

bool enterForeground(const QByteArray &scheduling)
{
    const QList<QByteArray> parts = scheduling.split(':');
    bool policyOk = false;
    bool ioOk = false;
    const int policy = parts.value(0).toInt(&policyOk);
    const int io = parts.value(1).toInt(&ioOk);
    // Only the ordinary classes: the helper never asks for more than an ordinary program has.
    if (parts.size() != 2 || !policyOk || !ioOk || (policy != SCHED_OTHER && policy != SCHED_BATCH &&
                                                    policy != SCHED_IDLE) ||
        io < 0)
        return false;
    // A thread started by one not yet passed over comes in the next pass.
    for (int pass = 0; pass < 4 && passOverThreads(policy, io); ++pass) {
    }
    return true;
}

} // namespace HelperPriority
