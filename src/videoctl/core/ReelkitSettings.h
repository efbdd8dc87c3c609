#pragma once
// The library's own settings: the logo caption and the page its click opens.

#include <QString>

namespace ReelkitSettings {

QString logoCaption();
QString logoPageUrl();

} // namespace ReelkitSettings
