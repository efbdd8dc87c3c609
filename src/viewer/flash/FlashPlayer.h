#pragma once
// The Flash movie player of the viewer: Ruffle in a web view. The movie's bytes are read by
// the program (http:// or file://) and handed to the page through the program's own scheme.

#include "viewer/core/RuffleConfig.h"

#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>

class AddressFetch;
class ComponentNotice;
class FlashPage;
class QWebEngineProfile;
class QWebEngineView;

class FlashPlayer : public QWidget
{
    Q_OBJECT
public:
    explicit FlashPlayer(QWidget *parent = nullptr);
    ~FlashPlayer() override;

    // Design-time settings; they apply to the next movie.
    void setFlashSettings(const FlashSettings &settings) { m_settings = settings; }
    FlashSettings flashSettings() const { return m_settings; }

    // Loads and plays the movie at the address.
    void setMovie(const QUrl &address);
    QUrl movie() const { return m_movie; }

    QWebEngineView *view() const { return m_view; }
    // The message shown instead of a movie (empty while none is shown).
    QString noticeText() const;

signals:
    void metadataReceived(const QVariantMap &metadata);
    void movieLoaded();
    void failed(const QString &message);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showMovie(const QByteArray &bytes);
    void fail(const QString &message);

    FlashSettings m_settings;
    QUrl m_movie;
    AddressFetch *m_fetch = nullptr;
    ComponentNotice *m_notice = nullptr;
    QWebEngineProfile *m_profile = nullptr;
    QWebEngineView *m_view = nullptr;
};
