#pragma once
// A PostgreSQL server of the test's own, which the test may stop and resume on
// the same port (scripts/pg-server).

#include <QProcess>
#include <QTemporaryDir>

class PrivatePgServer
{
public:
    PrivatePgServer();
    ~PrivatePgServer();
    bool started() const { return m_port > 0; }
    int port() const { return m_port; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    bool stop();
    bool resume();

private:
    bool script(const QStringList &args, QByteArray *out = nullptr);
    QTemporaryDir m_dir;
    QString m_data;
    int m_port = 0;
    QString m_user;
    QString m_password;
};
