/*
 * Hosts a media control it knows just as a QWidget, so no header of the control's library is
 * needed. Commands go out through the meta-object by name, and events come back through
 * string-based connections that update the labels and bar or print to stdout. Since names and
 * argument types are matched at run time, a misspelt one still compiles.
 */
#include "ReelHostWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

using namespace Qt::StringLiterals;

ReelHostWindow::ReelHostWindow(QWidget *control) : m_control(control)
{
    setWindowTitle(u"Reelkit 示例"_s);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    // The new parent deletes the control along with the window's central widget.
    m_control->setParent(central);
    m_control->setMinimumSize(480, 400);
    layout->addWidget(m_control, 1);

    m_progress = new QProgressBar(central);
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress);

    auto *row = new QHBoxLayout;
    m_state = new QLabel(u"状态："_s, central);
    m_time = new QLabel(u"0.0 / 0 秒"_s, central);
    auto *pause = new QPushButton(u"暂停/继续"_s, central);
    auto *seek = new QPushButton(u"跳到 2 秒"_s, central);
    auto *full = new QPushButton(u"全屏"_s, central);
    row->addWidget(m_state);
    row->addWidget(m_time, 1);
    row->addWidget(pause);
    row->addWidget(seek);
    row->addWidget(full);
    layout->addLayout(row);
    setCentralWidget(central);

    connect(pause, &QPushButton::clicked, this, &ReelHostWindow::togglePause);
    // Inside this constructor a bare seek names the button above, so this-> is needed to reach the
    // method.
    connect(seek, &QPushButton::clicked, this, [this] { this->seek(2); });
    connect(full, &QPushButton::clicked, this, [this] { setFullScreenPlayer(true); });

    // the control's events, by name: the host knows no type of the library
    connect(m_control, SIGNAL(OnReadyStateChange(QString)), this, SLOT(onReadyState(QString)));
    connect(m_control, SIGNAL(PlayProgress(float,float,float)), this,
            SLOT(onPlayProgress(float,float,float)));
    connect(m_control, SIGNAL(ButterProgress(int,int)), this, SLOT(onButterProgress(int,int)));
}

void ReelHostWindow::play(const QString &address)
{
    QMetaObject::invokeMethod(m_control, "PlayMovie", Q_ARG(QString, address));
}

// Pauses and resumes with the same call; the window keeps no paused flag of its own.
void ReelHostWindow::togglePause()
{
    QMetaObject::invokeMethod(m_control, "PauseMovie");
}

void ReelHostWindow::seek(int seconds)
{
    QMetaObject::invokeMethod(m_control, "GotoTime", Q_ARG(int, seconds));
}

// If the control declared no such property, setProperty would merely add a dynamic one.
void ReelHostWindow::setFullScreenPlayer(bool on)
{
    m_control->setProperty("FullScreen", on);
}

void ReelHostWindow::onReadyState(const QString &state)
{
    m_state->setText(u"状态："_s + state);
    std::printf("OnReadyStateChange %s\n", qPrintable(state));
    std::fflush(stdout);
}

// The bar counts thousandths: 2.5 s of 10 s gives 250. With a total of zero it keeps its last
// value, avoiding a division by zero.
void ReelHostWindow::onPlayProgress(float totalTime, float currentTime, float)
{
    m_time->setText(u"%1 / %2 秒"_s.arg(currentTime, 0, 'f', 1).arg(totalTime, 0, 'f', 1));
    if (totalTime > 0.0f)
        m_progress->setValue(int(1000.0f * currentTime / totalTime));
}

void ReelHostWindow::onButterProgress(int totalBytes, int loadedBytes)
{
    std::printf("ButterProgress %d / %d\n", loadedBytes, totalBytes);
    // Flushed at once, since piped output would otherwise wait in the buffer.
    std::fflush(stdout);
}
