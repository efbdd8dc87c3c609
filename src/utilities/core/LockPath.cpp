#include "utilities/core/LockPath.h"

#include "utilities/core/DirectoryListing.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace LockPath {

QString NamedPath(const QString &path)
{
    if (path.endsWith(Separator))
        return path.chopped(1);
    const QString last = path.mid(path.lastIndexOf(Separator) + 1);
    if (last.size() > 2 && last.endsWith(u".."))
        return path.chopped(2);
    return path;
}

QString TrimAtNull(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

void CutPathName(const QString &f, QString &nPath, QString &nName)
{
    nPath = f;
    nName.clear();
    // Neither the last character nor the first one is looked at.
    for (qsizetype i = f.size() - 2; i >= 1; --i) {
        if (f.at(i) == Separator) {
            nPath = f.left(i);
            nName = f.mid(i + 1);
            break;
        }
    }
    if (nPath.endsWith(u".."))
        nPath += Separator;
    else if (nPath.endsWith(Separator))
        nPath.chop(1);
    if (nName.endsWith(Separator) && !nName.endsWith(u"../"))
        nName.chop(1);
}

namespace {

// The listing pattern "*.": names without an extension and names ending in a full stop.
bool matchesNoExtension(const QString &name)
{
    return !name.contains(u'.') || name.endsWith(u'.');
}

} // namespace

QString GetShortName(const QString &f, bool ShortAll, const DirectoryListing &listing)
{
    Q_UNUSED(ShortAll); // this platform keeps no short forms: the path is its own
    QString s = f;
    qsizetype from = 0;
    for (;;) {
        const qsizetype a = s.indexOf(u"../", from);
        if (a < 0)
            break;
        const QString head = s.left(a + 3);
        const QString rest = s.mid(a + 3);
        QString nPath;
        QString nName;
        CutPathName(head, nPath, nName);

        // The lower-case match was made for volumes that cannot hold two names differing
        // only in case. Where they can, the exact name wins; without it, a single match in
        // another case is taken and several are none (the wrong folder would be renamed).
        std::optional<DirectoryEntry> found;
        int otherCase = 0;
        if (const auto entries = listing.entries(nPath)) {
            for (const DirectoryEntry &e : *entries) {
                const QString name = TrimAtNull(e.name);
                if (name.isEmpty() || name == u"." || name == u".." || !matchesNoExtension(name))
                    continue;
                if (nName == name + u"./") {
                    found = e;
                    otherCase = 0;
                    break;
                }
                if (nName.compare(name + u"./", Qt::CaseInsensitive) == 0 && ++otherCase == 1)
                    found = e;
            }
        }
        if (!found || otherCase > 1)
            break;
        // Without a short name the entry's own name stands in, closed by a separator
        // so its full stops stay: it reaches exactly this entry, where the parent
        // folder alone would be the wrong one.
        QString shortName = TrimAtNull(found->shortName);
        const bool ownName = shortName.isEmpty();
        if (ownName)
            shortName = TrimAtNull(found->name);
        const QString replaced = nPath + Separator + shortName;
        if (!rest.isEmpty())
            s = replaced + Separator + rest;
        else
            s = ownName ? replaced + Separator : replaced;
        // Go on after the replacement: a name of its own that ends in full stops is
        // not a part still to resolve.
        from = std::max(replaced.size(), a + 1);
    }
    if (!listing.resolves(s))
        return {};
    return s;
}

} // namespace LockPath
