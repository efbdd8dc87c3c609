#pragma once
// The program's own URL scheme for the Flash page: the page, Ruffle's files from beside the
// program and the movie's bytes all come from one origin, so nothing is blocked as
// cross-origin and nothing is fetched from elsewhere at run time.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

namespace FlashScheme {

inline constexpr char Name[] = "vossfel-flash";

// Registers the scheme with the web engine; call before the first web engine object.
void registerOnce();
// The folder that holds Ruffle's files (beside the program).
QString ruffleFolder();

} // namespace FlashScheme

class FlashSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    FlashSchemeHandler(QByteArray movie, QJsonObject ruffleConfig, QObject *parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    QByteArray m_movie;
    QByteArray m_config;
};
