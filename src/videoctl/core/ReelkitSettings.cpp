/*
 * Reads the user's settings on each call and keeps no copy; the caption has a built-in default,
 * while an unset page address comes back empty.
 */
#include "ReelkitSettings.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace ReelkitSettings {

QString logoCaption()
{
    const QSettings s(QSettings::UserScope, u"Reelkit"_s, u"Reelkit"_s);
    return s.value(u"LogoCaption"_s, u"教学资源库"_s).toString();
}

QString logoPageUrl()
{
    const QSettings s(QSettings::UserScope, u"Reelkit"_s, u"Reelkit"_s);
    return s.value(u"LogoPageUrl"_s).toString();
}

} // namespace ReelkitSettings
