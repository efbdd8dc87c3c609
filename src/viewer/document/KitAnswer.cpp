#include "viewer/document/KitAnswer.h"

#include <algorithm>
#include <cstring>
#include <optional>

using namespace KitProtocol;

namespace {

// One selection rectangle in a message body: four 64-bit numbers, 32 bytes.
constexpr qint64 TwipsRectBytes = 4 * qint64(sizeof(qint64));
constexpr qint32 LastDocumentType = 4; // the kit's "other"

bool isDocumentSide(qint64 twips)
{
    return twips >= 0 && twips <= MaxDocumentTwips;
}

// [start, start + length) lies within [0, limit]; no sum can overflow.
bool spanWithin(qint64 start, qint64 length, qint64 limit)
{
    return start >= 0 && length >= 0 && start <= limit && length <= limit - start;
}

struct Span
{
    qint64 start;
    qint64 length;
};

// The part of [start, start + length) inside [0, limit], for any 64-bit values.
std::optional<Span> clip(qint64 start, qint64 length, qint64 limit)
{
    // With limit 80, start -50 and length 100 give [0, 50), and start 70 with the same length
    // gives [70, 80). An empty span, or one that merely touches the edge, counts as outside.
    if (length < 0 || start >= limit)
        return std::nullopt;
    // Past 0 the end is capped before it is summed; at or below 0 the sum cannot overflow.
    const qint64 end = start > 0 && length > limit - start ? limit : std::min(start + length, limit);
    const qint64 from = std::max<qint64>(start, 0);
    if (end <= from)
        return std::nullopt;
    return Span{from, end - from};
}

std::optional<QRect> clipRect(qint64 x, qint64 y, qint64 width, qint64 height, QSize limit)
{
    const std::optional<Span> across = clip(x, width, limit.width());
    const std::optional<Span> down = clip(y, height, limit.height());
    if (!across || !down)
        return std::nullopt;
    return QRect(int(across->start), int(down->start), int(across->length), int(down->length));
}

void readLoaded(Reader &in, KitAnswer &answer)
{
    qint32 type = 0, parts = 0, part = 0;
    qint64 width = 0, height = 0;
    in >> answer.request >> type >> width >> height >> parts >> part;
    // A document has at least one part, and the current part is a zero-based index into them; a
    // reply that says otherwise stays Broken. Sides of zero length are accepted.
    if (!in.complete() || type < 0 || type > LastDocumentType || !isDocumentSide(width) ||
        !isDocumentSide(height) || parts < 1 || part < 0 || part >= parts)
        return;
    answer.document = {type, QSize(int(width), int(height)), parts, part};
    answer.verdict = KitAnswer::Verdict::Use;
}

void readTile(Reader &in, KitAnswer &answer, QSize documentTwips, int tileTwips)
{
    qint32 x = 0, y = 0, width = 0, height = 0;
    QByteArray pixels;
    in >> answer.request >> x >> y >> width >> height >> pixels;
    if (!in.complete() || width < 0 || height < 0)
        return;
    // Four bytes a pixel, compared so that no product can overflow.
    const qint64 area = qint64(width) * height;
    if (area > pixels.size() / 4 || area * 4 != pixels.size())
        return;
    answer.verdict = KitAnswer::Verdict::Drop;
    const qint64 documentWidth = pixelsCeil(documentTwips.width(), tileTwips);
    const qint64 documentHeight = pixelsCeil(documentTwips.height(), tileTwips);
    if (width == 0 || height == 0 || !spanWithin(x, width, documentWidth) ||
        !spanWithin(y, height, documentHeight))
        return;
    // Premultiplied BGRA bytes are ARGB32_Premultiplied words on a little-endian machine.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    const qsizetype rowBytes = qsizetype(width) * 4;
    for (int row = 0; row < height; ++row)
        std::memcpy(image.scanLine(row), pixels.constData() + row * rowBytes, size_t(rowBytes));
    answer.rect = QRect(x, y, width, height);
    answer.image = image;
    answer.verdict = KitAnswer::Verdict::Use;
}

// Invalidate and Cursor: a rectangle in twips, a negative side meaning everything (or a
// hidden caret). The kit invalidates "all" with sides far past the document, so an
// invalidation is cut to the document; a caret must lie within it.
void readTwipsRect(Reader &in, KitAnswer &answer, QSize documentTwips, bool cutToDocument)
{
    qint64 x = 0, y = 0, width = 0, height = 0;
    in >> x >> y >> width >> height;
    if (!in.complete())
        return;
    // A negative side leaves rect null under Use, the signal for "everything" or a hidden caret.
    // It has to be settled before the range tests, which would turn it into a Drop.
    answer.verdict = KitAnswer::Verdict::Use;
    if (width < 0 || height < 0)
        return;
    std::optional<QRect> rect;
    if (cutToDocument)
        rect = clipRect(x, y, width, height, documentTwips);
    else if (spanWithin(x, width, documentTwips.width()) && spanWithin(y, height, documentTwips.height()))
        rect = QRect(int(x), int(y), int(width), int(height));
    if (rect)
        answer.rect = *rect;
    else
        answer.verdict = KitAnswer::Verdict::Drop;
}

void readSelection(Reader &in, KitAnswer &answer, QSize documentTwips)
{
    quint32 count = 0;
    // A count the remaining bytes cannot hold fails here and leaves count at 0, so the loop does
    // not run on an invented number.
    in.count(count, TwipsRectBytes);
    QList<QRect> rects;
    for (quint32 i = 0; i < count && in.ok(); ++i) {
        qint64 x = 0, y = 0, width = 0, height = 0;
        in >> x >> y >> width >> height;
        // Rectangles outside the document are left out one by one; an empty list is still Use and
        // reads as no selection.
        if (const std::optional<QRect> inside = clipRect(x, y, width, height, documentTwips))
            rects.append(*inside);
    }
    if (!in.complete())
        return;
    answer.rects = rects;
    answer.verdict = KitAnswer::Verdict::Use;
}

// One header line: where its first cell starts, then each label and where its cell ends, in
// order. Cells past the document's end are left out, the last one cut to it.
bool readHeaderLine(Reader &in, qint64 limit, QList<SheetHeaders::Cell> &cells)
{
    constexpr qint64 CellBytes = 4 + 4; // an empty label's length, the end
    qint32 start = 0;
    quint32 count = 0;
    in >> start;
    in.count(count, CellBytes);
    if (!in.ok() || start < 0)
        return false;
    qint64 from = start;
    for (quint32 i = 0; i < count; ++i) {
        QString label;
        qint32 end = 0;
        in >> label >> end;
        if (!in.ok() || end < from || label.size() > MaxHeaderLabel)
            return false;
        // a hidden row or column takes no room
        if (end > from && from < limit)
            cells.append({label, int(from), int(std::min<qint64>(end, limit))});
        from = end;
    }
    return true;
}

void readHeaders(Reader &in, KitAnswer &answer, QSize documentTwips)
{
    qint32 tileTwips = 0;
    in >> answer.request >> tileTwips;
    if (!in.ok() || !isZoom(tileTwips))
        return;
    SheetHeaders headers;
    headers.tileTwips = tileTwips;
    if (!readHeaderLine(in, pixelsCeil(documentTwips.width(), tileTwips), headers.columns) ||
        !readHeaderLine(in, pixelsCeil(documentTwips.height(), tileTwips), headers.rows) ||
        !in.complete())
        return;
    answer.headers = headers;
    answer.verdict = KitAnswer::Verdict::Use;
}

void readSize(Reader &in, KitAnswer &answer)
{
    qint64 width = 0, height = 0;
    in >> width >> height;
    if (!in.complete() || !isDocumentSide(width) || !isDocumentSide(height))
        return;
    answer.sizeTwips = QSize(int(width), int(height));
    answer.verdict = KitAnswer::Verdict::Use;
}

} // namespace

