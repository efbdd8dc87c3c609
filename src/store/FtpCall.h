#pragma once
// One FTP exchange through its own libcurl handle: login, optional commands, at most
// one transfer. Used by FtpFileStore only; an object serves one call on one thread.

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
    FtpCall(const FtpStoreConfig &config, const QByteArray &url);
    FtpCall(const FtpCall &) = delete;
    FtpCall &operator=(const FtpCall &) = delete;

    void setControl(const TransferControl &control) { m_control = &control; }
    void uploadFrom(QFile &file, qint64 size);
    void downloadInto(QFile &file);
    // Login and the commands only: no transfer (for a file URL, SIZE tells whether it is there).
    void probeOnly();
    // Reads the name listing (NLST) of the URL's folder, looking for one exact name.
    void lookForName(const QByteArray &name);
    void addCommand(const QByteArray &command);      // before the transfer
    void addAfterCommand(const QByteArray &command); // after a successful transfer

    CURLcode perform();

    long reply() const { return m_lastReply; }
    bool sawReply(long code) const { return m_replies.contains(code); }
    qint64 contentLength() const;
    bool cancelled() const { return m_cancelled; }
    bool localFailed() const { return m_localFailed; }
    bool nameFound() const { return m_found; }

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

    CurlEasy m_curl;
    CURLcode m_setupError = CURLE_OK;
    CurlStringList m_commands;
    CurlStringList m_afterCommands;
    const TransferControl *m_control;
    QFile *m_file = nullptr;
    bool m_upload = false;
    qint64 m_uploadSize = 0;
    qint64 m_reported = -1;
    bool m_cancelled = false;
    bool m_localFailed = false;
    QList<long> m_replies;
    long m_lastReply = 0;
    QByteArray m_wanted;
    QByteArray m_listingTail;
    bool m_found = false;
};
