#pragma once
// Starts the tests' loopback HTTP server (update_server.py) and stops it again.

#include <QProcess>
#include <QString>

class UpdateServer
{
public:
    // serveDir: a folder whose files /file/NAME serves (optional).
    explicit UpdateServer(const QString &serveDir = {})
    {
        const QString script = qEnvironmentVariable("VAT_SOURCE_DIR") + QStringLiteral("/tests/utilities/update_server.py");
        QStringList args{script};
        if (!serveDir.isEmpty())
            args << serveDir;
        m_process.start(QStringLiteral("/usr/bin/python3"), args);
        if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(10000))
            m_port = m_process.readLine().trimmed().toInt();
    }
    ~UpdateServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool ok() const { return m_port > 0; }
    QString url(const QString &pathAndQuery) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery);
    }

private:
    QProcess m_process;
    int m_port = 0;
};
