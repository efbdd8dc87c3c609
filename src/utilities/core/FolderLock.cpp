#include "utilities/core/FolderLock.h"

#include "utilities/core/FolderFileSystem.h"
#include "utilities/core/LockPath.h"

using namespace Qt::StringLiterals;

namespace {

struct Constants
{
    QString suffix; // what the old (unlock) or new (lock) path carries after P
    bool lock;
};

Constants constantsOf(FolderLock::Direction d)
{
    if (d == FolderLock::Direction::Lock)
        return {u"../"_s, true};
    return {u"./"_s, false};
}

} // namespace

FolderLock::Paths FolderLock::paths(Direction direction, const QString &text)
{
    const Constants c = constantsOf(direction);
    QString p = text.trimmed();
    // A path typed in its locked form is locked from its plain form.
    if (c.lock && p.endsWith(c.suffix))
        p.chop(c.suffix.size());
    if (p.endsWith(LockPath::Separator))
        p.chop(1);
    if (c.lock)
        return {p, p + c.suffix};
    return {p + c.suffix, p};
}

QString FolderLock::actionWord(Direction direction)
{
    return direction == Direction::Lock ? u"加密"_s : u"解密"_s;
}

FolderLock::Outcome FolderLock::run(Direction direction, const QString &text)
{
    const Paths p = paths(direction, text);
    const QString existing = LockPath::GetShortName(p.oldPath, false, m_fs);
    if (existing.isEmpty())
        return {Result::NotFound, p.oldPath};
    const QString from = LockPath::NamedPath(existing);
    const QString to = LockPath::NamedPath(p.newPath);
    if (from == to || !m_fs.renameNoReplace(from, to))
        return {Result::Refused, p.oldPath};
    const ::Outcome<FolderFileSystem::EarlierAccess> access =
        m_fs.setLockedAccess(to, direction == Direction::Lock);
    if (!access) {
        if (direction == Direction::Unlock)
            return {Result::AccessNotRestored, p.oldPath, access.message()};
        // A name alone hides nothing here: the folder also loses its access bits.
        // Without them the lock would be a false one, so the rename is undone.
        (void)m_fs.renameNoReplace(to, from);
        return {Result::Refused, p.oldPath};
    }
    if (access.value() == FolderFileSystem::EarlierAccess::Lost)
        return {Result::DoneOwnerOnly, p.oldPath};
    return {Result::Done, p.oldPath};
}
