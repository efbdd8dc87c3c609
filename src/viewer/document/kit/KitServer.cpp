/*
 * Serves one document at a time through LibreOfficeKit, reading framed requests from one
 * descriptor and writing answers to another. run() gives the thread to the kit's main loop, which
 * calls poll() for work; poll() waits for input, cuts it into frames and passes them to handle().
 * Kit callbacks are only queued under a lock, and flushEvents() turns them into messages from
 * within poll(). A pipe wakes the waiting thread when an event is queued or requests are left
 * over.
 */
#include "viewer/document/kit/KitServer.h"

#include "viewer/document/HelperPriority.h"

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.h>
#include <LibreOfficeKit/LibreOfficeKitEnums.h>
#include <LibreOfficeKit/LibreOfficeKitInit.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

using namespace KitProtocol;

namespace {
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // A signal may interrupt the write before any byte is taken; that is no failure. Short
        // writes continue from done, since a frame cut in half would leave the reader out of step.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A number in the kit's JSON, written as a number or as text depending on the field.
qint64 jsonNumber(const QJsonValue &value)
{
    return value.isString() ? value.toString().toLongLong() : qint64(value.toDouble());
}

// The kit's header list: the first entry holds where the first cell starts, each after it
// a label and where its cell ends.
QByteArray headerLine(const QJsonArray &entries)
{
    // Sizes 0, 64 and 128 with the labels A and B on the last two give start 0, count 2, then A
    // ending at 64 and B at 128. An empty list gives start 0, count 0.
    qint32 start = 0;
    quint32 count = 0;
    QByteArray cells;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        const qint64 size = jsonNumber(entry.value(u"size"));
        if (i == 0) {
            start = qint32(size);
            continue;
        }
        cells += body(entry.value(u"text").toString().left(MaxHeaderLabel), qint32(size));
        ++count;
    }
    return body(start, count) + cells;
}

QString kitError(LibreOfficeKit *kit)
{
    // The caller owns the kit's error text and has to give it back through freeError().
    char *error = kit->pClass->getError(kit);
    const QString text = error ? QString::fromUtf8(error) : QString();
    if (error)
        kit->pClass->freeError(error);
    return text;
}
} // namespace

KitServer::KitServer(int inFd, int outFd) : m_in(inFd), m_out(outFd)
{
    // Non-blocking at both ends: wait() can drain the pipe until it is empty, and a full pipe does
    // not hold up a kit thread. Without a pipe both ends are -1, which ::poll() ignores and
    // wakeThunk() skips.
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
}

