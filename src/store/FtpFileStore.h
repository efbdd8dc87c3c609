#pragma once
// The store as the login folder of one account on an FTP server, through libcurl:
// binary transfers, active mode unless told otherwise, TLS whenever offered, never
// through a proxy. Names go out in UTF-8 when the server announces it, else in the
// configured code page.
//
// Every call has a libcurl handle and connection of its own while it runs, and the
// settings are fixed at construction, so one store may serve calls on several threads at
// once; a call runs to its end on the thread that made it. A call that went well leaves
// its logged-in connection for the next one (a batch of files logs in once) until
// close(). What the store learns (the server's name encoding, the sweep of old
// temporaries) and the kept connections are shared under a lock.

#include "store/FileStore.h"
#include "store/FtpStoreConfig.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <memory>
#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

class CurlEasy;
class FtpCall;
class KeptConnections;
class PartFile;
class QFile;
class ResumeJournal;

class FtpFileStore final : public FileStore
{
public:
    explicit FtpFileStore(FtpStoreConfig config);
    ~FtpFileStore() override;

    // Checks the settings and logs in once, so a refused login shows at the first step.
    // The first open of a store also removes our upload temporaries older than a day.
    Status open() override;
    // Ends the connections kept between calls, in the background: a silent server holds
    // no caller. They also end after keptIdleSec unused.
    void close() override;

    Outcome<bool> exists(const QString &name) override;
    Outcome<QSet<QString>> names() override;
    int transferLanes() const override { return std::max(1, m_config.connections); }
    Status get(const QString &name, const QString &localPath,
               const TransferControl &control) override;
    Status remove(const QString &name) override;
    Status rename(const QString &oldName, const QString &newName) override;

protected:
    Status upload(const QString &localPath, const QString &name,
                  const TransferControl &control, Taken taken) override;

private:
    // A logged-in connection taken from those kept between calls, so the calls of one
    // operation (a batch stores many files) log in once. It goes back only when its call
    // went well; a connection in doubt is dropped.
    class Lease
    {
    public:
        explicit Lease(FtpFileStore &store);
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        CurlEasy *get() const { return m_connection.get(); }
        CurlEasy &operator*() const { return *m_connection; }
        void keep() { m_keep = true; }
        // Drops the connection, for one whose state a failed command left in doubt; the
        // next call logs in anew on the same handle object.
        void renew();

    private:
        FtpFileStore &m_store;
        std::unique_ptr<CurlEasy> m_connection;
        bool m_keep = false;
    };

    Status checkSettings() const;
    QByteArray urlOf(const QByteArray &wireName) const;
    QString server() const;
    Failure failureOf(const FtpCall &call, int curlCode, const QString &name) const;
    // The name as this server spells it; learns the server's encoding on first use.
    Outcome<QByteArray> wireName(const QString &name);
    // A plain name, settings that can work, and the name as the server spells it.
    Outcome<QByteArray> checkedWireName(const QString &name);
    Outcome<bool> serverSpeaksUtf8();
    Outcome<bool> askFeatures();
    // A call on this store: UTF-8 switched on first where the server speaks it.
    void prepare(FtpCall &call) const;
    Outcome<bool> existsOn(CurlEasy *connection, const QString &name, const QByteArray &wire);
    Outcome<bool> listed(CurlEasy *connection, const QString &name, const QByteArray &wire);
    void removeQuietly(const QByteArray &wire, CurlEasy *connection = nullptr);
    void sweepTemporaries();
    // The server's time now (seconds since the epoch, UTC), as the modification time of a
    // file it has just written; -1 when it cannot tell.
    qint64 serverNow(const FtpStoreConfig &config, CurlEasy &connection);
    // Our temporaries in the store with their modification time (seconds since the epoch,
    // UTC; -1 unknown), listed so that dot files show; nullopt where no listing shows them.
    std::optional<QList<std::pair<QByteArray, qint64>>> listTemporaries(const FtpStoreConfig &config,
                                                                       Lease &lease);

    // How this server tells a file's digest, as FEAT announced it; no command: it cannot.
    struct Digest
    {
        QByteArray command;  // "XMD5" or "HASH"
        QByteArray selector; // "OPTS HASH ..." when the algorithm must be chosen first
        QCryptographicHash::Algorithm algorithm = QCryptographicHash::Md5;
    };
    static Digest digestOf(const QList<QByteArray> &features);
    // The server's digest of a stored file in lower-case hex, asked the way FEAT said;
    // empty when it cannot tell.
    QByteArray serverDigest(CurlEasy *connection, const QByteArray &wire, const Digest &digest);
    // Whether the stored file has the local file's size and, after a resume where the server
    // tells digests, its digest too. A failure only when the server cannot be asked.
    Outcome<bool> sameAsLocal(CurlEasy *connection, const QByteArray &wire, qint64 storedSize,
                              const QString &localFile, qint64 localSize, bool resumed);
    // Sends the source into the temporary from `offset` and checks what arrived.
    Outcome<bool> sendChecked(CurlEasy &connection, QFile &source, const QByteArray &part,
                              qint64 offset, const TransferControl &control, const QString &name,
                              const QString &localPath);
    // Fetches into the partial from `offset` and checks what arrived.
    Outcome<bool> fetchChecked(CurlEasy &connection, const QByteArray &wire, PartFile &part,
                               qint64 offset, qint64 size, const TransferControl &control,
                               const QString &name, const QString &localPath);
    // The size of our recorded temporary when the upload may continue it; -1 when not.
    Outcome<qint64> resumableUpload(CurlEasy &connection, const QByteArray &part, qint64 localSize);
    QString storeId() const;

    FtpStoreConfig m_config;
    std::unique_ptr<ResumeJournal> m_journal; // null: uploads do not resume
    mutable std::mutex m_mutex;
    std::optional<bool> m_utf8; // what FEAT said; unknown until asked
    bool m_mlsd = false;        // FEAT offered MLST, so MLSD lists the folder with facts
    // The session runs under TLS and this libcurl cannot carry it on an active data
    // connection: data connections go passive whatever the settings say.
    bool m_passiveForTls = false;
    Digest m_digest;
    bool m_swept = false;
    std::unique_ptr<KeptConnections> m_connections; // kept between calls, and their closing
};
