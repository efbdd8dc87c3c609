/*
 * Runs the helper as a child process, turning calls into frames on its input and the frames on its
 * output into signals. A request passes through send(), which starts the helper if need be and
 * holds the message until the Ready frame has come; answers pass through readAnswers() to
 * dispatch(). Requests that owe an answer are counted in m_waiting and share one watchdog, so
 * expectAnswer() and answered() have to balance. When a running helper goes, forget() resets the
 * shared state before anyone is told.
 */
#include "viewer/document/OfficeKit.h"

#include "viewer/document/HelperPriority.h"
#include "viewer/document/KitAnswer.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

using namespace KitProtocol;
using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcKit, "vat.viewer.kit")

QString defaultHelperPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"vossfelOfficeKit"_s);
}

// The kit keeps its settings in a profile of its own, kept between sessions so later
// starts are quick.
QString profileUrl()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           u"/vossfelArduneTuvello/officekit"_s;
    QDir().mkpath(folder);
    return QUrl::fromLocalFile(folder).toString();
}
} // namespace

OfficeKit::OfficeKit(QObject *parent) : QObject(parent)
{
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, &OfficeKit::hung);
}

OfficeKit::~OfficeKit()
{
    if (m_process) {
        // Cut off first: killing and waiting would otherwise call processEnded() and emit signals
        // from an object being destroyed.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(3000);
    }
}

OfficeKit &OfficeKit::shared()
{
    // The application owns the instance and deletes it; the QPointer then turns null instead of
    // dangling.
    static QPointer<OfficeKit> instance;
    if (!instance)
        instance = new OfficeKit(QCoreApplication::instance());
    return *instance;
}

void OfficeKit::setHelperPath(const QString &path)
{
    m_helperPath = path;
}

void OfficeKit::setInstallPath(const QString &path)
{
    m_installPath = path;
}

void OfficeKit::setTimeouts(int longMs, int shortMs)
{
    m_longTimeoutMs = longMs;
    m_shortTimeoutMs = shortMs;
}

qint64 OfficeKit::processId() const
{
    return m_process ? m_process->processId() : 0;
}

void OfficeKit::start()
{
    launch(false);
}

void OfficeKit::startInBackground()
{
    launch(true);
}

void OfficeKit::launch(bool inBackground)
{
    // A helper that is starting or running is kept, so start() after startInBackground() does not
    // launch a second one. Failed passes, which lets a later request try again.
    if (m_state == State::Starting || m_state == State::Ready)
        return;
    m_state = State::Starting;
    // Half a frame left by an earlier helper would put every frame of the new one out of step.
    m_buffer.clear();
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{u"--profile"_s, profileUrl()};
    if (!m_installPath.isEmpty())
        arguments << u"--office"_s << m_installPath;
    if (inBackground) {
        // in the child before the exec, so every thread of the kit inherits it; the helper
        // goes back to the program's own scheduling for its first document
        m_process->setChildProcessModifier([] { HelperPriority::enterBackground(); });
        arguments << u"--ahead"_s << QString::fromLatin1(HelperPriority::current());
    }
    connect(m_process, &QProcess::readyReadStandardOutput, this, &OfficeKit::readAnswers);
    connect(m_process, &QProcess::finished, this, &OfficeKit::processEnded);
    // QProcess emits finished() only for a process that did start, so a failed start has to be led
    // to processEnded() separately.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            processEnded();
    });
    m_process->start(m_helperPath.isEmpty() ? defaultHelperPath() : m_helperPath, arguments);
    // The start counts as a request too: a helper that hangs before Ready runs into the watchdog.
    expectAnswer(m_longTimeoutMs);
}

quint32 OfficeKit::load(const QString &path)
{
    const quint32 request = m_nextRequest++;
    expectAnswer(m_longTimeoutMs);
    send(Kind::Load, body(request, path));
    return request;
}

