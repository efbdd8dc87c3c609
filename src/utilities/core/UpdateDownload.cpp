/*
 * Fetches one URL into a file on a worker thread and tells the owner of stages, byte counts and
 * the final result by signals. run() sets up libcurl and blocks in curl_easy_perform, which calls
 * the static functions of Transfer with a pointer to the one Transfer on the worker's stack.
 * onHeader collects each response's headers and lets headersComplete open the file, and onBody
 * then writes and counts the bytes. A callback that stops the transfer for a fault leaves its
 * reason in failure, which run() turns into the result. The atomics in the owner are the link
 * between threads: the cancel flag goes in, the counts come out.
 */
#include "utilities/core/UpdateDownload.h"

#include <QSaveFile>

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Everything the libcurl callbacks of one transfer share; lives on the worker.
struct UpdateDownload::Transfer
{
    explicit Transfer(UpdateDownload &o) : owner(o) {}

    // The destructor joins the worker before the owner's members go, so this reference holds for
    // the whole transfer.
    UpdateDownload &owner;
    // Borrowed from the unique_ptr in run(), for reading the status code; not freed here.
    CURL *curl = nullptr;
    int lastStage = 0;
    bool inHeaders = false;
    std::optional<QByteArray> contentLength; // of the response being read
    bool hasLocation = false;
    std::optional<Result> failure;           // why a callback stopped the transfer
    bool complete = false;                   // every announced byte arrived; stopped there
    std::unique_ptr<QSaveFile> file;
    static constexpr std::chrono::milliseconds NoticeInterval{15};
    std::chrono::steady_clock::time_point lastNotice{};

    // Tells the window of the bytes so far; while it has not taken the last news,
    // or took it a moment ago, the count only grows (the screen shows no more).
    void notify()
    {
        // At most one progressed() is outstanding. Bytes that arrive meanwhile are already in
        // m_received, so the receiver's takeProgress() picks them up without a signal of their
        // own.
        if (owner.m_progressPending.load(std::memory_order_relaxed))
            return;
        const auto now = std::chrono::steady_clock::now();
        // The interval is waived once received equals expected, so the final count is not held
        // back by a notice sent less than 15 ms before.
        if (now - lastNotice < NoticeInterval && owner.m_received.load() < owner.m_expected.load())
            return;
        lastNotice = now;
        owner.m_progressPending.store(true);
        emit owner.progressed();
    }

    // Emits only states above the highest one reported, so stages rise and none is sent twice.
    // After stage 3, {4, 5} emits both; when a redirect opens a second socket, its {1, 2, 3} emits
    // nothing.
    void reach(std::initializer_list<int> states)
    {
        for (int s : states) {
            if (s > lastStage) {
                lastStage = s;
                emit owner.stageReached(s);
            }
        }
    }

