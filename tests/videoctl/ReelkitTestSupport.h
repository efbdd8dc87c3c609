#pragma once
// Fixtures for the control's tests: private settings, a short FLV made by ffmpeg and served by
// a real HTTP server on loopback, and recording doubles for the message box and the browser.

#include "PageOpener.h"
#include "ReelMessenger.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <vector>

// Points the user's settings at a private folder for the life of the object.
class IsolatedSettings
{
public:
    IsolatedSettings();
    ~IsolatedSettings();
    IsolatedSettings(const IsolatedSettings &) = delete;
    IsolatedSettings &operator=(const IsolatedSettings &) = delete;

    bool ok() const;
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

// A folder with test.flv (4 s, 240 x 200, testsrc and a sine tone, with a keyframe index) and
// an HTTP server over it that answers byte ranges.
class MediaServer
{
public:
    MediaServer() = default;
    ~MediaServer();
    MediaServer(const MediaServer &) = delete;
    MediaServer &operator=(const MediaServer &) = delete;

    // Makes the media and starts the server; the text says what went wrong.
    QString start(int seconds = 4);
    QUrl url(const QString &name) const;
    QString filePath(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    quint16 m_port = 0;
};

// Test double for the message box, which cannot be answered headless.
class RecordingMessenger final : public ReelMessenger
{
public:
    struct Shown
    {
        QString text;
        QString title;
    };
    void information(const QString &text, const QString &title) override
    {
        shown.push_back({text, title});
    }
    std::vector<Shown> shown;
};

// Test double for the browser: records the pages it was asked to open.
class RecordingPageOpener final : public PageOpener
{
public:
    void open(const QUrl &page) override { opened.push_back(page); }
    std::vector<QUrl> opened;
};
