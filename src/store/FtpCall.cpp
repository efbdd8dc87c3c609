#include "store/FtpCall.h"

#include "store/CurlFtpQuirks.h"

#include <QFile>

#include <algorithm>
#include <mutex>
#include <utility>

namespace {
// Bigger than libcurl's 16 KiB default: fewer callbacks and system calls per GiB.
constexpr long transferBuffer = 512 * 1024;
constexpr long uploadBuffer = 512 * 1024;

// The default target of m_control, so the callbacks can use that pointer without a null test. A
// control given to setControl() is kept by address and must outlive perform().
const TransferControl noControl;

// curl_global_init has to run before the first handle is used, and calls may start on several
// threads; call_once makes the others wait until it is done.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long sslUse(FtpStoreConfig::Tls tls)
{
    switch (tls) {
    case FtpStoreConfig::Tls::Off:
        return CURLUSESSL_NONE;
    case FtpStoreConfig::Tls::Required:
        return CURLUSESSL_ALL;
    case FtpStoreConfig::Tls::WhenOffered:
        break;
    }
    // CURLUSESSL_TRY asks for TLS but carries on unencrypted when the server declines;
    // CURLUSESSL_ALL fails the call instead.
    return CURLUSESSL_TRY;
}
} // namespace


// The first error sticks: later options are skipped and perform() returns that error without
// contacting the server. Setup methods therefore need no result of their own.
template <typename T> void FtpCall::set(CURLoption option, T value)
{
    if (m_setupError == CURLE_OK)
        m_setupError = curl_easy_setopt(m_curl, option, value);
}


FtpCall::FtpCall(const FtpStoreConfig &config, const QByteArray &url, CurlEasy *connection)
    : m_curl(nullptr), m_control(&noControl)
{
    initCurlOnce();
    if (connection && *connection) {
        // Back to defaults, but the logged-in connection stays open for this call.
        curl_easy_reset(connection->get());
        m_curl = connection->get();
        m_connection = connection;
    } else if (!connection) {
        m_curl = m_own.get();
    }
    if (!m_curl) {
        m_setupError = CURLE_FAILED_INIT;
        return;
    }
    set(CURLOPT_URL, url.constData());
    set(CURLOPT_PROTOCOLS_STR, "ftp");
    set(CURLOPT_USERNAME, config.user.toUtf8().constData());
    set(CURLOPT_PASSWORD, config.password.toUtf8().constData());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_TRANSFERTEXT, 0L); // binary (TYPE I) always
    set(CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    // Straight to the server: a proxy from the environment (ftp_proxy, all_proxy) would
    // carry the session over HTTP, where deletes and renames do not exist.
    set(CURLOPT_PROXY, "");
    set(CURLOPT_NOPROXY, "*");
    set(CURLOPT_USE_SSL, sslUse(config.tls));
    if (!config.caFile.isEmpty())
        set(CURLOPT_CAINFO, config.caFile.toLocal8Bit().constData());
    // Servers that require the data connection to reuse the control connection's TLS
    // session (vsftpd's and proftpd's default) refuse libcurl's under TLS 1.3.
    if (config.tls != FtpStoreConfig::Tls::Off && CurlFtpQuirks::tls13DataSessionNotReused())
        set(CURLOPT_SSLVERSION, long(CURL_SSLVERSION_DEFAULT) | long(CURL_SSLVERSION_MAX_TLSv1_2));
    if (config.passive)
        set(CURLOPT_FTPPORT, static_cast<const char *>(nullptr));
    else
        set(CURLOPT_FTPPORT, "-");
    set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(config.connectTimeoutSec));
    set(CURLOPT_ACCEPTTIMEOUT_MS, static_cast<long>(config.connectTimeoutSec) * 1000L);
    set(CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(config.stallTimeoutSec));
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(config.stallTimeoutSec));
    set(CURLOPT_HEADERFUNCTION, &FtpCall::replyLine);
    set(CURLOPT_HEADERDATA, static_cast<void *>(this));
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &FtpCall::progress);
    set(CURLOPT_XFERINFODATA, static_cast<void *>(this));
    // The buffer sizes are hints; a libcurl that refuses them still works.
    curl_easy_setopt(m_curl, CURLOPT_BUFFERSIZE, transferBuffer);
    curl_easy_setopt(m_curl, CURLOPT_UPLOAD_BUFFERSIZE, uploadBuffer);
}

// This body runs before the members are destroyed, so a borrowed handle also lets go of the
// command lists before they are freed. An own handle is left to m_own.
FtpCall::~FtpCall()
{
    // A borrowed handle outlives this object: it must not call back into it.
    if (m_curl && m_curl != m_own.get())
        curl_easy_reset(m_curl);
}

void FtpCall::uploadFrom(QFile &file, qint64 size)
{
    m_file = &file;
    m_upload = true;
    m_uploadSize = size;
    set(CURLOPT_UPLOAD, 1L);
    set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    set(CURLOPT_READFUNCTION, &FtpCall::readBody);
    set(CURLOPT_READDATA, static_cast<void *>(this));
}

