#pragma once
// Path routines of the folder lock. Paths use '/' as their separator; the locked
// name of a folder N is "N.." and a trailing separator marks a name that must be
// taken as written.

#include <QString>

class DirectoryListing;

namespace LockPath {

inline constexpr QChar Separator = u'/';

// What a path names under the rules the locked format was made for: a trailing
// separator is dropped and keeps the last part as written; without one the locked
// mark ".." closing the last part is not part of its name.
QString NamedPath(const QString &path);

// The text up to its first NUL, or all of it.
QString TrimAtNull(const QString &text);

// Splits f at its last separator (neither its first nor its last character) into
// nPath and nName; a locked nPath keeps a trailing separator.
void CutPathName(const QString &f, QString &nPath, QString &nName);

// f with every part "X../" replaced, left to right, by the entry of its folder
// named "X." (exactly, else the one entry so named in another case); empty when the
// path so formed does not exist. An entry without a short name is taken by its own
// name followed by a separator, so that name reaches exactly that entry. ShortAll
// asks for the whole path's short form, which here is the same path.
QString GetShortName(const QString &f, bool ShortAll, const DirectoryListing &listing);

} // namespace LockPath
