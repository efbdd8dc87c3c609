/*
 * Builds the user's texts for failed reads, failed writes and an unknown account, whose name
 * replaces %1.
 */
#include "library/LibraryMessages.h"

using namespace Qt::StringLiterals;

namespace LibraryMessages {

QString databaseReadFailed()
{
    return u"读取资料库失败，请稍后再试！"_s;
}

QString databaseWriteFailed()
{
    return u"写入资料库失败，请稍后再试！"_s;
}

QString accountMissing(const QString &account)
{
    return u"资料库中没有帐号“%1”！"_s.arg(account);
}

} // namespace LibraryMessages