quint32 OfficeKit::paint(const QRect &pixels, int tileTwips)
{
    const quint32 request = m_nextRequest++;
    // Kept for dispatch(), which has answers read against the zoom last painted at and the
    // document's size.
    m_tileTwips = tileTwips;
    expectAnswer(m_shortTimeoutMs);
    send(Kind::Paint, body(request, qint32(pixels.x()), qint32(pixels.y()), qint32(pixels.width()),
                           qint32(pixels.height()), qint32(tileTwips)));
    return request;
}

quint32 OfficeKit::headers(const QRect &pixels, int tileTwips)
{
    const quint32 request = m_nextRequest++;
    expectAnswer(m_shortTimeoutMs);
    send(Kind::Headers, body(request, qint32(pixels.x()), qint32(pixels.y()), qint32(pixels.width()),
                             qint32(pixels.height()), qint32(tileTwips)));
    return request;
}

void OfficeKit::key(int type, int charCode, int keyCode)
{
    send(Kind::Key, body(qint32(type), qint32(charCode), qint32(keyCode)));
}

void OfficeKit::mouse(int type, QPoint twips, int count, int buttons, int modifiers)
{
    send(Kind::Mouse, body(qint32(type), qint32(twips.x()), qint32(twips.y()), qint32(count),
                           qint32(buttons), qint32(modifiers)));
}

void OfficeKit::setPart(int part)
{
    send(Kind::SetPart, body(qint32(part)));
}

quint32 OfficeKit::save(const QString &path, const QString &format)
{
    const quint32 request = m_nextRequest++;
    expectAnswer(m_longTimeoutMs);
    send(Kind::Save, body(request, path, format));
    return request;
}

void OfficeKit::warm(const QString &module)
{
    expectAnswer(m_longTimeoutMs);
    send(Kind::Warm, body(module));
}

void OfficeKit::closeDocument()
{
    m_documentTwips = {};
    // Without a helper there is nothing to close, and send() would start one just for this.
    if (m_state == State::Ready || m_state == State::Starting)
        send(Kind::Close);
}

void OfficeKit::stop()
{
    if (m_process) {
        // Disconnected before the kill, because waitForFinished() can emit finished() and
        // processEnded() would then report the same end a second time.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(3000);
        m_process->deleteLater();
        m_process = nullptr;
    }
    if (m_state != State::NotStarted)
        forget(u"stopped"_s);
}

void OfficeKit::send(Kind kind, const QByteArray &bytes)
{
    // start() moves the state to Starting, so the message that caused the start is queued just
    // below.
    if (m_state == State::NotStarted || m_state == State::Failed)
        start();
    const QByteArray message = frame(kind, bytes);
    if (m_state == State::Starting)
        m_queued.append(message);
    else if (m_process)
        m_process->write(message);
}

void OfficeKit::expectAnswer(int timeoutMs)
{
    ++m_waiting;
    // The timer is only ever lengthened here. With 110000 ms left for a load, a paint's 30000
    // changes nothing; with 20000 ms left for a paint, a load restarts it at 120000.
    if (!m_watchdog.isActive() || m_watchdog.remainingTime() < timeoutMs)
        m_watchdog.start(timeoutMs);
}

void OfficeKit::answered()
{
    if (m_waiting > 0)
        --m_waiting;
    // Those still waiting get at least the short timeout from now: 5000 ms left becomes 30000,
    // while 110000 left stays as it is.
    if (m_waiting == 0)
        m_watchdog.stop();
    else
        m_watchdog.start(std::max(m_watchdog.remainingTime(), m_shortTimeoutMs));
}

void OfficeKit::readAnswers()
{
    if (!m_process)
        return;
    m_buffer.append(m_process->readAllStandardOutput());
    bool broken = false;
    // One read may hold several frames or part of one; the rest stays in m_buffer for the next
    // read. m_process is tested each round because a slot called from dispatch() may have stopped
    // the helper.
    while (m_process && !broken) {
        const std::optional<Message> message = takeFrame(m_buffer, broken);
        if (!message)
            break;
        broken = !dispatch(*message);
    }
    if (broken && m_process)
        endBrokenHelper();
}

