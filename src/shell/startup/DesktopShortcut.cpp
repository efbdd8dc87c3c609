/*
 * Builds the text of a desktop entry that starts the program and saves it as an executable file.
 * The program path passes through two layers of escaping on its way into the text, and the file
 * replaces an earlier one only once it is completely written.
 */
#include "shell/startup/DesktopShortcut.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// One Exec argument: quoted, with the characters the quoting reserves
// escaped, and '%' doubled so it is not read as a field code.
QString quotedExecArgument(const QString &argument)
{
    QString quoted = u"\""_s;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    return quoted + u'"';
}

// A desktop entry string value: backslashes and control characters escaped.
QString escapedValue(const QString &value)
{
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        // This also doubles the backslashes added by quotedExecArgument(), so one backslash in the
        // path ends up as four.
        case u'\\':
            escaped += u"\\\\"_s;
            break;
        case u'\n':
            escaped += u"\\n"_s;
            break;
        case u'\t':
            escaped += u"\\t"_s;
            break;
        case u'\r':
            escaped += u"\\r"_s;
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

QString desktopShortcutFileName()
{
    return u"vossfelArduneTuvello.desktop"_s;
}

QString desktopEntryText(const QString &programPath)
{
    // Quoting comes first and value escaping second, because a reader undoes them in the opposite
    // order: /opt/a$b becomes "/opt/a\$b" and then "/opt/a\\$b" in the file.
    return u"[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=vossfelArduneTuvello\n"
           "Exec="_s +
           escapedValue(quotedExecArgument(QDir::toNativeSeparators(programPath))) +
           u"\n"
           "Terminal=false\n"_s;
}

Status writeDesktopShortcut(const QString &desktopFolder, const QString &programPath)
{
    if (desktopFolder.isEmpty() || !QFileInfo(desktopFolder).isDir())
        return Failure{u"没有桌面文件夹：%1"_s.arg(desktopFolder)};

    const QString path = QDir(desktopFolder).filePath(desktopShortcutFileName());
    // QSaveFile writes to a temporary file until commit(), so a return before that point leaves an
    // earlier launcher as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Failure{u"无法写入桌面快捷方式：%1"_s.arg(file.errorString())};
    const QByteArray text = desktopEntryText(programPath).toUtf8();
    if (file.write(text) != text.size())
        return Failure{u"无法写入桌面快捷方式：%1"_s.arg(file.errorString())};
    if (!file.commit())
        return Failure{u"无法保存桌面快捷方式：%1"_s.arg(file.errorString())};

    // Desktops start only launchers that are marked executable.
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // This has to follow commit(), since only then does path name the new file.
    if (!QFile::setPermissions(path, mode))
        return Failure{u"无法设置桌面快捷方式为可执行：%1"_s.arg(path)};
    return {};
}

// When no desktop location can be determined the folder is empty, and writeDesktopShortcut()
// returns at its first check.
void WriteDesktopShortcut()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    (void)writeDesktopShortcut(desktop, QCoreApplication::applicationFilePath());
}
