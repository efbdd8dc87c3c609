#pragma once
// The messages between the document frame and its office-kit helper process: one
// length-prefixed frame each way per message, the body written with QDataStream.
// Tiles travel as raw premultiplied BGRA rows, so a tile is a plain image.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QString>

#include <optional>
#include <type_traits>

namespace KitProtocol {

// Twips per device pixel at 100 %: 1440 twips an inch, 96 pixels an inch.
inline constexpr int TwipsPerPixel = 15;
// Side of a square tile in pixels.
inline constexpr int TileSize = 256;
// A frame larger than this is a broken stream, not a message.
inline constexpr quint32 MaxFrame = 64u * 1024u * 1024u;
// The longest side of a document in twips (some 700 km of paper). A size past it is not a
// document's: within it, every pixel coordinate the frame works out fits an int.
inline constexpr qint64 MaxDocumentTwips = 1'000'000'000;

// Pixels covering a length in twips, rounded down or up.
inline constexpr qint64 pixelsFloor(qint64 twips)
{
    return twips / TwipsPerPixel;
}
inline constexpr qint64 pixelsCeil(qint64 twips)
{
    return (twips + TwipsPerPixel - 1) / TwipsPerPixel;
}

// The zoom travels as the twips one side of a tile covers, the kit's own measure of it:
// tile edges then fall on whole twips at every zoom, so neighbouring tiles meet exactly.
inline constexpr int TileTwips = TileSize * TwipsPerPixel; // 100 %
inline constexpr int MinTileTwips = TileTwips / 4;         // 400 %
inline constexpr int MaxTileTwips = TileTwips * 4;         // 25 %

inline constexpr bool isZoom(qint64 tileTwips)
{
    return tileTwips >= MinTileTwips && tileTwips <= MaxTileTwips;
}
// The same at a zoom; within the document's range and the zoom's, no product overflows.
inline constexpr qint64 pixelsFloor(qint64 twips, int tileTwips)
{
    return twips * TileSize / tileTwips;
}
inline constexpr qint64 pixelsCeil(qint64 twips, int tileTwips)
{
    return (twips * TileSize + tileTwips - 1) / tileTwips;
}
inline constexpr qint64 twipsAt(qint64 pixels, int tileTwips)
{
    return pixels * tileTwips / TileSize;
}

enum class Kind : quint8
{
    // frame -> helper
    Load = 1,   // quint32 request, QString path
    Paint,      // quint32 request, qint32 x, y, width, height (pixels), qint32 tileTwips (the zoom)
    Key,        // qint32 type (0 input, 1 up), qint32 charCode, qint32 keyCode
    Mouse,      // qint32 type (0 down, 1 up, 2 move), qint32 x, y (twips), count, buttons, modifiers
    Save,       // quint32 request, QString path, QString format
    SetPart,    // qint32 part
    Close,      //
    Warm,       // QString module ("swriter", "scalc", "simpress"): an empty document of it made
                // and dropped, so the kit has that part loaded before the first real document
    Headers,    // quint32 request, qint32 x, y, width, height (pixels), qint32 tileTwips: the
                // spreadsheet's column and row headers over that area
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
    Selection,  // quint32 count, then qint64 x, y, width, height (twips) of each; none: no selection
    Warmed,     // QString module
    HeaderCells,// quint32 request, qint32 tileTwips, then columns and rows, each: qint32 start
                // (pixels), quint32 count, count x (QString label, qint32 end pixels); none for a
                // document that is not a spreadsheet
};

// A header's longest label ("XFD", "1048576" in the kit's largest sheets).
inline constexpr int MaxHeaderLabel = 16;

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

// A reader over a message body; ok() says whether every value was there. A length or a
// count is checked against the bytes that remain before anything is allocated, so a body
// that claims more than it holds costs nothing and reads as not ok.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes);

    template <typename T>
        requires std::is_arithmetic_v<T>
    Reader &operator>>(T &value)
    {
        m_stream >> value;
        return *this;
    }
    Reader &operator>>(QByteArray &value);
    Reader &operator>>(QString &value);
    // A count of items of itemBytes each that must all be in the body.
    Reader &count(quint32 &items, qint64 itemBytes);

    bool ok() const { return m_stream.status() == QDataStream::Ok; }
    // Every value was there and nothing is left over.
    bool complete() const { return ok() && m_stream.atEnd(); }

private:
    // The length field ahead, when it is there and the bytes it announces are too.
    std::optional<quint32> peekLength();
    qint64 remaining() const;
    void fail();

    QDataStream m_stream;
};

} // namespace KitProtocol
