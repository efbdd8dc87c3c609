// Fuzz target: the office-kit helper's messages as the frame reads them. Rules: frames come
// off a stream whole and in order, and the stream is called broken only for a length no
// frame has; a body allocates no more than the bytes it holds (this target runs under an
// allocation cap, so a length believed and allocated is a finding); what is used lies inside
// the document (a tile in pixels, the rest in twips), so no QRect sum can overflow; and what
// a helper writes inside the document is read back exactly as written.

#include "FuzzInput.h"
#include "viewer/document/KitAnswer.h"

#include <QtEndian>

#include <climits>

using namespace KitProtocol;
using Verdict = KitAnswer::Verdict;

namespace {

QSize documentOf(FuzzInput &in)
{
    // Mostly pages of an everyday size, now and then the range's far end.
    const auto side = [&in]() -> int {
        const std::uint8_t pick = in.byte();
        if (pick >= 240)
            return int(MaxDocumentTwips - (pick - 240));
        return int(in.uint32() % 200000);
    };
    const int width = side();
    return QSize(width, side());
}

bool inside(const QRect &rect, qint64 width, qint64 height)
{
    // QRect's own right() and bottom() run here: their sums must not overflow (UBSan).
    return rect.x() >= 0 && rect.y() >= 0 && rect.width() >= 0 && rect.height() >= 0 &&
           qint64(rect.right()) + 1 <= width && qint64(rect.bottom()) + 1 <= height;
}

void check(const KitAnswer &answer, QSize document)
{
    if (answer.verdict == Verdict::Broken)
        return;
    if (answer.verdict == Verdict::Drop) {
        FUZZ_CHECK(answer.kind == Kind::Tile || answer.kind == Kind::Invalidate ||
                   answer.kind == Kind::Cursor);
        return;
    }
    switch (answer.kind) {
    case Kind::Loaded:
        FUZZ_CHECK(answer.document.sizeTwips.width() >= 0 && answer.document.sizeTwips.height() >= 0);
        FUZZ_CHECK(answer.document.sizeTwips.width() <= MaxDocumentTwips &&
                   answer.document.sizeTwips.height() <= MaxDocumentTwips);
        FUZZ_CHECK(answer.document.part >= 0 && answer.document.part < answer.document.parts);
        break;
    case Kind::SizeChanged:
        FUZZ_CHECK(answer.sizeTwips.width() >= 0 && answer.sizeTwips.height() >= 0);
        FUZZ_CHECK(answer.sizeTwips.width() <= MaxDocumentTwips &&
                   answer.sizeTwips.height() <= MaxDocumentTwips);
        break;
    case Kind::Tile:
        FUZZ_CHECK(!answer.rect.isEmpty());
        FUZZ_CHECK(inside(answer.rect, pixelsCeil(document.width()), pixelsCeil(document.height())));
        FUZZ_CHECK(answer.image.size() == answer.rect.size());
        break;
    case Kind::Invalidate:
    case Kind::Cursor:
        FUZZ_CHECK(answer.rect.isNull() || inside(answer.rect, document.width(), document.height()));
        // the frame's own sums: the caret's pixels with a margin round it
        if (!answer.rect.isNull()) {
            const QRect pixels(QPoint(int(pixelsFloor(answer.rect.left())), int(pixelsFloor(answer.rect.top()))),
                               QPoint(int(pixelsCeil(qint64(answer.rect.right()) + 1)),
                                      int(pixelsCeil(qint64(answer.rect.bottom()) + 1))));
            FUZZ_CHECK(pixels.adjusted(-2, -2, 2, 2).right() >= pixels.right());
        }
        break;
    case Kind::Selection:
        for (const QRect &rect : answer.rects)
            FUZZ_CHECK(!rect.isEmpty() && inside(rect, document.width(), document.height()));
        break;
    case Kind::HeaderCells: {
        // cells in order, none empty, inside the document's pixels at the zoom they came at
        const int zoom = answer.headers.tileTwips;
        FUZZ_CHECK(isZoom(zoom));
        const auto line = [zoom](const QList<SheetHeaders::Cell> &cells, qint64 twips) {
            int from = 0;
            for (const SheetHeaders::Cell &cell : cells) {
                FUZZ_CHECK(cell.start >= from && cell.end > cell.start);
                FUZZ_CHECK(cell.end <= pixelsCeil(twips, zoom) && cell.label.size() <= MaxHeaderLabel);
                from = cell.end;
            }
        };
        line(answer.headers.columns, document.width());
        line(answer.headers.rows, document.height());
        break;
    }
    default:
        break;
    }
}

// Frames off a stream that arrives in pieces of any size.
void readStream(FuzzInput &in, QSize document)
{
    QByteArray stream;
    while (in.left() > 0)
        stream += char(in.byte());
    QByteArray buffer;
    qsizetype fed = 0;
    qsizetype taken = 0;
    std::uint32_t step = 7;
    while (fed < stream.size()) {
        step = step * 1103515245u + 12345u;
        const qsizetype piece = std::min<qsizetype>(1 + (step >> 16) % 64, stream.size() - fed);
        buffer += stream.mid(fed, piece);
        fed += piece;
        bool broken = false;
        while (const std::optional<Message> message = takeFrame(buffer, broken)) {
            const quint32 length = qFromLittleEndian<quint32>(stream.constData() + taken);
            FUZZ_CHECK(message->body.size() == qsizetype(length) - 1);
            FUZZ_CHECK(char(message->kind) == stream.at(taken + 4));
            FUZZ_CHECK(message->body == stream.mid(taken + 5, message->body.size()));
            taken += 4 + qsizetype(length);
            check(KitAnswer::read(*message, document), document);
        }
        FUZZ_CHECK(buffer == stream.mid(taken, fed - taken));
        if (broken) {
            const quint32 length = qFromLittleEndian<quint32>(buffer.constData());
            FUZZ_CHECK(length == 0 || length > MaxFrame);
            return;
        }
    }
}

// One body of a kind picked by the input, read against a document of the input's size.
void readBody(FuzzInput &in, QSize document)
{
    Message message;
    const std::uint8_t kind = in.byte();
    message.kind = Kind(kind % 3 == 0 ? kind : quint8(Kind::Ready) + kind % 12);
    while (in.left() > 0)
        message.body += char(in.byte());
    check(KitAnswer::read(message, document), document);
}

qint64 within(FuzzInput &in, qint64 limit)
{
    return limit <= 0 ? 0 : qint64(in.uint32()) % (limit + 1);
}

// What a helper writes inside the document comes back as written.
void roundTrip(FuzzInput &in, QSize document)
{
    const qint64 width = document.width(), height = document.height();
    Message message;
    switch (in.byte() % 5) {
    case 0: {
        const qint64 pixelsWide = pixelsCeil(width), pixelsHigh = pixelsCeil(height);
        if (pixelsWide == 0 || pixelsHigh == 0)
            return;
        const qint32 x = qint32(within(in, pixelsWide - 1)), y = qint32(within(in, pixelsHigh - 1));
        const qint32 w = qint32(1 + within(in, std::min<qint64>(pixelsWide - x, 32) - 1));
        const qint32 h = qint32(1 + within(in, std::min<qint64>(pixelsHigh - y, 32) - 1));
        QByteArray pixels(qsizetype(w) * h * 4, char(in.byte()));
        message = {Kind::Tile, body(quint32(9), x, y, w, h, pixels)};
        const KitAnswer answer = KitAnswer::read(message, document);
        FUZZ_CHECK(answer.verdict == Verdict::Use && answer.request == 9);
        FUZZ_CHECK(answer.rect == QRect(x, y, w, h));
        FUZZ_CHECK(answer.image.constScanLine(h - 1)[w * 4 - 1] == std::uint8_t(pixels.back()));
        return;
    }
    case 1: {
        const qint64 x = within(in, width), y = within(in, height);
        const qint64 w = within(in, width - x), h = within(in, height - y);
        message = {Kind::Cursor, body(x, y, w, h)};
        const KitAnswer answer = KitAnswer::read(message, document);
        FUZZ_CHECK(answer.verdict == Verdict::Use);
        FUZZ_CHECK(answer.rect == QRect(int(x), int(y), int(w), int(h)));
        return;
    }
    case 2: {
        const quint32 count = in.byte() % 5;
        QByteArray rects = body(count);
        QList<QRect> expected;
        for (quint32 i = 0; i < count; ++i) {
            const qint64 x = within(in, width - 1), y = within(in, height - 1);
            const qint64 w = 1 + within(in, width - x - 1), h = 1 + within(in, height - y - 1);
            rects += body(x, y, w, h);
            expected.append(QRect(int(x), int(y), int(w), int(h)));
        }
        if (width == 0 || height == 0)
            return;
        const KitAnswer answer = KitAnswer::read({Kind::Selection, rects}, document);
        FUZZ_CHECK(answer.verdict == Verdict::Use && answer.rects == expected);
        return;
    }
    case 3: {
        const qint32 parts = 1 + in.byte();
        const qint32 part = in.byte() % parts;
        const qint32 type = in.byte() % 5;
        message = {Kind::Loaded, body(quint32(4), type, width, height, parts, part)};
        const KitAnswer answer = KitAnswer::read(message, document);
        FUZZ_CHECK(answer.verdict == Verdict::Use);
        FUZZ_CHECK(answer.document.sizeTwips == document && answer.document.parts == parts &&
                   answer.document.part == part && answer.document.type == type);
        return;
    }
    default: {
        const QString reason = in.utf16(20);
        const bool ok = in.byte() % 2 == 0;
        message = {Kind::Saved, body(quint32(5), ok, reason)};
        const QByteArray framed = frame(message.kind, message.body);
        QByteArray buffer = framed;
        bool broken = false;
        const std::optional<Message> taken = takeFrame(buffer, broken);
        FUZZ_CHECK(taken && !broken && buffer.isEmpty());
        const KitAnswer answer = KitAnswer::read(*taken, document);
        FUZZ_CHECK(answer.verdict == Verdict::Use && answer.request == 5);
        FUZZ_CHECK(answer.ok == ok && answer.text == reason);
        return;
    }
    }
}

// The messages that broke the frame before, read once every run.
void knownFindings()
{
    const QSize page(12240, 15840);
    const auto verdictOf = [&page](Kind kind, const QByteArray &bytes) {
        const KitAnswer answer = KitAnswer::read({kind, bytes}, page);
        check(answer, page);
        return answer.verdict;
    };
    // A Selection of 29 bytes whose count asked for some 39 GB.
    FUZZ_CHECK(verdictOf(Kind::Selection, body(quint32(0x90000000)) + QByteArray(25, '\xd8')) ==
               Verdict::Broken);
    // Sides whose byte count overflows.
    FUZZ_CHECK(verdictOf(Kind::Tile, body(quint32(1), qint32(0), qint32(0), qint32(INT_MAX),
                                          qint32(INT_MAX), QByteArray(4, '\0'))) == Verdict::Broken);
    // An empty tile with a null body.
    FUZZ_CHECK(verdictOf(Kind::Tile, body(quint32(1), qint32(0), qint32(0), qint32(0), qint32(3),
                                          QByteArray())) == Verdict::Drop);
    // A caret near INT_MAX wide.
    FUZZ_CHECK(verdictOf(Kind::Cursor, body(qint64(10), qint64(10), qint64(INT_MAX - 5), qint64(10))) ==
               Verdict::Drop);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool known = (knownFindings(), true);
    Q_UNUSED(known);
    FuzzInput in(data, size);
    const std::uint8_t mode = in.byte();
    const QSize document = documentOf(in);
    switch (mode % 3) {
    case 0:
        readStream(in, document);
        break;
    case 1:
        readBody(in, document);
        break;
    default:
        roundTrip(in, document);
        break;
    }
    return 0;
}
