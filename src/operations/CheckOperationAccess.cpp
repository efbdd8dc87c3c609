/*
 * Lets an operation go ahead when no code is required or the teacher enters the required one.
 */
#include "operations/CheckOperationAccess.h"

#include "base/Prompter.h"

using namespace Qt::StringLiterals;

bool CheckOperationAccess(Prompter &prompter, const QString &applicationTitle,
                          const QString &requiredCode)
{
    if (requiredCode.isEmpty())
        return true;
    const std::optional<QString> entered =
        prompter.input(u"请指定权限！"_s, applicationTitle, u""_s, true);
    // Cancel gives no value at all; an empty entry cannot match either, since requiredCode is not
    // empty here.
    if (entered && *entered == requiredCode)
        return true;
    prompter.message(u"权限不够，不能进行此项操作！"_s, applicationTitle, MessageButtons::Ok,
                     MessageIcon::None);
    return false;
}
