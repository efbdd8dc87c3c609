#pragma once
// One FTP exchange: login, optional commands, at most one transfer. Through its own
// libcurl handle, or through a caller's, whose open connection the next call reuses.
// Used by FtpFileStore only; an object serves one call on one thread.

#include "store/CurlEasy.h"
#include "store/CurlStringList.h"
#include "store/FtpStoreConfig.h"
#include "store/TransferControl.h"

#include <QByteArray>
#include <QList>

#include <curl/curl.h>

class QFile;

class FtpCall
{
public:
    FtpCall(const FtpStoreConfig &config, const QByteArray &url, CurlEasy *connection = nullptr);
    ~FtpCall();
    FtpCall(const FtpCall &) = delete;
    FtpCall &operator=(const FtpCall &) = delete;

    void setControl(const TransferControl &control) { m_control = &control; }
    void uploadFrom(QFile &file, qint64 size);
    void downloadInto(QFile &file);
    // Continues a transfer after its first `offset` bytes (REST before RETR; APPE for an
    // upload, whose file is positioned there); progress counts them as done of `total`.
    void resumeFrom(qint64 offset, qint64 total);
    // Login and the commands only: no transfer (for a file URL, SIZE tells whether it is there).
    void probeOnly();
    // Reads the name listing (NLST) of the URL's folder, looking for one exact name.
    void lookForName(const QByteArray &name);
    // Reads the name listing of the URL's folder, keeping every name.
    void listNames();
    // Reads a listing of the URL's folder asked by `request` ("MLSD", "NLST -a"), keeping
    // every line as the server wrote it (in names()).
    void listLines(const QByteArray &request);
    // Data connections in passive mode whatever the settings say.
    void usePassive();
    // Asks the modification time of the URL's file (MDTM) along with its size.
    void askModificationTime();
    void addCommand(const QByteArray &command);      // before the transfer
    // "OPTS UTF8 ON" before the call's commands, once per connection: a kept connection
    // that was told and is still open is not told again.
    void tellUtf8();
    void addAfterCommand(const QByteArray &command); // after a successful transfer

    CURLcode perform();

    long reply() const { return m_lastReply; }
    bool sawReply(long code) const { return m_replies.contains(code); }
    qint64 contentLength() const;
    // The bytes an upload sent, as libcurl counted them.
    qint64 uploadedBytes() const;
    bool cancelled() const { return m_cancelled; }
    bool localFailed() const { return m_localFailed; }
    bool nameFound() const { return m_found; }
    const QList<QByteArray> &names() const { return m_names; }
    // Whether the server accepted AUTH, so the session runs under TLS.
    bool startedTls() const { return sawReply(234) || sawReply(334); }
    // Seconds since the epoch (UTC), or -1 when the server did not tell.
    qint64 modificationTime() const;
    // Whether a reply listed the feature UTF8 (the answer to FEAT).
    bool announcedUtf8() const { return features().contains("UTF8"); }
    // The features a FEAT answer listed, one a line, as the server wrote them.
    const QList<QByteArray> &features() const { return m_features; }
    // The last line of every reply, code included ("250 ...").
    const QList<QByteArray> &replyLines() const { return m_replyLines; }

private:
    static size_t readBody(char *buffer, size_t size, size_t count, void *self);
    static size_t writeBody(char *data, size_t size, size_t count, void *self);
    static size_t discard(char *data, size_t size, size_t count, void *self);
    static size_t writeListing(char *data, size_t size, size_t count, void *self);
    static size_t replyLine(char *data, size_t size, size_t count, void *self);
    static int progress(void *self, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal,
                        curl_off_t upNow);
    template <typename T> void set(CURLoption option, T value);
    void matchLine(QByteArray line);

    CurlEasy m_own;
    CURL *m_curl;
    CurlEasy *m_connection = nullptr; // the caller's, told the socket after each call
    CURLcode m_setupError = CURLE_OK;
    CurlStringList m_commands;
    CurlStringList m_afterCommands;
    const TransferControl *m_control;
    QFile *m_file = nullptr;
    bool m_upload = false;
    qint64 m_uploadSize = 0;
    qint64 m_offset = 0;
    qint64 m_total = -1; // the whole file's size when known before the transfer
    qint64 m_reported = -1;
    bool m_cancelled = false;
    bool m_localFailed = false;
    QList<long> m_replies;
    QList<QByteArray> m_replyLines;
    QList<QByteArray> m_features;
    long m_lastReply = 0;
    QByteArray m_wanted;
    QByteArray m_listingTail;
    bool m_found = false;
    bool m_collect = false;
    bool m_rawLines = false;
    bool m_toldUtf8 = false;
    QList<QByteArray> m_names;
};
