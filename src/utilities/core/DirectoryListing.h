#pragma once
// What the folder-lock path routines need to know of a file system: the entries of
// a folder and whether a path reaches something. Tests hand in a table of paths.

#include <QList>
#include <QString>

#include <optional>

struct DirectoryEntry
{
    QString name;
    QString shortName; // the volume's 8.3 name; empty where the volume keeps none
};

class DirectoryListing
{
public:
    virtual ~DirectoryListing() = default;

    // The entries of a folder ("." and ".." left out); nullopt when it cannot be listed.
    virtual std::optional<QList<DirectoryEntry>> entries(const QString &folder) const = 0;
    // True when the path, read as LockPath::NamedPath reads it, names an existing entry.
    virtual bool resolves(const QString &path) const = 0;
};