void FtpCall::downloadInto(QFile &file)
{
    m_file = &file;
    set(CURLOPT_WRITEFUNCTION, &FtpCall::writeBody);
    set(CURLOPT_WRITEDATA, static_cast<void *>(this));
}

// For an upload of 1000 bytes with offset 300, the file is moved to 300, APPE is used and 700
// bytes are announced. For a download only the request changes: the local file's write position is
// left alone, so the caller must have set it.
void FtpCall::resumeFrom(qint64 offset, qint64 total)
{
    m_offset = std::max<qint64>(offset, 0);
    m_total = total;
    // An upload sent once more reads its file from the start again.
    if (m_upload && !m_file->seek(m_offset))
        m_setupError = CURLE_READ_ERROR;
    if (m_offset == 0)
        return;
    if (m_upload) {
        // APPE from our own position: the server's temporary holds the bytes before it.
        set(CURLOPT_APPEND, 1L);
        set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(m_uploadSize - offset));
    } else {
        set(CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(offset));
    }
}

void FtpCall::probeOnly()
{
    set(CURLOPT_NOBODY, 1L);
    // libcurl hands what it learnt (size, date) to the body writer as header lines.
    set(CURLOPT_WRITEFUNCTION, &FtpCall::discard);
}

void FtpCall::lookForName(const QByteArray &name)
{
    m_wanted = name;
    set(CURLOPT_DIRLISTONLY, 1L);
    set(CURLOPT_WRITEFUNCTION, &FtpCall::writeListing);
    set(CURLOPT_WRITEDATA, static_cast<void *>(this));
}

void FtpCall::listNames()
{
    m_collect = true;
    set(CURLOPT_DIRLISTONLY, 1L);
    set(CURLOPT_WRITEFUNCTION, &FtpCall::writeListing);
    set(CURLOPT_WRITEDATA, static_cast<void *>(this));
}

void FtpCall::listLines(const QByteArray &request)
{
    m_collect = true;
    m_rawLines = true;
    set(CURLOPT_CUSTOMREQUEST, request.constData());
    set(CURLOPT_WRITEFUNCTION, &FtpCall::writeListing);
    set(CURLOPT_WRITEDATA, static_cast<void *>(this));
}

void FtpCall::usePassive()
{
    set(CURLOPT_FTPPORT, static_cast<const char *>(nullptr));
}

void FtpCall::askModificationTime()
{
    probeOnly();
    set(CURLOPT_FILETIME, 1L);
}

qint64 FtpCall::modificationTime() const
{
    curl_off_t time = -1;
    if (curl_easy_getinfo(m_curl, CURLINFO_FILETIME_T, &time) != CURLE_OK)
        return -1;
    return time;
}

// The list stays owned by this object; libcurl keeps just the pointer, so the list must live until
// the handle is reset or cleaned up.
void FtpCall::addCommand(const QByteArray &command)
{
    if (!m_commands.append(command))
        m_setupError = CURLE_OUT_OF_MEMORY;
    set(CURLOPT_QUOTE, m_commands.get());
}

void FtpCall::tellUtf8()
{
    if (m_connection && m_connection->utf8Told() && m_connection->stillOpen())
        return;
    // The star lets a server that needs no telling refuse it harmlessly.
    addCommand("*OPTS UTF8 ON");
    m_toldUtf8 = true;
}

void FtpCall::addAfterCommand(const QByteArray &command)
{
    if (!m_afterCommands.append(command))
        m_setupError = CURLE_OUT_OF_MEMORY;
    set(CURLOPT_POSTQUOTE, m_afterCommands.get());
}

CURLcode FtpCall::perform()
{
    if (m_setupError != CURLE_OK)
        return m_setupError;
    if (m_offset > 0)
        m_control->report(m_offset, m_total);
    const CURLcode code = curl_easy_perform(m_curl);
    if (m_connection) {
        curl_socket_t socket = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(m_curl, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK)
            socket = CURL_SOCKET_BAD;
        m_connection->noteSocket(socket);
        // A connection made by this call knows only what this call told it.
        long connects = 0;
        if (curl_easy_getinfo(m_curl, CURLINFO_NUM_CONNECTS, &connects) != CURLE_OK)
            connects = 1;
        if (connects > 0 || m_toldUtf8)
            m_connection->setUtf8Told(m_toldUtf8 && socket != CURL_SOCKET_BAD);
    }
    if (!m_listingTail.isEmpty())
        matchLine(std::exchange(m_listingTail, {}));
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &m_lastReply);
    return code;
}