void OfficeKit::endBrokenHelper()
{
    // Whatever it sent next is not to be believed either; it ends as a crashed helper does.
    qCWarning(lcKit) << "office kit helper sent a message that does not add up; ending it";
    // Only reading is cut off. finished() stays connected, so processEnded() still cleans up and
    // reports the end.
    disconnect(m_process, &QProcess::readyReadStandardOutput, this, &OfficeKit::readAnswers);
    m_buffer.clear();
    m_process->kill();
}

bool OfficeKit::dispatch(const Message &message)
{
    const KitAnswer answer = KitAnswer::read(message, m_documentTwips, m_tileTwips);
    if (answer.verdict == KitAnswer::Verdict::Broken)
        return false;
    // Counted before the Drop check, so that an answer nobody gets to see still settles its
    // request.
    if (answer.answersRequest())
        answered();
    if (answer.verdict == KitAnswer::Verdict::Drop)
        return true;
    switch (answer.kind) {
    case Kind::Ready:
        // Queued messages go out in their order before ready() is emitted, so requests made by its
        // slots line up behind them.
        m_state = State::Ready;
        for (const QByteArray &queued : std::as_const(m_queued))
            m_process->write(queued);
        m_queued.clear();
        emit ready();
        break;
    case Kind::KitFailed:
        qCWarning(lcKit) << "office kit unavailable:" << answer.text;
        // The helper exits by itself; processEnded() tidies up after it.
        m_queued.clear();
        m_waiting = 0;
        m_watchdog.stop();
        // Set before the helper exits, so processEnded() finds Failed and does not report the lack
        // again.
        m_state = State::Failed;
        emit unavailable(Lack::Office, answer.text);
        break;
    case Kind::Loaded:
        m_documentTwips = answer.document.sizeTwips;
        emit loaded(answer.request, answer.document);
        break;
    case Kind::LoadFailed:
        m_documentTwips = {};
        emit loadFailed(answer.request, answer.text);
        break;
    case Kind::Tile:
        emit tile(answer.request, answer.rect, answer.image);
        break;
    case Kind::Invalidate:
        emit invalidated(answer.rect);
        break;
    case Kind::SizeChanged:
        // Later answers are read against the new size.
        m_documentTwips = answer.sizeTwips;
        emit sizeChanged(answer.sizeTwips);
        break;
    case Kind::Cursor:
        emit cursorMoved(answer.rect);
        break;
    case Kind::Selection:
        emit selectionChanged(answer.rects);
        break;
    case Kind::Saved:
        emit saved(answer.request, answer.ok, answer.text);
        break;
    case Kind::Warmed:
        emit warmed(answer.text);
        break;
    case Kind::HeaderCells:
        emit headersArrived(answer.request, answer.headers);
        break;
    default:
        break;
    }
    return true;
}

void OfficeKit::hung()
{
    qCWarning(lcKit) << "office kit helper stopped answering; ending it";
    stop();
}

void OfficeKit::processEnded()
{
    // Already handled, by stop() or by an earlier call.
    if (!m_process)
        return;
    qCWarning(lcKit) << "office kit helper ended:" << m_process->exitStatus()
                     << m_process->exitCode() << m_process->errorString();
    // Still Starting means that no Ready came, whether the executable could not be run or it quit
    // early. That is reported as unavailable(), not stopped().
    const bool neverStarted = m_state == State::Starting;
    const bool failed = m_state == State::Failed;
    const QString why = m_process->errorString();
    m_process->disconnect(this);
    m_process->deleteLater();
    m_process = nullptr;
    if (failed)
        return; // said so already
    if (neverStarted) {
        m_queued.clear();
        m_waiting = 0;
        m_watchdog.stop();
        m_state = State::Failed;
        emit unavailable(Lack::Helper, why);
        return;
    }
    forget(u"ended"_s);
}

void OfficeKit::forget(const QString &reason)
{
    // Everything is reset before stopped() is emitted, since a slot may send a request at once and
    // start a new helper, whose state a later reset would wipe. m_nextRequest runs on, so numbers
    // from before the end are not given out again.
    m_state = State::NotStarted;
    m_documentTwips = {};
    m_queued.clear();
    m_buffer.clear();
    m_waiting = 0;
    m_watchdog.stop();
    emit stopped(reason);
}
