/*
 * Each function returns a finished message for display, with names and reasons inserted exactly as
 * the caller gives them.
 */
#pragma once
// What the document frame tells the teacher, in one place.

#include <QString>

namespace DocumentMessages {

QString opening();
QString fetchNotFound(const QString &name);
QString fetchNoServer(const QString &name);
QString fetchFailed(const QString &name, const QString &detail);
QString workingCopyFailed();
QString loadFailed(const QString &name);
QString kitStopped();
QString kitMissing();
QString helperNotStarted();
QString kindNotShown(const QString &name);
// Worded as a yes-or-no question, so it needs a prompt that takes an answer.
QString askOpenElsewhere();
QString openElsewhereFailed(const QString &name);
QString noAccess();
QString nothingToSave();
QString saveBusy();
QString ownershipUnknown(const QString &reason);
QString saveFormatFailed(const QString &name);
// Says the edits are lost, so it cannot stand in for the failures after which saving again is
// possible.
QString saveKitStopped();
QString saveNameHeld(const QString &name);
QString saveStoreFailed(const QString &name, const QString &reason);

} // namespace DocumentMessages
