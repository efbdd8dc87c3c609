#pragma once
// The plain Chinese texts of store failures, shared by both stores so they read alike.
// None of them ever holds a password.

#include <QString>

namespace StoreMessages {
QString emptyName();
QString nameWithSeparator(const QString &name);
QString nameWithControl();
QString dotName();
QString nameNotUnicode();
QString nameWithNoncharacter();
QString nameWithReserved(const QString &name);
QString nameWithTrailingDot(const QString &name);
QString deviceName(const QString &name);

QString notFound(const QString &name);
QString alreadyExists(const QString &name);
QString cannotTell(const QString &name);
QString badSettings();
QString storeFolderUnavailable(const QString &folder);
QString connectFailed(const QString &server);
// 421: the server closes the connection at once (too many sessions, or going down).
QString serverTurnedAway(const QString &server);
QString dataConnectFailed();
QString loginRefused();
QString timedOut();
QString connectionLost();
QString tlsFailed();
QString tlsNotOffered();
QString certificateUnverified();
QString caFileUnusable();
QString notInNameEncoding(const QString &name, const QString &encoding);
QString storeFull();
QString refused(const QString &name);
QString localReadFailed(const QString &path);
QString localWriteFailed(const QString &path);
QString cancelled();
QString other(int code);
} // namespace StoreMessages
