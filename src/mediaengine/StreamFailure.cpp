/*
 * Words playback failures as ready Chinese sentences and keeps no state; the caller picks the
 * function that fits.
 */
#include "mediaengine/StreamFailure.h"

#include <mpv/client.h>

using namespace Qt::StringLiterals;

namespace StreamFailure {

QString engineMissing()
{
    return u"本机的播放组件（libmpv）无法启动，不能播放。"_s;
}

QString unsupportedAddress()
{
    return u"只能播放本机或网站（http、https）上的文件。"_s;
}

QString fromEngineError(int error, bool started)
{
    // Tested before the code: once playback has begun, even MPV_ERROR_LOADING_FAILED reads as an
    // interruption, not as a missing file.
    if (started)
        return u"播放中断：网络断开了，或者文件后半部分已损坏。"_s;
    switch (error) {
    case MPV_ERROR_LOADING_FAILED:
        return u"文件打不开：服务器上没有这个文件，或者网络不通。"_s;
    case MPV_ERROR_UNKNOWN_FORMAT:
    case MPV_ERROR_NOTHING_TO_PLAY:
        return u"文件已损坏，或者不是能播放的格式。"_s;
    default:
        // Other codes carry libmpv's own error text in place of %1.
        return u"播放出错（%1）。"_s.arg(QString::fromUtf8(mpv_error_string(error)));
    }
}

QString endedShort()
{
    return u"播放中断：文件没有收完就断了——网络断开了，或者服务器不再发送。请关闭后重新打开。"_s;
}

QString noPicture(int seconds)
{
    return u"%1 秒内没有收到画面：网络太慢，或者服务器没有回应。请关闭后重新打开。"_s.arg(seconds);
}

} // namespace StreamFailure