    // The end of one response's headers; false stops the transfer.
    bool headersComplete()
    {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 100 && status < 200)
            return true; // an interim response; the real one follows
        // A 3xx without Location, such as 304, is not followed: it falls through to the status
        // check below and ends as CommunicationError.
        if (status >= 300 && status < 400 && hasLocation)
            return true; // followed
        reach({8});
        if (status < 200 || status >= 300) {
            failure = Result::CommunicationError;
            return false;
        }
        // A missing or blank value gives NoLength. A value that is present but unusable, such as
        // "0", "-5" or "abc", gives ZeroLength below.
        if (!contentLength || contentLength->trimmed().isEmpty()) {
            failure = Result::NoLength;
            return false;
        }
        bool ok = false;
        const qint64 length = contentLength->trimmed().toLongLong(&ok);
        if (!ok || length <= 0) {
            failure = Result::ZeroLength;
            return false;
        }
        owner.m_expected.store(length);
        // QSaveFile writes to a temporary beside the target, so an existing package stays
        // untouched until commit() in run(). A non-null file also tells onBody that the headers
        // were accepted.
        file = std::make_unique<QSaveFile>(owner.m_options.target);
        if (!file->open(QIODevice::WriteOnly)) {
            failure = Result::CouldNotWrite;
            return false;
        }
        return true;
    }

    // libcurl calls this once per header line, the status line and the closing blank line
    // included. Returning anything but the full length makes it abort the transfer.
    static size_t onHeader(char *data, size_t size, size_t count, void *user)
    {
        auto *t = static_cast<Transfer *>(user);
        const size_t length = size * count;
        const QByteArray line(data, qsizetype(length));
        // The first line of each response clears what the last one left, so a redirect's
        // Content-Length or Location cannot be taken for that of the final response.
        if (!t->inHeaders) {
            t->inHeaders = true;
            t->contentLength.reset();
            t->hasLocation = false;
            t->reach({6, 7});
        }
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            t->inHeaders = false;
            return t->headersComplete() ? length : 0;
        }
        const qsizetype colon = trimmed.indexOf(':');
        // A status line such as "HTTP/1.1 200 OK" has no colon, gets an empty name and matches
        // neither header.
        const QByteArray name = colon > 0 ? trimmed.left(colon).trimmed() : QByteArray();
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            if (!t->contentLength) // a second report does not change the length
                t->contentLength = trimmed.mid(colon + 1).trimmed();
        }
        else if (name.compare("location", Qt::CaseInsensitive) == 0)
            t->hasLocation = true;
        return length;
    }

    static size_t onBody(char *data, size_t size, size_t count, void *user)
    {
        auto *t = static_cast<Transfer *>(user);
        UpdateDownload &o = t->owner;
        const qint64 length = qint64(size * count);
        if (!t->file)
            return 0;
        qint64 received = o.m_received.load();
        const qint64 expected = o.m_expected.load();
        // libcurl may deliver far more than ChunkSize at once; 1200 bytes are taken as 512, 512
        // and 176. Cancellation, the length limit and progress are thus handled per chunk.
        for (qint64 offset = 0; offset < length; offset += ChunkSize) {
            if (o.m_cancel.load())
                return 0;
            const qint64 chunk = std::min<qint64>(ChunkSize, length - offset);
            // Checked before writing, so the file never grows past the announced length: with 1000
            // expected and 512 received, a further 512 would make 1024 and is refused whole.
            if (received + chunk > expected) {
                t->failure = Result::CommunicationError; // more than announced
                return 0;
            }
            if (t->file->write(data + offset, chunk) != chunk) {
                t->failure = Result::CouldNotWrite;
                return 0;
            }
            received += chunk;
            o.m_received.store(received);
            t->notify();
        }
        if (received == expected) {
            // Done: a server that keeps the connection open despite "Connection: close"
            // is not waited for.
            t->complete = true;
            // This makes curl_easy_perform return an error even though all went well; run() tells
            // the two apart by the complete flag set just before.
            return CURL_WRITEFUNC_ERROR;
        }
        return size_t(length);
    }

    static int onResolverStart(void *, void *, void *user)
    {
        static_cast<Transfer *>(user)->reach({1});
        return 0;
    }

    // Takes the place of libcurl's own socket call. States 1 and 2 are listed too, so they are
    // still reported if no resolver callback came first. A failed socket() returns -1, which
    // libcurl takes as a bad socket.
    static curl_socket_t onOpenSocket(void *user, curlsocktype, curl_sockaddr *address)
    {
        static_cast<Transfer *>(user)->reach({1, 2, 3});
        return ::socket(address->family, address->socktype, address->protocol);
    }

    // Called once the connection stands and before the request is sent, hence the stages between
    // opening the socket and reading headers.
    static int onPrerequest(void *user, char *, char *, int, int)
    {
        static_cast<Transfer *>(user)->reach({4, 5});
        return CURL_PREREQFUNC_OK;
    }

    // A socket closed before stage 4, such as a failed try at one address, reports nothing.
    // Otherwise 9 goes out before the close and 10 after it.
    static int onCloseSocket(void *user, curl_socket_t socket)
    {
        auto *t = static_cast<Transfer *>(user);
        const bool connected = t->lastStage >= 4;
        if (connected)
            t->reach({9});
        const int r = ::close(socket);
        if (connected)
            t->reach({10});
        return r;
    }

    // libcurl calls this also while no data flows, so a cancel gets through during a stall;
    // non-zero aborts the transfer.
    static int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<Transfer *>(user)->owner.m_cancel.load() ? 1 : 0;
    }
};

