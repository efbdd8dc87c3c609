/*
 * Sorts a file by the text after the last dot of its name; with no dot or an unknown ending it
 * counts as media.
 */
#include "viewer/core/MediaContent.h"

#include <QImageReader>

using namespace Qt::StringLiterals;

namespace MediaContentOf {

MediaContent name(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return MediaContent::Media;
    const QString suffix = fileName.mid(dot + 1).toLower();
    // Tested before the image formats, since a Qt image plugin may list pdf too.
    if (suffix == u"pdf"_s)
        return MediaContent::Pdf;
    if (!suffix.isEmpty() && QImageReader::supportedImageFormats().contains(suffix.toLatin1()))
        return MediaContent::Picture;
    return MediaContent::Media;
}

} // namespace MediaContentOf
