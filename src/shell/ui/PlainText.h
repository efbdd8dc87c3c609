#pragma once
// Names come from other accounts' rows and from what a teacher types: shown where
// Qt would guess the format, they must never be taken for markup.

#include <QString>

namespace PlainText {
// A tool tip is always rich text when it looks like markup; this one shows the
// text as it is, on one line per line.
inline QString toolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}
} // namespace PlainText
