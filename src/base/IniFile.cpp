#include "base/IniFile.h"

#include <QFile>

using namespace Qt::StringLiterals;

Outcome<IniFile> IniFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{u"无法读取配置文件 %1：%2"_s.arg(path, file.errorString())};
    return parse(file.readAll());
}

IniFile IniFile::parse(const QByteArray &utf8)
{
    IniFile ini;
    const QString text = QString::fromUtf8(utf8);
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Byte-order marks first (an editor may leave one, or two, at the start of any
        // line, before or after blanks): trimming does not see them, so a mark before a
        // blank would hide a comment or an empty key.
        qsizetype start = 0;
        while (start < line.size() && (line[start] == QChar(0xFEFF) || line[start].isSpace()))
            ++start;
        line = line.mid(start).trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';') || line.startsWith(u'['))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        QStringView value = line.mid(eq + 1).trimmed();
        // A value wrapped in double quotes keeps its inner blanks.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        ini.m_values.insert(line.left(eq).trimmed().toString(), value.toString());
    }
    return ini;
}
