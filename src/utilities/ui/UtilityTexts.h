#pragma once
// Titles the utility windows' messages share.

#include <QString>

namespace UtilityTexts {

inline QString lockTitle() { return QStringLiteral("Vossfel文件保险箱"); }
inline QString passwordTitle() { return QStringLiteral("提示"); }
inline QString updateTitle() { return QStringLiteral("在线升级"); }

} // namespace UtilityTexts
