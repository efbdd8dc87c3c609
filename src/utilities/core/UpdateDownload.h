#pragma once
// Downloads the update package on a worker thread over libcurl. Reports the
// transfer's stages (1 to 10, as the window numbers them) as it passes them,
// consumes the body in chunks of at most 512 bytes, and writes a temporary file
// that replaces the package only when every announced byte has arrived.

#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

class UpdateDownload : public QObject
{
    Q_OBJECT
public:
    static constexpr int ChunkSize = 512;

    enum class Result {
        Completed,
        NoLength,           // no Content-Length in the response
        ZeroLength,         // a Content-Length of 0, or not a number
        CommunicationError, // transport error, error status, time-out, body too short or too long
        CouldNotWrite,      // the package's folder cannot be written
        Cancelled,
    };
    Q_ENUM(Result)

    struct Options
    {
        QString url;
        QString target;              // the package file
        int connectTimeoutSeconds = 20;
        int stallTimeoutSeconds = 30; // no byte for this long ends the transfer
    };

    explicit UpdateDownload(Options options, QObject *parent = nullptr);
    // Cancels a transfer still running and waits for the worker; no partial file stays.
    ~UpdateDownload() override;

    void start();
    void cancel();

    // Bytes received and written so far; the Content-Length once known (else 0).
    qint64 received() const { return m_received.load(); }
    qint64 expectedLength() const { return m_expected.load(); }
    // For the receiver of progressed(): re-arms the signal, then gives received().
    qint64 takeProgress();

signals:
    void stageReached(int state);
    // Sent when bytes arrived and the last one was taken; read takeProgress().
    void progressed();
    void finished(UpdateDownload::Result result);

private:
    struct Transfer;
    void run();

    Options m_options;
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_progressPending{false};
    std::atomic<qint64> m_received{0};
    std::atomic<qint64> m_expected{0};
};