KitServer::~KitServer()
{
    for (int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
}

int KitServer::run(const QString &installPath, const QString &profileUrl)
{
    // The kit runs its main loop on our thread and asks us for work when idle.
    ::setenv("SAL_LOK_OPTIONS", "unipoll", 1);
    const QByteArray install = installPath.toLocal8Bit();
    const QByteArray profile = profileUrl.toUtf8();
    m_kit = lok_init_2(install.constData(), profile.isEmpty() ? nullptr : profile.constData());
    if (!m_kit) {
        send(Kind::KitFailed, body(QStringLiteral("office kit not found in ") + installPath));
        return 2;
    }
    // Sent once the kit is up, because the other side holds its requests back until then.
    send(Kind::Ready);
    m_kit->pClass->runLoop(m_kit, &KitServer::pollThunk, &KitServer::wakeThunk, this);
    closeDocument();
    // The kit's own teardown is slow and may not return; the frame only needs us gone.
    std::_Exit(0);
}

int KitServer::pollThunk(void *self, int timeoutUs)
{
    return static_cast<KitServer *>(self)->poll(timeoutUs);
}

void KitServer::wakeThunk(void *self)
{
    const int fd = static_cast<KitServer *>(self)->m_wake[1];
    if (fd >= 0) {
        const char byte = 1;
        // The result does not matter: if the pipe is full, the bytes in it already wake the loop.
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
}

void KitServer::callbackThunk(int type, const char *payload, void *self)
{
    // May arrive on any of the kit's threads: queue it and wake the loop's thread.
    auto *server = static_cast<KitServer *>(self);
    {
        std::lock_guard lock(server->m_eventsLock);
        // The payload is copied, as it is read later and on another thread.
        server->m_events.append({type, QByteArray(payload ? payload : "")});
    }
    wakeThunk(self);
}

int KitServer::poll(int timeoutUs)
{
    // handle() calls into the kit, which may call back here before returning. A request taken now
    // could close the document in the middle of its own load. The wait is capped at 50 ms, an
    // endless timeout included, so the nested loop soon gets to run again.
    if (m_inPoll) {
        // The kit spins a nested loop (while loading or saving): let it, take no request.
        wait(std::min(timeoutUs < 0 ? 50000 : timeoutUs, 50000), false);
        return 0;
    }
    m_inPoll = true;
    flushEvents();
    bool broken = false;
    // Frames already in the buffer come before waiting; otherwise the thread could sleep on a
    // request it has already read.
    std::optional<Message> next = takeFrame(m_buffer, broken);
    if (!next && !broken && !m_inputClosed) {
        wait(timeoutUs, true);
        flushEvents();
        next = takeFrame(m_buffer, broken);
    }
    // One request that feeds the kit, then back to it; the rest wait for the next idle.
    while (next && !broken) {
        // With Paint, Paint, Key, Paint in the buffer, the first three are handled now and the
        // last paint comes after the kit has worked on the key.
        if (handle(*next))
            break;
        next = takeFrame(m_buffer, broken);
    }
    flushEvents();
    m_inPoll = false;
    // A closed input ends the loop only once the buffer is empty, so requests read before the
    // close are still served. The -1 tells the kit to leave runLoop().
    const bool finished = broken || m_outputBroken || (m_inputClosed && m_buffer.isEmpty());
    if (finished)
        return -1;
    // Requests still waiting: come straight back once the kit has run.
    if (!m_buffer.isEmpty())
        wakeThunk(this);
    return 0;
}

void KitServer::wait(int timeoutUs, bool readInput)
{
    pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {m_in, POLLIN, 0}};
    const nfds_t count = readInput ? 2 : 1;
    // Microseconds are rounded up: 1500 becomes 2 ms, and 500 becomes 1 rather than 0, which would
    // spin without sleeping. Negative means no limit.
    const int timeoutMs = timeoutUs < 0 ? -1 : (timeoutUs + 999) / 1000;
    if (::poll(fds, count, timeoutMs) <= 0)
        return;
    if (fds[0].revents & POLLIN) {
        // Emptied completely, so many wake-ups count as one and the next wait can sleep.
        char drain[256];
        while (::read(m_wake[0], drain, sizeof drain) > 0) {
        }
    }
    // A hang-up is read as well, because the read returning 0 is what marks the input as closed.
    // There is one read per wait, as a second could block.
    if (readInput && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
        char chunk[65536];
        const ssize_t n = ::read(m_in, chunk, sizeof chunk);
        if (n > 0)
            m_buffer.append(chunk, n);
        else if (n == 0 || errno != EINTR)
            m_inputClosed = true;
    }
}

// True means the kit should run before the next request, as input and loading leave it work to do;
// false lets poll() go straight on to the next frame.
bool KitServer::handle(const Message &message)
{
    Reader in(message.body);
    switch (message.kind) {
    case Kind::Load:
        load(message.body);
        return true;
    case Kind::Paint:
        paint(message.body);
        return false;
    case Kind::Headers:
        headers(message.body);
        return false;
    case Kind::Key: {
        qint32 type = 0, charCode = 0, keyCode = 0;
        in >> type >> charCode >> keyCode;
        if (m_document && in.ok())
            m_document->pClass->postKeyEvent(m_document, type, charCode, keyCode);
        return true;
    }
    case Kind::Mouse: {
        qint32 type = 0, x = 0, y = 0, count = 0, buttons = 0, modifiers = 0;
        in >> type >> x >> y >> count >> buttons >> modifiers;
        if (m_document && in.ok())
            m_document->pClass->postMouseEvent(m_document, type, x, y, count, buttons, modifiers);
        return true;
    }
    case Kind::SetPart: {
        qint32 part = 0;
        in >> part;
        // With 3 parts, 0 to 2 are accepted and anything else is ignored.
        if (m_document && in.ok() && part >= 0 && part < m_document->pClass->getParts(m_document)) {
            m_document->pClass->setPart(m_document, part);
            long width = 0, height = 0;
            m_document->pClass->getDocumentSize(m_document, &width, &height);
            send(Kind::SizeChanged, body(qint64(width), qint64(height)));
            // A size of -1 by -1 is also what flushEvents() sends for the kit's EMPTY, meaning
            // everything.
            send(Kind::Invalidate, body(qint64(0), qint64(0), qint64(-1), qint64(-1)));
        }
        return true;
    }
    case Kind::Save:
        save(message.body);
        return false;
    case Kind::Close:
        closeDocument();
        return true;
    case Kind::Warm:
        warm(message.body);
        return true;
    default:
        return false; // not ours to answer
    }
}

void KitServer::load(const QByteArray &bytes)
{
    // the teacher waits for this one: no longer behind everything else on the computer
    if (!m_foreground.isEmpty()) {
        (void)HelperPriority::enterForeground(m_foreground);
        // Cleared so that only the first load changes the priority.
        m_foreground.clear();
    }
    // The old document goes first, and its queued events with it, so none of them is sent as news
    // of the new one. After a failed load no document is open.
    closeDocument();
    Reader in(bytes);
    quint32 request = 0;
    QString path;
    in >> request >> path;
    const QByteArray url = QUrl::fromLocalFile(path).toEncoded();
    m_document = m_kit->pClass->documentLoad(m_kit, url.constData());
    // Forgets the old document's zoom, so useZoom() sets it afresh on the new one.
    m_tileTwips = 0;
    if (!m_document) {
        send(Kind::LoadFailed, body(request, kitError(m_kit)));
        return;
    }
    m_document->pClass->initializeForRendering(m_document, "{}");
    m_document->pClass->registerCallback(m_document, &KitServer::callbackThunk, this);
    long width = 0, height = 0;
    m_document->pClass->getDocumentSize(m_document, &width, &height);
    send(Kind::Loaded, body(request, qint32(m_document->pClass->getDocumentType(m_document)), qint64(width),
                            qint64(height), qint32(m_document->pClass->getParts(m_document)),
                            qint32(m_document->pClass->getPart(m_document))));
}

void KitServer::paint(const QByteArray &bytes)
{
    Reader in(bytes);
    quint32 request = 0;
    qint32 x = 0, y = 0, width = 0, height = 0, tileTwips = 0;
    in >> request >> x >> y >> width >> height >> tileTwips;
    // The limit per side keeps a canvas at 4096 * 4096 * 4 = 67108864 bytes or less.
    if (!in.ok() || !m_document || width <= 0 || height <= 0 || width > 4096 || height > 4096 ||
        x < 0 || y < 0 || !isZoom(tileTwips))
        return;
    useZoom(tileTwips);
    // The kit paints the pages only; what lies between and beside them stays transparent.
    QByteArray pixels(qsizetype(width) * height * 4, '\0');
    auto *canvas = reinterpret_cast<unsigned char *>(pixels.data());
    // Width and height are differences between converted edges, not conversions of their own, so
    // neighbouring tiles share the same edge in twips and rounding leaves no gap or overlap.
    const qint64 left = twipsAt(x, tileTwips), top = twipsAt(y, tileTwips);
    m_document->pClass->paintTile(m_document, canvas, width, height, int(left), int(top),
                                  int(twipsAt(qint64(x) + width, tileTwips) - left),
                                  int(twipsAt(qint64(y) + height, tileTwips) - top));
    // Swaps the first and third byte of each pixel, red and blue, so tiles go out in BGRA order
    // whichever order the kit paints in.
    if (m_document->pClass->getTileMode(m_document) == LOK_TILEMODE_RGBA)
        for (qsizetype i = 0; i + 3 < pixels.size(); i += 4)
            std::swap(pixels[i], pixels[i + 2]);
    send(Kind::Tile, body(request, x, y, width, height, pixels));
}

void KitServer::useZoom(int tileTwips)
{
    if (tileTwips == m_tileTwips)
        return;
    m_tileTwips = tileTwips;
    // Tells the kit that TileSize pixels stand for tileTwips twips, in both directions.
    m_document->pClass->setClientZoom(m_document, TileSize, TileSize, tileTwips, tileTwips);
}

void KitServer::headers(const QByteArray &bytes)
{
    Reader in(bytes);
    quint32 request = 0;
    qint32 x = 0, y = 0, width = 0, height = 0, tileTwips = 0;
    in >> request >> x >> y >> width >> height >> tileTwips;
    // Two empty lists, columns then rows, each with start 0 and count 0; they are sent as they are
    // when there is no spreadsheet to ask.
    QByteArray lines = body(qint32(0), quint32(0)) + body(qint32(0), quint32(0));
    if (in.ok() && isZoom(tileTwips) && x >= 0 && y >= 0 && width > 0 && height > 0 && m_document &&
        m_document->pClass->getDocumentType(m_document) == LOK_DOCTYPE_SPREADSHEET) {
        useZoom(tileTwips);
        const qint64 left = twipsAt(x, tileTwips), top = twipsAt(y, tileTwips);
        const QByteArray command = ".uno:ViewRowColumnHeaders?x=" + QByteArray::number(left) +
                                   "&y=" + QByteArray::number(top) + "&width=" +
                                   QByteArray::number(twipsAt(qint64(x) + width, tileTwips) - left) +
                                   "&height=" +
                                   QByteArray::number(twipsAt(qint64(y) + height, tileTwips) - top);
        if (char *values = m_document->pClass->getCommandValues(m_document, command.constData())) {
            const QJsonObject answer = QJsonDocument::fromJson(values).object();
            // The string was allocated for the caller and is no longer needed once parsed.
            std::free(values);
            lines = headerLine(answer.value(u"columns").toArray()) +
                    headerLine(answer.value(u"rows").toArray());
        }
    }
    // answered every time: the frame waits for it
    send(Kind::HeaderCells, body(request, qint32(isZoom(tileTwips) ? tileTwips : TileTwips)) + lines);
}

void KitServer::save(const QByteArray &bytes)
{
    Reader in(bytes);
    quint32 request = 0;
    QString path, format;
    in >> request >> path >> format;
    if (!m_document) {
        send(Kind::Saved, body(request, false, QStringLiteral("no document")));
        return;
    }
    const QByteArray url = QUrl::fromLocalFile(path).toEncoded();
    const QByteArray filter = format.toUtf8();
    // Returns non-zero on success. A null filter leaves the kit to choose the format by the file
    // name's extension.
    const int ok = m_document->pClass->saveAs(m_document, url.constData(),
                                              filter.isEmpty() ? nullptr : filter.constData(),
                                              nullptr);
    send(Kind::Saved, body(request, ok != 0, ok ? QString() : kitError(m_kit)));
}

void KitServer::warm(const QByteArray &bytes)
{
    Reader in(bytes);
    QString module;
    in >> module;
    // only the kit's own parts; an open document is never disturbed
    static const QStringList known{QStringLiteral("swriter"), QStringLiteral("scalc"),
                                   QStringLiteral("simpress")};
    if (in.ok() && known.contains(module) && !m_document) {
        const QByteArray url = "private:factory/" + module.toLatin1();
        if (LibreOfficeKitDocument *empty = m_kit->pClass->documentLoad(m_kit, url.constData())) {
            // the drawing path too: the first tile of a document is what the teacher waits for
            empty->pClass->initializeForRendering(empty, "{}");
            // 64 * 64 pixels of 4 bytes, 16384 in all, painted from a square of 1440 twips, which
            // is one inch.
            std::vector<unsigned char> pixels(size_t(64) * 64 * 4);
            empty->pClass->paintTile(empty, pixels.data(), 64, 64, 0, 0, 1440, 1440);
            // The empty document never becomes m_document and has no callback, so warming leaves
            // no events behind.
            empty->pClass->destroy(empty);
        }
    }
    send(Kind::Warmed, body(module));
}

void KitServer::closeDocument()
{
    if (!m_document)
        return;
    // Destroyed before the lock is taken, because a callback during destroy() takes the same lock.
    // Clearing afterwards also drops what such callbacks queued.
    m_document->pClass->destroy(m_document);
    m_document = nullptr;
    std::lock_guard lock(m_eventsLock);
    m_events.clear();
}

void KitServer::flushEvents()
{
    // The list is swapped out under the lock and sent without it, so kit threads are not held up
    // by a slow pipe.
    QList<Event> events;
    {
        std::lock_guard lock(m_eventsLock);
        events.swap(m_events);
    }
    for (const Event &event : events) {
        if (event.type == LOK_CALLBACK_INVALIDATE_TILES) {
            // EMPTY skips the parsing and leaves the size at -1. Only the first four numbers of a
            // payload are read; one with fewer is passed over.
            long long x = 0, y = 0, width = -1, height = -1;
            if (!event.payload.startsWith("EMPTY") &&
                std::sscanf(event.payload.constData(), "%lld, %lld, %lld, %lld", &x, &y, &width,
                            &height) != 4)
                continue;
            send(Kind::Invalidate, body(qint64(x), qint64(y), qint64(width), qint64(height)));
        } else if (event.type == LOK_CALLBACK_INVALIDATE_VISIBLE_CURSOR) {
            long long x = 0, y = 0, width = -1, height = -1;
            if (std::sscanf(event.payload.constData(), "%lld, %lld, %lld, %lld", &x, &y, &width,
                            &height) != 4)
                width = height = -1;
            send(Kind::Cursor, body(qint64(x), qint64(y), qint64(width), qint64(height)));
        } else if (event.type == LOK_CALLBACK_CURSOR_VISIBLE) {
            if (event.payload == "false")
                send(Kind::Cursor, body(qint64(0), qint64(0), qint64(-1), qint64(-1)));
        } else if (event.type == LOK_CALLBACK_TEXT_SELECTION) {
            QByteArray rects;
            quint32 count = 0;
            // "10, 20, 300, 40; 10, 60, 120, 40" gives two rectangles. An empty payload splits
            // into one empty part that does not parse, so count 0 goes out and the selection is
            // shown as gone.
            for (const QByteArray &part : event.payload.split(';')) {
                long long x = 0, y = 0, width = 0, height = 0;
                if (std::sscanf(part.constData(), "%lld, %lld, %lld, %lld", &x, &y, &width,
                                &height) == 4) {
                    rects += body(qint64(x), qint64(y), qint64(width), qint64(height));
                    ++count;
                }
            }
            send(Kind::Selection, body(count) + rects);
        } else if (event.type == LOK_CALLBACK_DOCUMENT_SIZE_CHANGED && m_document) {
            // The size is asked of the document, not taken from the payload, so it is the current
            // one even if several changes were queued.
            long width = 0, height = 0;
            m_document->pClass->getDocumentSize(m_document, &width, &height);
            send(Kind::SizeChanged, body(qint64(width), qint64(height)));
        }
    }
}

void KitServer::send(Kind kind, const QByteArray &bytes)
{
    // After a failed write the reader may hold part of a frame, and anything more would be taken
    // for the rest of it.
    if (m_outputBroken)
        return;
    if (!writeAll(m_out, frame(kind, bytes)))
        m_outputBroken = true; // the frame is gone; the loop ends at the next poll
}
