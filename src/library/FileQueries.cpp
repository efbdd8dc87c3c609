#include "library/FileQueries.h"

#include "base/LibraryConnection.h"

#include <QDate>
#include <QHash>
#include <QSet>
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
    // Dates, sizes and notes repeat across thousands of rows: one shared copy of
    // each keeps a folder of 100,000 files small.
    const QLocale locale = QLocale::system();
    QHash<qint64, QString> dates;
    QSet<QString> shared;
    auto intern = [&shared](QString text) {
        const auto it = shared.constFind(text);
        if (it != shared.cend())
            return *it;
        shared.insert(text);
        return text;
    };
    QList<FileRow> rows;
    QHash<QString, QString> dateTexts; // raw date text (SQLite keeps dates as text) -> shown form
    auto dateOf = [&](const QVariant &raw) -> QString {
        if (raw.metaType().id() == QMetaType::QString) {
            const QString key = raw.toString();
            auto it = dateTexts.constFind(key);
            if (it == dateTexts.cend()) {
                const QDate date = raw.toDate();
                it = dateTexts.insert(key, date.isValid() ? locale.toString(date, QLocale::ShortFormat)
                                                          : QString());
            }
            return *it;
        }
        const QDate date = raw.toDate();
        if (!date.isValid())
            return {};
        auto it = dates.constFind(date.toJulianDay());
        if (it == dates.cend())
            it = dates.insert(date.toJulianDay(), locale.toString(date, QLocale::ShortFormat));
        return *it;
    };
    while (q.next()) {
        rows.append(FileRow{q.value(0).toString(), intern(q.value(1).toString()), dateOf(q.value(2)),
                            intern(q.value(3).toString())});
    }
    rows.squeeze();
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
