#pragma once
// Names with a meaning in the library's tables: the folders that rows of shared
// files carry in lx, and the note box's placeholder that must never become a note.

#include <QString>

namespace LibraryNames {
inline const QString SharedFolder = QStringLiteral("共享");
inline const QString PersonFolder = QStringLiteral("分享");
inline const QString NotePlaceholder = QStringLiteral("目录或资料备注");
} // namespace LibraryNames
