// One copy of the program, for the tests of several copies at once: the library operations
// over a real database and a real store, with a scripted teacher and the recording window.
// Told on its command line what to do, it gets ready, writes "ready", waits for "go" on
// stdin (so copies start together), acts, and writes what it showed as one JSON array.
//
//   operations_copy --account A --database sqlite:<file> | psql:<name>
//                   --store local:<folder> | ftp:<host>:<port>:<user>  (password in VAT_COPY_FTP_PASSWORD)
//                   --folder <iad>:<name>  --op store|delete|rename  [--name N] [--new-name M] [files]
// PostgreSQL's host, port, user and password come from VAT_PG_*, as for the tests.

#include "ManualClock.h"
#include "RecordingMainWindow.h"
#include "ScriptedPrompter.h"
#include "base/LibraryConnection.h"
#include "library/LibrarySchema.h"
#include "operations/LibraryOperations.h"
#include "store/FtpFileStore.h"
#include "store/LocalFileStore.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <iostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

const QString ManageCode = u"manage"_s;

bool databaseSettings(const QString &address, Settings &s)
{
    if (address.startsWith(u"sqlite:")) {
        s.Driver = DatabaseDriver::Sqlite;
        s.DatabaseName = address.mid(7);
        return true;
    }
    if (address.startsWith(u"psql:")) {
        s.Driver = DatabaseDriver::Postgres;
        s.ServerHost = qEnvironmentVariable("VAT_PG_HOST", u"127.0.0.1"_s);
        s.DatabasePort = qEnvironmentVariableIntValue("VAT_PG_PORT");
        s.DatabaseUser = qEnvironmentVariable("VAT_PG_USER");
        s.DatabasePassword = qEnvironmentVariable("VAT_PG_PASSWORD");
        s.DatabaseName = address.mid(5);
        return true;
    }
    return false;
}

std::unique_ptr<FileStore> storeOf(const QString &address)
{
    if (address.startsWith(u"local:"))
        return std::make_unique<LocalFileStore>(address.mid(6));
    const QStringList parts = address.split(u':');
    if (parts.size() != 4 || parts.first() != u"ftp")
        return nullptr;
    FtpStoreConfig config;
    config.host = parts.at(1);
    config.port = parts.at(2).toInt();
    config.user = parts.at(3);
    config.password = qEnvironmentVariable("VAT_COPY_FTP_PASSWORD");
    // Passive, as behind a school's NAT.
    config.passive = true;
    config.connectTimeoutSec = 10;
    config.stallTimeoutSec = 10;
    return std::make_unique<FtpFileStore>(config);
}

int fail(const char *why)
{
    std::fprintf(stderr, "operations_copy: %s\n", why);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption account(u"account"_s, u"account"_s, u"name"_s);
    const QCommandLineOption database(u"database"_s, u"database"_s, u"address"_s);
    const QCommandLineOption storeAddress(u"store"_s, u"store"_s, u"address"_s);
    const QCommandLineOption folder(u"folder"_s, u"clicked folder"_s, u"iad:name"_s);
    const QCommandLineOption op(u"op"_s, u"operation"_s, u"store|delete|rename"_s);
    const QCommandLineOption name(u"name"_s, u"selected file"_s, u"name"_s);
    const QCommandLineOption newName(u"new-name"_s, u"new name"_s, u"name"_s);
    parser.addOptions({account, database, storeAddress, folder, op, name, newName});
    parser.addPositionalArgument(u"files"_s, u"files to store"_s);
    parser.process(app);

    Settings settings;
    if (!databaseSettings(parser.value(database), settings))
        return fail("no database");
    settings.AccountName = parser.value(account);
    settings.ApplicationTitle = u"资料库"_s;
    settings.ManageAccessCode = ManageCode;
    settings.ServerUploadPath = u"http://127.0.0.1/upload/"_s;
    settings.ProgramDir = QDir::currentPath();
    settings.DownloadDir = QDir(settings.ProgramDir).filePath(u"Download"_s);
    std::unique_ptr<FileStore> store = storeOf(parser.value(storeAddress));
    if (!store)
        return fail("no store");

    LibraryConnection connection(settings, [](QSqlDatabase &db, DatabaseDriver d) {
        return LibrarySchema::create(db, d);
    });
    if (!connection.ConnectLibrary())
        return fail("the database did not open");
    ScriptedPrompter prompter;
    ManualClock clock;
    RecordingMainWindow window;
    LibraryOperations ops(settings, connection, *store, prompter, clock, window);

    const QStringList clicked = parser.value(folder).split(u':');
    if (clicked.size() == 2)
        window.clickFolder(clicked.at(0).toLongLong(), clicked.at(1),
                           settings.AccountName + u'\\' + clicked.at(1));
    window.current = parser.value(name);

    const QString what = parser.value(op);
    std::function<void()> act;
    if (what == u"store") {
        prompter.answerFiles(parser.positionalArguments());
        act = [&ops] { ops.StoreFile(); };
    } else if (what == u"delete") {
        prompter.answerInput(ManageCode);
        prompter.answerMessage(MessageAnswer::Yes);
        act = [&ops] { ops.DeleteFile(); };
    } else if (what == u"rename") {
        prompter.answerInput(ManageCode);
        prompter.answerInput(parser.value(newName));
        act = [&ops] { ops.RenameFile(); };
    } else {
        return fail("no operation");
    }

    std::cout << "ready" << std::endl;
    std::string line;
    if (!std::getline(std::cin, line) || line != "go")
        return fail("not told to go");
    act();

    QJsonArray shown;
    for (const ScriptedPrompter::Shown &s : prompter.shown())
        shown.append(s.text);
    std::cout << QJsonDocument(shown).toJson(QJsonDocument::Compact).toStdString() << std::endl;
    return 0;
}
