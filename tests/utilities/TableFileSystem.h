/*
 * Keeps a pretend file system in three tables keyed by full path: what exists, short names, and
 * what is locked. Tests fill it with add, the code under test works through the FolderFileSystem
 * overrides, and the tests then read the result from paths(), locked() and renames. Paths use
 * forward slashes and are compared exactly, case included.
 */
#pragma once
// Test double of the folder lock's file system: a table of existing paths (and the
// short names some of them have), so the path rules run without a disk.

#include "utilities/core/FolderFileSystem.h"
#include "utilities/core/LockPath.h"

#include <QMap>
#include <QSet>
#include <QStringList>

class TableFileSystem final : public FolderFileSystem
{
public:
    explicit TableFileSystem(const QStringList &paths = {})
    {
        for (const QString &p : paths)
            add(p);
    }
    // Adds a path and its folders; shortName is the last part's 8.3 name, if any.
    void add(const QString &path, const QString &shortName = {})
    {
        QString p = path;
        // Walks up to the first folder already known. For "/d/a" it stores "/d/a" and "/d"; the
        // next cut leaves an empty string and ends the loop, so the root itself is not stored.
        while (p.size() > 1 && !m_paths.contains(p)) {
            m_paths.insert(p);
            p = p.left(p.lastIndexOf(u'/'));
            if (p.isEmpty())
                break;
        }
        if (!shortName.isEmpty())
            m_short.insert(path, shortName);
    }
    QStringList paths() const
    {
        QStringList out(m_paths.begin(), m_paths.end());
        // QSet has no fixed order; sorting lets tests compare the list.
        out.sort();
        return out;
    }
    bool locked(const QString &path) const { return m_locked.contains(path); }

    std::optional<QList<DirectoryEntry>> entries(const QString &folder) const override
    {
        // An unknown folder gives nullopt, a known one without children an empty list.
        if (!m_paths.contains(folder))
            return std::nullopt;
        QList<DirectoryEntry> out;
        for (const QString &p : m_paths) {
            // Direct children only: for "/d", "/d/a" is listed as "a", but "/d/a/b" still has a
            // slash after the prefix and is left out.
            if (p.startsWith(folder + u'/') && !p.mid(folder.size() + 1).contains(u'/'))
                out.append({p.mid(folder.size() + 1), m_short.value(p)});
        }
        return out;
    }
    bool resolves(const QString &path) const override
    {
        const QString named = LockPath::NamedPath(path);
        if (m_paths.contains(named))
            return true;
        // A path written with a short name reaches the entry that has it.
        for (auto it = m_short.begin(); it != m_short.end(); ++it) {
            // Puts the short name in place of the last part: "/d/课件.." with KEJIAN~1 becomes
            // "/d/KEJIAN~1". Paths below that resolve as well, without being looked up.
            const QString shortPath = it.key().left(it.key().lastIndexOf(u'/') + 1) + it.value();
            if (named == shortPath || named.startsWith(shortPath + u'/'))
                return true;
        }
        return false;
    }
    Status renameNoReplace(const QString &from, const QString &to) override
    {
        // Counts attempts, refused ones included.
        ++renames;
        if (!m_paths.contains(from) || m_paths.contains(to))
            return Failure{QStringLiteral("refused"), 17};
        // Loops over a copy, because the body changes m_paths.
        const QStringList all(m_paths.begin(), m_paths.end());
        for (const QString &p : all) {
            // The added slash keeps siblings out: renaming "/d/a" to "/d/b" moves "/d/a/x" to
            // "/d/b/x" and leaves "/d/ab" alone.
            if (p == from || p.startsWith(from + u'/')) {
                m_paths.remove(p);
                m_paths.insert(to + p.mid(from.size()));
            }
        }
        if (m_locked.remove(from))
            m_locked.insert(to);
        return {};
    }
    Outcome<EarlierAccess> setLockedAccess(const QString &path, bool locked) override
    {
        // A test sets failAccess to have the change refused; the lock table then stays as it was.
        if (failAccess)
            return Failure{QStringLiteral("mode refused"), 1};
        if (locked)
            m_locked.insert(path);
        else
            m_locked.remove(path);
        return EarlierAccess::Kept;
    }

    int renames = 0;
    bool failAccess = false;

private:
    QSet<QString> m_paths;
    QMap<QString, QString> m_short;
    QSet<QString> m_locked;
};