qint64 FtpCall::contentLength() const
{
    curl_off_t length = -1;
    if (curl_easy_getinfo(m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
        return -1;
    return length;
}

qint64 FtpCall::uploadedBytes() const
{
    curl_off_t sent = -1;
    if (curl_easy_getinfo(m_curl, CURLINFO_SIZE_UPLOAD_T, &sent) != CURLE_OK)
        return -1;
    return sent;
}

// Returning 0 at the end of the file tells libcurl the body is complete. Both aborts look alike to
// libcurl, so the flags record whether the user or the local file was the cause.
size_t FtpCall::readBody(char *buffer, size_t size, size_t count, void *self)
{
    auto *call = static_cast<FtpCall *>(self);
    if (call->m_control->cancelRequested()) {
        call->m_cancelled = true;
        return CURL_READFUNC_ABORT;
    }
    const qint64 read = call->m_file->read(buffer, static_cast<qint64>(size * count));
    if (read < 0) {
        call->m_localFailed = true;
        return CURL_READFUNC_ABORT;
    }
    return static_cast<size_t>(read);
}

size_t FtpCall::writeBody(char *data, size_t size, size_t count, void *self)
{
    auto *call = static_cast<FtpCall *>(self);
    const auto length = static_cast<qint64>(size * count);
    if (call->m_control->cancelRequested()) {
        call->m_cancelled = true;
        return 0;
    }
    // Any count other than the one offered makes libcurl fail the transfer; a short write, as on a
    // full disk, is noted as a local failure.
    if (call->m_file->write(data, length) != length) {
        call->m_localFailed = true;
        return 0;
    }
    return static_cast<size_t>(length);
}

size_t FtpCall::discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// Chunks may break in the middle of a name. After "a.txt\r\nb.t" the first name is matched and
// "b.t" waits in the tail; a following "xt\r\n" completes "b.txt".
size_t FtpCall::writeListing(char *data, size_t size, size_t count, void *self)
{
    auto *call = static_cast<FtpCall *>(self);
    const auto length = static_cast<qsizetype>(size * count);
    call->m_listingTail.append(data, length);
    qsizetype start = 0;
    for (qsizetype end; (end = call->m_listingTail.indexOf('\n', start)) >= 0; start = end + 1)
        call->matchLine(call->m_listingTail.mid(start, end - start));
    call->m_listingTail.remove(0, start);
    return size * count;
}

void FtpCall::matchLine(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    if (m_rawLines) {
        if (!line.isEmpty())
            m_names.append(line);
        return;
    }
    // Some servers list names with a leading folder ("./name"); the store is flat.
    const qsizetype slash = line.lastIndexOf('/');
    if (m_collect) {
        if (!line.isEmpty())
            m_names.append(slash >= 0 ? line.mid(slash + 1) : line);
        return;
    }
    if (line == m_wanted || (slash >= 0 && line.mid(slash + 1) == m_wanted))
        m_found = true;
}

size_t FtpCall::replyLine(char *data, size_t size, size_t count, void *self)
{
    auto *call = static_cast<FtpCall *>(self);
    const size_t length = size * count;
    // The last line of a reply is "NNN text"; continuation lines are "NNN-text".
    // FEAT lists one feature a line, each after a blank.
    const QByteArray line(data, qsizetype(length));
    // Upper case lets announcedUtf8() find the feature however the server spelled it.
    if (line.startsWith(' ') && !line.trimmed().isEmpty())
        call->m_features.append(line.trimmed().toUpper());
    // The data is not null-terminated, so the length is tested before data[3] is read. "226 Done"
    // records 226; "226-Done" has a dash there and is passed over.
    if (length >= 4 && data[3] == ' ') {
        bool ok = false;
        const long code = QByteArray(data, 3).toLong(&ok);
        if (ok) {
            call->m_replies.append(code);
            call->m_replyLines.append(line.trimmed());
        }
    }
    return length;
}

int FtpCall::progress(void *self, curl_off_t downTotal, curl_off_t downNow, curl_off_t,
                      curl_off_t upNow)
{
    auto *call = static_cast<FtpCall *>(self);
    // libcurl counts only this call's bytes, so the offset is added: 300 resumed plus 200 sent is
    // 500 of an upload's 1000.
    const qint64 done = call->m_offset + (call->m_upload ? upNow : downNow);
    const qint64 total = call->m_upload       ? call->m_uploadSize
                         : call->m_total >= 0 ? call->m_total
                                              : downTotal;
    // Once every byte of an upload is sent the server is completing it; stopping then
    // gains nothing and races its confirmation.
    const bool tooLate = call->m_upload && done >= total;
    // A nonzero return makes libcurl end the call with CURLE_ABORTED_BY_CALLBACK. This also
    // catches a cancel while no data flows and the body callbacks are not called.
    if (!tooLate && call->m_control->cancelRequested()) {
        call->m_cancelled = true;
        return 1;
    }
    // libcurl calls this often, even when nothing moved; only a changed count is reported.
    // m_reported starts at -1, so a first count of 0 is reported too.
    if (done != call->m_reported) {
        call->m_reported = done;
        call->m_control->report(done, total);
    }
    return 0;
}
