#pragma once
// The messages between the document frame and its office-kit helper process: one
// length-prefixed frame each way per message, the body written with QDataStream.
// Tiles travel as raw premultiplied BGRA rows, so a tile is a plain image.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include <optional>

namespace KitProtocol {

// Twips per device pixel at 100 %: 1440 twips an inch, 96 pixels an inch.
inline constexpr int TwipsPerPixel = 15;
// Side of a square tile in pixels.
inline constexpr int TileSize = 256;
// A frame larger than this is a broken stream, not a message.
inline constexpr quint32 MaxFrame = 64u * 1024u * 1024u;

enum class Kind : quint8
{
    // frame -> helper
    Load = 1,   // quint32 request, QString path
    Paint,      // quint32 request, qint32 x, y (pixels), qint32 width, height (pixels)
    Key,        // qint32 type (0 input, 1 up), qint32 charCode, qint32 keyCode
    Mouse,      // qint32 type (0 down, 1 up, 2 move), qint32 x, y (twips), count, buttons, modifiers
    Save,       // quint32 request, QString path, QString format
    SetPart,    // qint32 part
    Close,      //
    // helper -> frame
    Ready = 64, // (kit initialised)
    KitFailed,  // QString reason (no office installation, or it would not start)
    Loaded,     // quint32 request, qint32 documentType, qint64 widthTwips, heightTwips, qint32 parts, part
    LoadFailed, // quint32 request, QString reason
    Tile,       // quint32 request, qint32 x, y, width, height, QByteArray bgra
    Invalidate, // qint64 x, y, width, height (twips); width < 0: everything
    SizeChanged,// qint64 widthTwips, heightTwips
    Saved,      // quint32 request, bool ok, QString reason
    Cursor,     // qint64 x, y, width, height (twips); width < 0: hidden
    Selection,  // QList<QRect> (twips); empty: none
};

struct Message
{
    Kind kind{};
    QByteArray body;
};

// One frame: quint32 length (little endian) of what follows, the kind, the body.
QByteArray frame(Kind kind, const QByteArray &body = {});

// Takes whole frames off the front of a buffer; std::nullopt when none is complete.
// A corrupt length sets `broken`.
std::optional<Message> takeFrame(QByteArray &buffer, bool &broken);

template <typename... Values>
QByteArray body(const Values &...values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    (out << ... << values);
    return bytes;
}

// A reader over a message body; status() says whether every value was there.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_stream(bytes)
    {
        m_stream.setVersion(QDataStream::Qt_6_4);
    }
    template <typename T>
    Reader &operator>>(T &value)
    {
        m_stream >> value;
        return *this;
    }
    bool ok() const { return m_stream.status() == QDataStream::Ok; }

private:
    QDataStream m_stream;
};

} // namespace KitProtocol
