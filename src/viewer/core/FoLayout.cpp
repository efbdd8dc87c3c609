#include "viewer/core/FoLayout.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace FoLayout {

std::vector<FoPlacement> arrange(QSize inner, QSize button)
{
    const QRect whole(0, 0, inner.width(), inner.height());
    std::vector<FoPlacement> steps;
    steps.push_back({u"Reelpane1"_s, whole});
    steps.push_back({u"WindowsMediaPlayer1"_s, whole});
    steps.push_back({u"Picture2"_s, whole});
    // the movie fills its container, which was just given the client size
    steps.push_back({u"ShockwaveFlash1"_s, QRect(0, 0, whole.width(), whole.height())});
    steps.push_back({u"Picture1"_s, whole});
    steps.push_back({u"FramerControl1"_s, QRect(0, 0, whole.width(), whole.height())});
    // single precision, as the form computes it
    const float top = float(inner.height()) - float(button.height());
    const float left = float(inner.width()) - float(button.width());
    steps.push_back({u"Command1"_s, QRect(int(std::lround(left)), int(std::lround(top)),
                                          button.width(), button.height())});
    return steps;
}

} // namespace FoLayout
