/*
 * Translates Flash-style settings into the JSON options of the Ruffle player. Window mode, quality
 * and scale go through tables that ignore case, each with a fallback, so an empty or unknown value
 * still gives a usable option. The remaining options are fixed, apart from letterboxing, which
 * follows the scale.
 */
#include "viewer/core/RuffleConfig.h"

using namespace Qt::StringLiterals;

namespace {

// Flash names its values in any case; Ruffle wants its own spelling.
QString lookUp(const QString &value, std::initializer_list<std::pair<QString, QString>> table,
               const QString &fallback)
{
    for (const auto &[flash, ruffle] : table)
        if (value.compare(flash, Qt::CaseInsensitive) == 0)
            return ruffle;
    return fallback;
}

} // namespace

namespace RuffleConfig {

QJsonObject from(const FlashSettings &settings)
{
    // Worked out first because two options depend on it: "NOSCALE" becomes "noScale" with
    // letterbox off, while an unknown value becomes "showAll" with letterbox on.
    const QString scale = lookUp(settings.Scale,
                                 {{u"ShowAll"_s, u"showAll"_s}, {u"NoBorder"_s, u"noBorder"_s},
                                  {u"ExactFit"_s, u"exactFit"_s}, {u"NoScale"_s, u"noScale"_s}},
                                 u"showAll"_s);
    // The movie starts by itself with no splash screen or unmute prompt over it, and it may not
    // call scripts in the page around it.
    return QJsonObject{
        {u"wmode"_s, lookUp(settings.WindowMode,
                            {{u"Window"_s, u"window"_s}, {u"Opaque"_s, u"opaque"_s},
                             {u"Transparent"_s, u"transparent"_s}, {u"Direct"_s, u"direct"_s},
                             {u"GPU"_s, u"gpu"_s}},
                            u"window"_s)},
        {u"quality"_s, lookUp(settings.Quality,
                              {{u"Low"_s, u"low"_s}, {u"AutoLow"_s, u"low"_s},
                               {u"Medium"_s, u"medium"_s}, {u"AutoHigh"_s, u"high"_s},
                               {u"High"_s, u"high"_s}, {u"Best"_s, u"best"_s}},
                              u"high"_s)},
        {u"scale"_s, scale},
        // showing all of the stage leaves bars where the window's shape differs from it
        {u"letterbox"_s, scale == u"showAll"_s ? u"on"_s : u"off"_s},
        {u"autoplay"_s, u"on"_s},
        {u"unmuteOverlay"_s, u"hidden"_s},
        {u"splashScreen"_s, false},
        {u"polyfills"_s, false},
        {u"showSwfDownload"_s, false},
        {u"allowScriptAccess"_s, false},
        {u"logLevel"_s, u"warn"_s},
    };
}

} // namespace RuffleConfig
