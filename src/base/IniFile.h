#pragma once
// A plain key = value reader for the settings file. Values are taken literally
// (commas, quotes and '#' inside a value stay part of it), unlike QSettings' ini
// format, which would split a password containing a comma into a list.

#include "base/Outcome.h"

#include <QHash>
#include <QString>

class IniFile
{
public:
    static Outcome<IniFile> read(const QString &path);
    static IniFile parse(const QByteArray &utf8);

    bool contains(const QString &key) const { return m_values.contains(key); }
    QString value(const QString &key, const QString &fallback = {}) const
    {
        return m_values.value(key, fallback);
    }
    QStringList keys() const { return m_values.keys(); }

private:
    QHash<QString, QString> m_values;
};
