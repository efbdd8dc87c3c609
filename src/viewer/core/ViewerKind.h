#pragma once
// Which component shows a stored file, chosen from its name alone.

#include <QString>

enum class ViewerComponent { VideoControl, FlashPlayer, DocumentFrame, MediaPlayer };

namespace ViewerKind {

// The three characters after the name's first full stop (fewer if the name ends sooner);
// a name without a full stop gives its first three characters.
QString kindKey(const QString &fileName);

// The component for a kind key, compared exactly (case counts): "flv", "swf", then the
// document keys; anything else goes to the media player.
ViewerComponent componentFor(const QString &kindKey);

} // namespace ViewerKind
