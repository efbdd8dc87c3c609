// The office-kit helper: started by the document frame, talks over its stdin and
// stdout, and keeps the kit out of the program so a document that crashes it
// cannot take the program down.

#include "viewer/document/kit/KitServer.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
QString findInstallation(const QString &given)
{
    if (!given.isEmpty())
        return given;
    const QStringList candidates = {QStringLiteral("/usr/lib/libreoffice/program"),
                                    QStringLiteral("/usr/lib64/libreoffice/program"),
                                    QStringLiteral("/opt/libreoffice/program")};
    for (const QString &path : candidates)
        if (QFileInfo::exists(path + QStringLiteral("/libmergedlo.so")) ||
            QFileInfo::exists(path + QStringLiteral("/libsofficeapp.so")))
            return path;
    return candidates.first();
}
} // namespace

int main(int argc, char **argv)
{
    QString office;
    QString profile;
    QByteArray ahead;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray key(argv[i]);
        if (key == "--office")
            office = QString::fromLocal8Bit(argv[i + 1]);
        else if (key == "--profile")
            profile = QString::fromLocal8Bit(argv[i + 1]);
        else if (key == "--ahead") // started ahead of need, with the program's scheduling
            ahead = QByteArray(argv[i + 1]);
    }
    ::signal(SIGPIPE, SIG_IGN);
    // The protocol gets private copies of the pipes; whatever the kit prints goes to
    // stderr and cannot break a frame.
    const int in = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    const int out = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (in < 0 || out < 0)
        return 3;
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    if (const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC); null >= 0)
        ::dup2(null, STDIN_FILENO);

    KitServer server(in, out);
    server.setForegroundOnLoad(ahead);
    return server.run(findInstallation(office), profile);
}
