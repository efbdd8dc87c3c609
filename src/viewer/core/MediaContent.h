#pragma once
// What the media player's place shows for a file: a picture, a PDF, or media it plays.

#include <QString>

enum class MediaContent { Media, Picture, Pdf };

namespace MediaContentOf {

// By the name's last extension, any case: a format the image reader reads is a picture.
MediaContent name(const QString &fileName);

} // namespace MediaContentOf