KitAnswer KitAnswer::read(const Message &message, QSize documentTwips, int tileTwips)
{
    KitAnswer answer;
    answer.kind = message.kind;
    Reader in(message.body);
    const auto useIfComplete = [&] {
        if (in.complete())
            answer.verdict = Verdict::Use;
    };
    switch (message.kind) {
    case Kind::Ready:
        useIfComplete();
        break;
    case Kind::KitFailed:
        in >> answer.text;
        useIfComplete();
        break;
    case Kind::Loaded:
        readLoaded(in, answer);
        break;
    case Kind::LoadFailed:
        in >> answer.request >> answer.text;
        useIfComplete();
        break;
    case Kind::Tile:
        // a zoom the frame cannot have asked for counts as the usual one
        readTile(in, answer, documentTwips, isZoom(tileTwips) ? tileTwips : TileTwips);
        break;
    case Kind::Invalidate:
        readTwipsRect(in, answer, documentTwips, true);
        break;
    case Kind::SizeChanged:
        readSize(in, answer);
        break;
    case Kind::Cursor:
        readTwipsRect(in, answer, documentTwips, false);
        break;
    case Kind::Selection:
        readSelection(in, answer, documentTwips);
        break;
    case Kind::Saved:
        in >> answer.request >> answer.ok >> answer.text;
        useIfComplete();
        break;
    case Kind::Warmed:
        in >> answer.text;
        useIfComplete();
        break;
    case Kind::HeaderCells:
        readHeaders(in, answer, documentTwips);
        break;
    default:
        break; // a request, or no kind at all: not what the helper sends
    }
    return answer;
}

bool KitAnswer::answersRequest() const
{
    switch (kind) {
    case KitProtocol::Kind::Ready:
    case KitProtocol::Kind::Loaded:
    case KitProtocol::Kind::LoadFailed:
    case KitProtocol::Kind::Tile:
    case KitProtocol::Kind::Saved:
    case KitProtocol::Kind::Warmed:
    case KitProtocol::Kind::HeaderCells:
        return true;
    default:
        return false;
    }
}
