/*
 * Maps a file name to a viewer component in two steps: kindKey cuts a key of up to three
 * characters from the name, and componentFor compares it with fixed keys.
 */
#include "viewer/core/ViewerKind.h"

using namespace Qt::StringLiterals;

namespace ViewerKind {

QString kindKey(const QString &fileName)
{
    const qsizetype dot = fileName.indexOf(u'.');
    // "plan.docx" gives "doc" and so the document frame.
    return dot < 0 ? fileName.left(3) : fileName.mid(dot + 1, 3);
}

ViewerComponent componentFor(const QString &kindKey)
{
    if (kindKey == u"flv"_s)
        return ViewerComponent::VideoControl;
    if (kindKey == u"swf"_s)
        return ViewerComponent::FlashPlayer;
    if (kindKey == u"doc"_s || kindKey == u"xls"_s || kindKey == u"ppt"_s || kindKey == u"mbd"_s)
        return ViewerComponent::DocumentFrame;
    return ViewerComponent::MediaPlayer;
}

} // namespace ViewerKind
