#pragma once
// The helper's side of the office kit: it owns the kit, runs its main loop on this
// thread (the kit calls back into poll() whenever it has nothing left to do), reads the
// frame's requests from one pipe and answers on another. Requests are taken only while
// the kit is idle, so a save sees every key typed before it.

#include "viewer/document/KitProtocol.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <mutex>

struct _LibreOfficeKit;
struct _LibreOfficeKitDocument;

class KitServer
{
public:
    KitServer(int inFd, int outFd);
    ~KitServer();
    KitServer(const KitServer &) = delete;
    KitServer &operator=(const KitServer &) = delete;

    // Started ahead of need in the background classes: the first document brings every
    // thread back to `scheduling` (HelperPriority::current() of the program) before it loads.
    void setForegroundOnLoad(const QByteArray &scheduling) { m_foreground = scheduling; }

    // Starts the kit from the installation and runs until the frame closes the pipe.
    // Returns the process's exit code.
    int run(const QString &installPath, const QString &profileUrl);

private:
    struct Event
    {
        int type;
        QByteArray payload;
    };

    static int pollThunk(void *self, int timeoutUs);
    static void wakeThunk(void *self);
    static void callbackThunk(int type, const char *payload, void *self);

    int poll(int timeoutUs);
    void wait(int timeoutUs, bool readInput);
    // Handles one request; true when it handed input to the kit, which must run first.
    bool handle(const KitProtocol::Message &message);
    void load(const QByteArray &body);
    void paint(const QByteArray &body);
    void headers(const QByteArray &body);
    // Calc lays out its rows and columns, and reads clicks, at the zoom it was last told.
    void useZoom(int tileTwips);
    void save(const QByteArray &body);
    void closeDocument();
    void warm(const QByteArray &body);
    void flushEvents();
    void send(KitProtocol::Kind kind, const QByteArray &body = {});

    int m_in;
    int m_out;
    int m_wake[2] = {-1, -1};
    bool m_inputClosed = false;
    bool m_outputBroken = false;
    bool m_inPoll = false;
    QByteArray m_buffer;
    QByteArray m_foreground; // empty once in the program's scheduling
    _LibreOfficeKit *m_kit = nullptr;
    _LibreOfficeKitDocument *m_document = nullptr;
    int m_tileTwips = 0; // the zoom the document was told; 0: none yet
    std::mutex m_eventsLock;
    QList<Event> m_events; // filled by the kit's threads, drained on this one
};
