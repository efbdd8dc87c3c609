#pragma once
// Turns the raw columns of lbname rows into the texts the grid shows. Sizes, dates
// and notes repeat across thousands of rows: one shared copy of each keeps a long
// listing small.

#include "library/FileRow.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QVariant>

class FileRowTexts
{
public:
    FileRow row(const QVariant &name, const QVariant &siz, const QVariant &date, const QVariant &bz);

private:
    QString shared(QString text);
    QString dateText(const QVariant &raw);

    // The interface is Chinese: dates too, whatever the machine's locale (Qt carries it).
    QLocale m_locale = QLocale(QLocale::Chinese, QLocale::China);
    QSet<QString> m_shared;
    QHash<QString, QString> m_dateTexts; // raw date text (SQLite keeps dates as text) -> shown form
    QHash<qint64, QString> m_dates;      // Julian day -> shown form
};
