#include "viewer/document/OfficeKit.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cstring>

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
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(3000);
    }
}

OfficeKit &OfficeKit::shared()
{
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
    if (m_state == State::Starting || m_state == State::Ready)
        return;
    m_state = State::Starting;
    m_buffer.clear();
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &OfficeKit::readAnswers);
    connect(m_process, &QProcess::finished, this, &OfficeKit::processEnded);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            processEnded();
    });
    QStringList arguments{u"--profile"_s, profileUrl()};
    if (!m_installPath.isEmpty())
        arguments << u"--office"_s << m_installPath;
    m_process->start(m_helperPath.isEmpty() ? defaultHelperPath() : m_helperPath, arguments);
    expectAnswer(m_longTimeoutMs);
}

quint32 OfficeKit::load(const QString &path)
{
    const quint32 request = m_nextRequest++;
    expectAnswer(m_longTimeoutMs);
    send(Kind::Load, body(request, path));
    return request;
}

quint32 OfficeKit::paint(const QRect &pixels)
{
    const quint32 request = m_nextRequest++;
    expectAnswer(m_shortTimeoutMs);
    send(Kind::Paint, body(request, qint32(pixels.x()), qint32(pixels.y()), qint32(pixels.width()),
                           qint32(pixels.height())));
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

void OfficeKit::closeDocument()
{
    if (m_state == State::Ready || m_state == State::Starting)
        send(Kind::Close);
}

void OfficeKit::stop()
{
    if (m_process) {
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
    if (!m_watchdog.isActive() || m_watchdog.remainingTime() < timeoutMs)
        m_watchdog.start(timeoutMs);
}

void OfficeKit::answered()
{
    if (m_waiting > 0)
        --m_waiting;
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
    while (auto message = takeFrame(m_buffer, broken))
        dispatch(*message);
    if (broken && m_process) {
        qCWarning(lcKit) << "office kit helper sent a broken frame";
        m_process->kill();
    }
}

void OfficeKit::dispatch(const Message &message)
{
    Reader in(message.body);
    switch (message.kind) {
    case Kind::Ready:
        answered();
        m_state = State::Ready;
        for (const QByteArray &queued : std::as_const(m_queued))
            m_process->write(queued);
        m_queued.clear();
        emit ready();
        return;
    case Kind::KitFailed: {
        QString reason;
        in >> reason;
        qCWarning(lcKit) << "office kit unavailable:" << reason;
        // The helper exits by itself; processEnded() tidies up after it.
        m_queued.clear();
        m_waiting = 0;
        m_watchdog.stop();
        m_state = State::Failed;
        emit unavailable(reason);
        return;
    }
    case Kind::Loaded: {
        answered();
        LoadedDocument document;
        quint32 request = 0;
        qint32 type = 0, parts = 1, part = 0;
        qint64 width = 0, height = 0;
        in >> request >> type >> width >> height >> parts >> part;
        document.type = type;
        document.sizeTwips = QSize(int(width), int(height));
        document.parts = parts;
        document.part = part;
        emit loaded(request, document);
        return;
    }
    case Kind::LoadFailed: {
        answered();
        quint32 request = 0;
        QString reason;
        in >> request >> reason;
        emit loadFailed(request, reason);
        return;
    }
    case Kind::Tile: {
        answered();
        quint32 request = 0;
        qint32 x = 0, y = 0, width = 0, height = 0;
        QByteArray pixels;
        in >> request >> x >> y >> width >> height >> pixels;
        if (!in.ok() || pixels.size() != qsizetype(width) * height * 4)
            return;
        // Premultiplied BGRA bytes are ARGB32_Premultiplied words on a little-endian machine.
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        for (int row = 0; row < height; ++row)
            memcpy(image.scanLine(row), pixels.constData() + qsizetype(row) * width * 4,
                   size_t(width) * 4);
        emit tile(request, QRect(x, y, width, height), image);
        return;
    }
    case Kind::Invalidate: {
        qint64 x = 0, y = 0, width = 0, height = 0;
        in >> x >> y >> width >> height;
        emit invalidated(width < 0 ? QRect() : QRect(int(x), int(y), int(width), int(height)));
        return;
    }
    case Kind::SizeChanged: {
        qint64 width = 0, height = 0;
        in >> width >> height;
        emit sizeChanged(QSize(int(width), int(height)));
        return;
    }
    case Kind::Cursor: {
        qint64 x = 0, y = 0, width = 0, height = 0;
        in >> x >> y >> width >> height;
        emit cursorMoved(width < 0 ? QRect() : QRect(int(x), int(y), int(width), int(height)));
        return;
    }
    case Kind::Selection: {
        QList<QRect> rects;
        in >> rects;
        emit selectionChanged(rects);
        return;
    }
    case Kind::Saved: {
        answered();
        quint32 request = 0;
        bool ok = false;
        QString reason;
        in >> request >> ok >> reason;
        emit saved(request, ok, reason);
        return;
    }
    default:
        qCWarning(lcKit) << "unexpected message from the helper" << int(message.kind);
    }
}

void OfficeKit::hung()
{
    qCWarning(lcKit) << "office kit helper stopped answering; ending it";
    stop();
}

void OfficeKit::processEnded()
{
    if (!m_process)
        return;
    qCWarning(lcKit) << "office kit helper ended:" << m_process->exitStatus()
                     << m_process->exitCode() << m_process->errorString();
    const bool neverStarted = m_state == State::Starting;
    const bool failed = m_state == State::Failed;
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
        emit unavailable(u"helper did not start"_s);
        return;
    }
    forget(u"ended"_s);
}

void OfficeKit::forget(const QString &reason)
{
    m_state = State::NotStarted;
    m_queued.clear();
    m_buffer.clear();
    m_waiting = 0;
    m_watchdog.stop();
    emit stopped(reason);
}
