/*
 * Runs a helper script that starts, stops and resumes a PostgreSQL server in a temporary folder.
 * The constructor starts it and reads user, password and port from the script's output; stop() and
 * resume() pass the same data folder again. After a failed start the port stays 0, which started()
 * reports as false.
 */
#include "PrivatePgServer.h"

#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

PrivatePgServer::PrivatePgServer()
{
    // The server runs as another user, who must be able to reach its folder.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                            QFileDevice::ExeGroup);
    m_data = m_dir.filePath(u"pg"_s);
    QByteArray out;
    if (!script({u"start"_s, m_data}, &out))
        return;
    const QString text = QString::fromUtf8(out);
    // Takes the text after "name=" up to the next white space. A missing field gives an empty
    // string, which toInt() turns into port 0.
    auto field = [&](const QString &name) {
        const auto m = QRegularExpression(name + u"=(\\S+)"_s).match(text);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    m_user = field(u"VAT_PG_USER"_s);
    m_password = field(u"VAT_PG_PASSWORD"_s);
    m_port = field(u"VAT_PG_PORT"_s).toInt();
}

PrivatePgServer::~PrivatePgServer()
{
    // Must happen here, before m_dir is destroyed and removes the server's folder.
    stop();
}

bool PrivatePgServer::script(const QStringList &args, QByteArray *out)
{
    QProcess p;
    p.start(qEnvironmentVariable("VAT_SOURCE_DIR") + u"/scripts/pg-server"_s, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning("pg-server %s failed: %s", qPrintable(args.first()),
                 p.readAllStandardError().constData());
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

bool PrivatePgServer::stop()
{
    return script({u"stop"_s, m_data});
}

bool PrivatePgServer::resume()
{
    return script({u"resume"_s, m_data});
}
