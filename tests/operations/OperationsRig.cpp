#include "OperationsRig.h"

#include "StoreTestFiles.h"
#include "library/LibrarySchema.h"
#include "store/FtpFileStore.h"
#include "store/LocalFileStore.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

OperationsRig::OperationsRig(FtpServerFixture *ftp, const QString &ftpPassword, int connections)
{
    if (ftp) {
        FtpStoreConfig config;
        config.host = ftp->host();
        config.port = ftp->port();
        config.user = ftp->user();
        config.password = ftpPassword.isEmpty() ? ftp->password() : ftpPassword;
        config.connectTimeoutSec = 5;
        config.stallTimeoutSec = 5;
        config.connections = connections;
        wire(std::make_unique<FtpFileStore>(config), ftp->root());
    } else {
        const QString folder = QDir(work.path()).filePath(u"store"_s);
        QDir().mkpath(folder);
        wire(std::make_unique<LocalFileStore>(folder), folder);
    }
}

OperationsRig::OperationsRig(const FtpStoreConfig &config, const QString &storeRoot)
{
    wire(std::make_unique<FtpFileStore>(config), storeRoot);
}

void OperationsRig::wire(std::unique_ptr<FileStore> fileStore, const QString &folder)
{
    settings = db.settings(Account);
    settings.ApplicationTitle = Title;
    settings.ManageAccessCode = ManageCode;
    settings.ShareAccessCode = ShareCode;
    settings.ProgramDir = QDir(work.path()).filePath(u"program"_s);
    QDir().mkpath(settings.ProgramDir);
    settings.DownloadDir = QDir(settings.ProgramDir).filePath(u"Download"_s);
    store = std::move(fileStore);
    storeFolder = folder;
    if (!db.unavailable().isEmpty())
        return;
    db.exec(u"INSERT INTO name (us, password, jb) VALUES (?, '', 5)"_s, {Account});
    connection = db.connect(Account);
    // The rig reads the tables through this connection too, before any operation ran.
    if (!connection->ConnectLibrary())
        qWarning("the library connection did not open");
    ops =
        std::make_unique<LibraryOperations>(settings, *connection, *store, prompter, clock, window);
}

OperationsRig::~OperationsRig()
{
    // ops goes before the connection it was built on. The other members follow in reverse order of
    // declaration, db last.
    ops.reset();
    connection.reset();
}

void OperationsRig::clickFolder(qint64 iad, const QString &text, const QString &path)
{
    if (iad > 0) {
        QSqlQuery q(database());
        q.prepare(u"SELECT COUNT(*) FROM fwjj WHERE iad = ?"_s);
        q.addBindValue(iad);
        const bool read = q.exec() && q.next();
        const bool missing = read && q.value(0).toLongLong() == 0;
        q.finish(); // an open read would hold SQLite's lock against the insert
        if (!read)
            qWarning("the folder could not be looked up");
        else if (missing &&
                 !db.exec(u"INSERT INTO fwjj (iad, ind, wjj, us) VALUES (?, 0, ?, ?)"_s,
                          {iad, text, Account}))
            qWarning("the folder could not be made");
        // Folders made later must not take the iad given here.
        if (TestDatabase::postgres() &&
            !db.exec(u"SELECT setval(pg_get_serial_sequence('fwjj', 'iad'), "
                     "(SELECT MAX(iad) FROM fwjj))"_s))
            qWarning("the folder numbering could not be moved on");
    }
    window.clickFolder(iad, text, path);
}

QString OperationsRig::localFile(const QString &name, const QByteArray &bytes)
{
    // Kept apart from the store's folder, so a picked file does not turn up in storedNames().
    const QString folder = QDir(work.path()).filePath(u"picked"_s);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    StoreTestFiles::writeBytes(path, bytes);
    return path;
}

QString OperationsRig::downloadFolder() const
{
    return settings.DownloadDir;
}

QStringList OperationsRig::storedNames() const
{
    return StoreTestFiles::entriesOf(storeFolder);
}

QString OperationsRig::storedPath(const QString &name) const
{
    return QDir(storeFolder).filePath(name);
}

QList<FileRecord> OperationsRig::files() const
{
    // The columns in the SELECT must stay in the order of FileRecord's fields, since rows are
    // filled by position. After a failed exec, next() returns false, so the marker row is the only
    // one returned.
    QSqlQuery q(database());
    QList<FileRecord> rows;
    // A failed read must not pass for an empty table.
    if (!q.exec(u"SELECT us, name, lx, url, sx, path, siz, bz, date FROM lbname ORDER BY id"_s))
        rows.append(FileRecord{u"<read failed>"_s, {}, {}, {}, {}, {}, {}, {}, {}});
    while (q.next())
        rows.append(FileRecord{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                               q.value(6).toString(), q.value(7).toString(), q.value(8).toDate()});
    return rows;
}

QStringList OperationsRig::fileNames() const
{
    QStringList names;
    for (const FileRecord &row : files())
        names << row.name;
    names.sort();
    return names;
}

QList<FolderRecord> OperationsRig::folders() const
{
    QSqlQuery q(database());
    QList<FolderRecord> rows;
    // As in files(), a failed read gives one marker row that no expected list should match.
    if (!q.exec(u"SELECT iad, ind, wjj, us FROM fwjj ORDER BY iad"_s))
        rows.append(FolderRecord{-1, -1, u"<read failed>"_s, {}});
    while (q.next())
        rows.append(FolderRecord{q.value(0).toLongLong(), q.value(1).toLongLong(),
                                 q.value(2).toString(), q.value(3).toString()});
    return rows;
}

