/*
 * Fetches a movie's bytes, then builds a new web profile, view and page around them. The profile's
 * scheme handler serves the bytes to the page, whose events are passed on as this widget's
 * signals. Failures from the fetch, the player or the movie all end in one notice and one signal.
 */
#include "viewer/flash/FlashPlayer.h"

#include "viewer/ComponentNotice.h"
#include "viewer/core/AddressFetch.h"
#include "viewer/flash/FlashPage.h"
#include "viewer/flash/FlashScheme.h"
#include "viewer/flash/WebEngineSandbox.h"

#include <QResizeEvent>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

FlashPlayer::FlashPlayer(QWidget *parent)
    : QWidget(parent), m_fetch(new AddressFetch(this)), m_notice(new ComponentNotice(this))
{
    setObjectName(u"ShockwaveFlash1"_s);
}

FlashPlayer::~FlashPlayer()
{
    // the page must be gone before its profile
    delete m_view;
    delete m_profile;
}

void FlashPlayer::setMovie(const QUrl &address)
{
    m_movie = address;
    m_fetch->fetch(address, [this, address](const Outcome<QByteArray> &bytes) {
        if (!bytes)
            fail(bytes.message());
        else if (bytes.value().isEmpty())
            fail(u"动画文件“%1”是空的"_s.arg(address.fileName(QUrl::FullyDecoded)));
        else
            showMovie(bytes.value());
    });
}

QString FlashPlayer::noticeText() const
{
    return m_notice->isVisible() ? m_notice->text() : QString();
}

void FlashPlayer::showMovie(const QByteArray &bytes)
{
    // Both calls must come before the first web engine object, which is the profile made below.
    // Both do their work once per process, so repeating them for each movie costs nothing.
    WebEngineSandbox::prepare();
    FlashScheme::registerOnce();
    // The page is a child of the view, so deleting the view first takes the page away before the
    // profile it uses.
    delete m_view;
    delete m_profile;
    m_notice->hide();

    // a private, memory-only profile: the movie's page keeps nothing on disk
    m_profile = new QWebEngineProfile(this);
    // The handler holds this movie's bytes and configuration for its whole life, so a new movie
    // needs a new handler. As a child of the profile it goes when the profile does.
    m_profile->installUrlSchemeHandler(FlashScheme::Name,
                                       new FlashSchemeHandler(bytes, RuffleConfig::from(m_settings), m_profile));
    m_view = new QWebEngineView(this);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    auto *page = new FlashPage(m_profile, m_view);
    connect(page, &FlashPage::metadataReceived, this, &FlashPlayer::metadataReceived);
    connect(page, &FlashPage::movieLoaded, this, &FlashPlayer::movieLoaded);
    connect(page, &FlashPage::playerMissing, this, [this] {
        fail(u"没有找到 Flash 播放组件（Ruffle），请重新安装程序"_s);
    });
    connect(page, &FlashPage::movieFailed, this, [this](const QString &detail) {
        fail(u"无法播放动画“%1”：%2"_s.arg(m_movie.fileName(QUrl::FullyDecoded), detail));
    });
    m_view->setPage(page);
    m_view->setGeometry(rect());
    m_view->show();
    // Loading comes last, when the handler can answer and the signals are connected.
    page->load(FlashPage::pageUrl());
}

void FlashPlayer::fail(const QString &message)
{
    m_notice->showText(message);
    emit failed(message);
}

void FlashPlayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // There is no view until the first movie's bytes have arrived.
    if (m_view)
        m_view->setGeometry(rect());
    m_notice->setGeometry(rect());
}
