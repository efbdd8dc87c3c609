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
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';') || line.startsWith(u'['))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // A value wrapped in double quotes keeps its inner blanks.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        ini.m_values.insert(line.left(eq).trimmed(), value);
    }
    return ini;
}
