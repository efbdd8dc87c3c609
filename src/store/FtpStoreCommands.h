#pragma once
// What the FTP store's files share: its log, its time limits and the small judgements
// on commands and replies.

#include "base/Outcome.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcFtpStore)

namespace FtpStoreCommands {
// Upload temporaries younger than this may belong to an upload still running.
constexpr qint64 temporaryLifetimeSec = 24 * 60 * 60;
// And some hours more: an upload that stalled for a while is still not another's to take.
constexpr qint64 sweepMarginSec = 6 * 60 * 60;
// Uploads smaller than this start over when broken off: sending them again costs less
// than keeping their journal entry on every store.
constexpr qint64 resumeWorthFrom = 4 * 1024 * 1024;
// The sweep runs inside the first operation: where data connections hang (a firewall
// against active mode), it gives up soon and the operation goes on.
constexpr int sweepTimeoutSec = 10;

// "VERB name"; the name was checked: no CR, LF or other control character can end it early.
QByteArray command(const char *verb, const QByteArray &wireName);
// A reply that refuses the command itself (REST, APPE, RETR after REST), not one that says
// the data connection broke (425, 426), the server is going (421) or space ran out.
bool refusesCommand(long reply);
// What a broken connection leaves: worth continuing later. A cancel, a refusal or a local
// fault is not; its temporary goes.
bool brokeOff(const Failure &failure);
QByteArray localDigest(const QString &path, QCryptographicHash::Algorithm algorithm);
bool isHex(const QByteArray &text);
} // namespace FtpStoreCommands
