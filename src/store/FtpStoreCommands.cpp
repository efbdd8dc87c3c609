/*
 * Builds FTP command lines and sorts replies and failures, so that uploads and downloads decide
 * alike whether to resume or start over.
 */
#include "store/FtpStoreCommands.h"

#include "store/StoreError.h"

#include <QFile>

#include <algorithm>

Q_LOGGING_CATEGORY(lcFtpStore, "vat.store.ftp")

namespace FtpStoreCommands {

QByteArray command(const char *verb, const QByteArray &wireName)
{
    return QByteArray(verb) + ' ' + wireName;
}

bool refusesCommand(long reply)
{
    // The lower bound alone leaves out 421, 425 and 426; 530 concerns the login, so 550 gives true
    // but 530 false.
    return reply >= 450 && reply < 600 && reply != 452 && reply != 552 && reply != 530;
}

bool brokeOff(const Failure &failure)
{
    const StoreError kind = storeErrorOf(failure);
    return kind == StoreError::ConnectionLost || kind == StoreError::TimedOut ||
           kind == StoreError::ConnectFailed;
}

QByteArray localDigest(const QString &path, QCryptographicHash::Algorithm algorithm)
{
    QFile file(path);
    QCryptographicHash hash(algorithm);
    // An unreadable file yields an empty digest, which sameAsLocal then counts as differing from
    // the server's.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex();
}

bool isHex(const QByteArray &text)
{
    // Empty text passes too, so serverDigest checks the length first.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

} // namespace FtpStoreCommands
