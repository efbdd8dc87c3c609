#pragma once
// The Flash player's design-time settings, put into the terms of Ruffle's own configuration.

#include <QJsonObject>
#include <QString>

struct FlashSettings
{
    QString WindowMode = QStringLiteral("Window");
    QString Quality = QStringLiteral("High");
    QString Scale = QStringLiteral("ShowAll");
};

namespace RuffleConfig {

// Window mode, quality and scale (with the letterbox that "ShowAll" implies), plus what a
// player inside the viewer needs: it starts at once, without a splash or an unmute prompt.
QJsonObject from(const FlashSettings &settings);

} // namespace RuffleConfig
