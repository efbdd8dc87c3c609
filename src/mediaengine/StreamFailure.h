#pragma once
// What a teacher is told when a stream cannot be played, by what went wrong.

#include <QString>

namespace StreamFailure {

QString engineMissing();
QString unsupportedAddress();
// An error libmpv ended the stream with; started: whether any of it had played.
QString fromEngineError(int error, bool started);
// The stream ended before its length (its duration, the size its server announced).
QString endedShort();
// No picture came within the seconds given.
QString noPicture(int seconds);

} // namespace StreamFailure