QVariant OperationsRig::points(const QString &account) const
{
    QSqlQuery q(database());
    q.prepare(u"SELECT jb FROM name WHERE us = ?"_s);
    q.addBindValue(account);
    // An invalid QVariant stands for a failed read or an account without a row, which keeps both
    // distinct from a real 0.
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

QByteArray OperationsRig::avatar(const QString &account) const
{
    QSqlQuery q(database());
    q.prepare(u"SELECT tx FROM name WHERE us = ?"_s);
    q.addBindValue(account);
    // A failed read, an unknown account and an empty tx all give an empty array; a test cannot
    // tell them apart by this result.
    return q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray();
}

bool OperationsRig::refuse(const QString &verb, const QString &table) const
{
    // refuse("INSERT", "lbname") creates refuse_insert_lbname. Nothing here drops the trigger, so
    // it lasts as long as the database, and a second identical call returns false because the name
    // is taken.
    const QString trigger = u"refuse_"_s + verb.toLower() + u'_' + table;
    QStringList statements;
    if (TestDatabase::postgres()) {
        // The function must exist before the trigger that names it, so the order of the list
        // counts. The trigger fires per row: an UPDATE or DELETE that matches no row still
        // succeeds.
        statements << u"CREATE FUNCTION "_s + trigger +
                          u"() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
                          "LANGUAGE plpgsql"_s
                   << u"CREATE TRIGGER "_s + trigger + u" BEFORE "_s + verb + u" ON "_s + table +
                          u" FOR EACH ROW EXECUTE FUNCTION "_s + trigger + u"()"_s;
    } else {
        // ABORT undoes the failing statement but leaves an open transaction active, whereas
        // PostgreSQL's exception makes the whole transaction unusable until it is rolled back.
        statements << u"CREATE TRIGGER "_s + trigger + u" BEFORE "_s + verb + u" ON "_s + table +
                          u" BEGIN SELECT RAISE(ABORT, 'refused'); END"_s;
    }
    // Not prepared: PostgreSQL cannot prepare a CREATE FUNCTION.
    QSqlQuery q(database());
    for (const QString &sql : statements) {
        if (!q.exec(sql)) {
            qWarning("%s", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

QSqlDatabase OperationsRig::database() const
{
    // An operation's failure may have closed the connection; the rig reads on regardless.
    if (!connection->ConnectLibrary())
        qWarning("the library connection did not open");
    return connection->database();
}

namespace Shown {

namespace {
QString line(const QString &kind, const QString &text, const QString &title, MessageButtons buttons,
             MessageIcon icon, bool masked)
{
    // Buttons and icon appear as their enum numbers, so a mismatch prints numbers in the test log.
    // The masked suffix is what separates a masked prompt from an unmasked one with the same text.
    return u"%1 | %2 | %3 | buttons %4 | icon %5%6"_s.arg(kind, text, title)
        .arg(static_cast<int>(buttons))
        .arg(static_cast<int>(icon))
        .arg(masked ? u" | masked"_s : u""_s);
}
} // namespace

QStringList of(const ScriptedPrompter &prompter)
{
    QStringList out;
    for (const ScriptedPrompter::Shown &s : prompter.shown()) {
        // A kind without a case here would add no line and so go unnoticed in a comparison.
        switch (s.kind) {
        case ScriptedPrompter::Shown::Message:
            out << line(u"message"_s, s.text, s.title, s.buttons, s.icon, s.masked);
            break;
        case ScriptedPrompter::Shown::Input:
            out << line(u"input"_s, s.text, s.title, s.buttons, s.icon, s.masked);
            break;
        case ScriptedPrompter::Shown::OpenFile:
        case ScriptedPrompter::Shown::Directory:
            // Opening a file and choosing a directory give the same line, without title or text,
            // so a test sees only that a dialog came up.
            out << u"file dialog"_s;
            break;
        }
    }
    return out;
}

QString said(const QString &text)
{
    return line(u"message"_s, text, OperationsRig::Title, MessageButtons::Ok, MessageIcon::None,
                false);
}

QString captioned(const QString &text, MessageIcon icon)
{
    // Uses a fixed caption where said() uses ApplicationTitle; a dialog under the wrong title
    // therefore fails the comparison.
    return line(u"message"_s, text, u"vossfelArdune"_s, MessageButtons::Ok, icon, false);
}

QString failed(const QString &text)
{
    return captioned(text, MessageIcon::Critical);
}

QString asked(const QString &question)
{
    return line(u"message"_s, question, u"vossfelArdune"_s, MessageButtons::YesNo,
                MessageIcon::Warning, false);
}

QString codeAsked()
{
    return line(u"input"_s, u"请指定权限！"_s, OperationsRig::Title, MessageButtons::OkCancel,
                MessageIcon::None, true);
}

QString fileAsked()
{
    // Must stay the same text as in of(), as this line does not go through line().
    return u"file dialog"_s;
}

QString inputAsked(const QString &prompt)
{
    return line(u"input"_s, prompt, OperationsRig::Title, MessageButtons::OkCancel,
                MessageIcon::None, false);
}

} // namespace Shown
