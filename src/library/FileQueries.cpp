#include "library/FileQueries.h"

#include "shell/core/LibraryConnection.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

QString pattern(const QString &text)
{
    return u'%' + text + u'%';
}

Outcome<QList<FileRow>> run(LibraryConnection &connection, const QString &where,
                            const QVariantList &values)
{
    if (Status open = connection.ConnectLibrary(); !open)
        return open.failure();
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    q.prepare(u"SELECT name, siz, date, bz FROM lbname WHERE "_s + where);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        connection.noteFailure(q.lastError());
        return Failure{u"读取文件列表失败。"_s, 5};
    }
    // Dates repeat across thousands of rows; format each one once.
    const QLocale locale = QLocale::system();
    QHash<qint64, QString> dates;
    QList<FileRow> rows;
    while (q.next()) {
        const QDate date = q.value(2).toDate();
        QString dateText;
        if (date.isValid()) {
            auto it = dates.find(date.toJulianDay());
            if (it == dates.end())
                it = dates.insert(date.toJulianDay(), locale.toString(date, QLocale::ShortFormat));
            dateText = *it;
        }
        rows.append(FileRow{q.value(0).toString(), q.value(1).toString(), dateText,
                            q.value(3).toString()});
    }
    if (q.lastError().isValid()) {
        connection.noteFailure(q.lastError());
        return Failure{u"读取文件列表失败。"_s, 5};
    }
    return rows;
}

} // namespace

Outcome<QList<FileRow>> FileQueries::listFolder(LibraryConnection &connection,
                                                const QString &account, const QString &nodeText)
{
    const QString like = u" LIKE ?"_s + connection.likeSuffix();
    if (nodeText == SharedMarker)
        return run(connection, u"lx = ? OR lx"_s + like,
                   {SharedMarker, pattern(TeachingResources)});
    return run(connection, u"us = ? AND lx"_s + like, {account, pattern(nodeText.trimmed())});
}

Outcome<QList<FileRow>> FileQueries::searchShared(LibraryConnection &connection,
                                                  const QString &keyword)
{
    return run(connection, u"lx = ? AND name LIKE ?"_s + connection.likeSuffix(),
               {SharedMarker, pattern(keyword)});
}
