#pragma once
// ShockwaveFlash1: hosts the player movie (a QML document) and is its only door. Requests go
// in as invoke text through CallFunction; the movie's fscommand comes out as FSCommand.

#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QString>
#include <QUrl>

class PlayerView : public QQuickWidget
{
    Q_OBJECT

public:
    explicit PlayerView(QWidget *parent = nullptr);
    ~PlayerView() override;

    // Loads the movie; false when it could not be loaded (the old movie is gone either way).
    bool loadMovie(const QUrl &movie);
    QUrl Movie() const { return m_movie; }
    bool movieLoaded() const;

    // The movie's reply as invoke result text; empty when no movie is loaded, the text is not
    // a request, or the function is not one the movie registered.
    QString CallFunction(const QString &request);

    // Six hex digits red, green, blue; painted behind the stage.
    void setBGColor(const QString &rrggbb);
    QString BGColor() const { return m_bgColor; }

protected:
    bool event(QEvent *event) override;

signals:
    void FSCommand(const QString &command, const QString &args);
    // Every request and the reply it got, for whoever watches the bridge.
    void invoked(const QString &request, const QString &reply);

private slots:
    void onMovieCommand(const QString &command, const QString &args);

private:
    void applyBGColor();
    void closeMovie();
    void attachMovie();

    QUrl m_movie;
    QPointer<QQuickItem> m_attached;
    QString m_bgColor = QStringLiteral("000000");
};