namespace {

struct CurlEasyDeleter
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct CurlListDeleter
{
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

} // namespace

UpdateDownload::UpdateDownload(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
}

UpdateDownload::~UpdateDownload()
{
    m_cancel = true;
    // A std::thread destroyed while joinable would terminate the program.
    if (m_worker.joinable())
        m_worker.join();
}

void UpdateDownload::start()
{
    // The thread stays joinable after run() has returned, so a second start() does nothing even
    // once the download has finished.
    if (m_worker.joinable())
        return; // one request per download
    m_worker = std::thread([this] { run(); });
}

void UpdateDownload::cancel()
{
    m_cancel = true;
}

qint64 UpdateDownload::takeProgress()
{
    // The flag is cleared before the count is read. The other way round, bytes stored between the
    // two steps would raise no signal and be missing from the value returned.
    m_progressPending = false;
    return m_received.load();
}

void UpdateDownload::run()
{
    // Global initialisation is shared by the process, so several downloads starting together must
    // run it just once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    // Declared outside the block below because cleaning up the handle can still call onCloseSocket
    // with a pointer to it.
    Transfer t(*this);
    Result result = Result::CommunicationError;
    // Stands if the handle or the header list could not be made, which then ends as
    // CommunicationError.
    CURLcode code = CURLE_FAILED_INIT;
    {
        std::unique_ptr<CURL, CurlEasyDeleter> curl(curl_easy_init());
        // The body is read as it comes and ends with its announced length; bytes past it
        // in what arrived are found, a body that ends short is found at the close.
        std::unique_ptr<curl_slist, CurlListDeleter> headers(
            curl_slist_append(nullptr, "Connection: close"));
        if (curl && headers) {
            CURL *c = curl.get();
            t.curl = c;
            const QByteArray url = m_options.url.trimmed().toUtf8();
            curl_easy_setopt(c, CURLOPT_URL, url.constData());
            curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
            curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
            curl_easy_setopt(c, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
            // Keeps libcurl from using signals for time-outs, which does not suit a worker thread.
            curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(m_options.connectTimeoutSeconds));
            // Together with the next option: less than 1 byte per second on average for the stall
            // time ends the transfer.
            curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(m_options.stallTimeoutSeconds));
            curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
            curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
            curl_easy_setopt(c, CURLOPT_RESOLVER_START_FUNCTION, &Transfer::onResolverStart);
            curl_easy_setopt(c, CURLOPT_RESOLVER_START_DATA, &t);
            curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &Transfer::onOpenSocket);
            curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &t);
            curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, &Transfer::onCloseSocket);
            curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, &t);
            curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, &Transfer::onPrerequest);
            curl_easy_setopt(c, CURLOPT_PREREQDATA, &t);
            // Without this libcurl would not call onProgress at all.
            curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
            curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
            curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 256L * 1024L);
            code = curl_easy_perform(c);
        }
        // Leaving this block closes the connection (stages 9 and 10) before the end is told.
    }

    // The order matters. Cancelling sets no failure, so it is asked first, and it wins even when
    // all bytes have arrived. A callback's own reason comes before the general curl code. A body
    // cut short can end with CURLE_OK, since libcurl ignores the length: 700 bytes of 1000 are
    // caught by comparing the counts.
    if (m_cancel.load())
        result = Result::Cancelled;
    else if (t.failure)
        result = *t.failure;
    else if ((code != CURLE_OK && !t.complete) || !t.file || m_received.load() != m_expected.load())
        result = Result::CommunicationError;
    else if (!t.file->commit())
        result = Result::CouldNotWrite;
    else
        result = Result::Completed;
    if (t.file && result != Result::Completed)
        t.file->cancelWriting();
    t.file.reset(); // an uncommitted temporary goes with it
    // Sent last, when the package is in place or the temporary is gone.
    emit finished(result);
}
