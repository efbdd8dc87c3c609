#pragma once
// Fixtures for the control's tests: private settings, a short FLV made by ffmpeg and served by
// a real HTTP server on loopback, and recording doubles for the message box and the browser.

#include "IsolatedSettings.h"
#include "PageOpener.h"
#include "RangeHttpServer.h"
#include "ReelMessenger.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <vector>

// A folder with test.flv (4 s, 240 x 200, testsrc and a sine tone, with a keyframe index) and
// an HTTP server over it that answers byte ranges.
class MediaServer
{
public:
    // Makes the media and starts the server; the text says what went wrong.
    QString start(int seconds = 4);
    QUrl url(const QString &name) const;
    QString filePath(const QString &name) const;
    // A clip of the given size: a red disc (a diameter of 0.8 of the shorter side) on green,
    // still, with a sine tone; the text says what went wrong.
    QString addCircleClip(const QString &name, QSize size, int seconds);
    // Every request the server has had so far, "METHOD /path" a line.
    QStringList requests() const;

private:
    QTemporaryDir m_dir;
    RangeHttpServer m_server;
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
