#pragma once
// The program's handle on the office-kit helper process: started on first use and kept
// for the session, one document at a time. Requests go down a pipe, answers come back
// as signals on the window thread. When the helper dies or stops answering, every
// waiting request fails with `stopped()` and the next use starts a fresh helper.

#include "viewer/document/KitProtocol.h"
#include "viewer/document/LoadedDocument.h"
#include "viewer/document/SheetHeaders.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QRect>
#include <QTimer>

class OfficeKit : public QObject
{
    Q_OBJECT

public:
    enum class State { NotStarted, Starting, Ready, Failed };
    // Why no document can be shown: no office installation, or the helper itself would
    // not start (not where the program looks for it, or broken).
    enum class Lack { Office, Helper };

    explicit OfficeKit(QObject *parent = nullptr);
    ~OfficeKit() override;

    // The one helper of the program, created on first use.
    static OfficeKit &shared();

    // Where the helper executable and the office installation are; empty: the defaults
    // (the helper beside the program, the installation where the system keeps it).
    void setHelperPath(const QString &path);
    void setInstallPath(const QString &path);
    // How long a load or a save may take, and a paint, before the helper counts as hung.
    void setTimeouts(int longMs, int shortMs);

    State state() const { return m_state; }
    // The helper's process id while it runs (0 otherwise).
    qint64 processId() const;

    // The object whose document the helper holds; answers are for it alone.
    QObject *owner() const { return m_owner; }
    void setOwner(QObject *owner) { m_owner = owner; }

    // Starts the helper if it is not running; ready() or failed() follows.
    void start();
    // The same, the helper giving way to the program in CPU and disk, so the windows stay
    // smooth while the kit loads; for a start ahead of need. Its first document brings it
    // back to the program's own priority (HelperPriority).
    void startInBackground();
    // The request number comes back with loaded() or loadFailed().
    quint32 load(const QString &path);
    // pixels of the document at the zoom tileTwips (KitProtocol::TileTwips: 100 %)
    quint32 paint(const QRect &pixels, int tileTwips = KitProtocol::TileTwips);
    // A spreadsheet's headers over that area; headers() follows, empty for another kind.
    quint32 headers(const QRect &pixels, int tileTwips);
    // The number the next request gets: answers numbered below it were asked for earlier.
    quint32 nextRequest() const { return m_nextRequest; }
    void key(int type, int charCode, int keyCode);
    void mouse(int type, QPoint twips, int count, int buttons, int modifiers);
    void setPart(int part);
    quint32 save(const QString &path, const QString &format);
    void closeDocument();
    // Has the kit load one of its parts ("swriter", "scalc", "simpress") ahead of a document
    // of that kind; warmed() follows. An open document is left alone.
    void warm(const QString &module);
    // Ends the helper; the next request starts a fresh one.
    void stop();

signals:
    void ready();
    // The kit cannot run here.
    void unavailable(OfficeKit::Lack lack, const QString &reason);
    void loaded(quint32 request, const LoadedDocument &document);
    void loadFailed(quint32 request, const QString &reason);
    void tile(quint32 request, const QRect &pixels, const QImage &image);
    // A twips rectangle to repaint; a null rectangle means everything.
    void invalidated(const QRect &twips);
    void sizeChanged(const QSize &twips);
    void cursorMoved(const QRect &twips);
    void selectionChanged(const QList<QRect> &twips);
    void saved(quint32 request, bool ok, const QString &reason);
    void warmed(const QString &module);
    void headersArrived(quint32 request, const SheetHeaders &headers);
    // The helper ended or hung; whatever was open in it is gone.
    void stopped(const QString &reason);

private:
    void launch(bool inBackground);
    void send(KitProtocol::Kind kind, const QByteArray &body = {});
    void readAnswers();
    // False for a message that does not add up.
    bool dispatch(const KitProtocol::Message &message);
    void endBrokenHelper();
    void expectAnswer(int timeoutMs);
    void answered();
    void processEnded();
    void hung();
    void forget(const QString &reason);

    State m_state = State::NotStarted;
    QProcess *m_process = nullptr;
    QByteArray m_buffer;
    QSize m_documentTwips; // of the document the helper holds; what it sends is held to it
    int m_tileTwips = KitProtocol::TileTwips; // the zoom tiles were last asked at
    QString m_helperPath;
    QString m_installPath;
    QPointer<QObject> m_owner;
    QTimer m_watchdog;
    int m_longTimeoutMs = 120000;
    int m_shortTimeoutMs = 30000;
    int m_waiting = 0; // requests that owe an answer
    quint32 m_nextRequest = 1;
    QList<QByteArray> m_queued; // requests sent before the helper was ready
};
