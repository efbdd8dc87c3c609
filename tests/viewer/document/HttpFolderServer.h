#pragma once
// Python's http.server on 127.0.0.1 serving one folder, as the school's web server
// serves the stored files. Stopped by the destructor, or earlier to test a lost server.

#include <QProcess>
#include <QString>
#include <QUrl>

#include <memory>

class HttpFolderServer
{
public:
    explicit HttpFolderServer(QString folder);
    ~HttpFolderServer();

    // Starts on a free port; on false, errorString() says why.
    bool start();
    void stop();
    QUrl urlOf(const QString &name) const;
    int port() const { return m_port; }
    QString errorString() const { return m_error; }

private:
    QString m_folder;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_error;
};
