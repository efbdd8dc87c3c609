#pragma once
// One test's world for the library operations: a fresh database (SQLite or
// PostgreSQL), the local store or a real FTP server, the scripted prompter, a set
// clock and the recording main window, wired into LibraryOperations. Also the
// expected lines of what the prompter showed, written as the operations show them.

#include "ManualClock.h"
#include "RecordingMainWindow.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "fixtures/ftp/FtpServerFixture.h"
#include "library/Records.h"
#include "operations/LibraryOperations.h"
#include "store/FileStore.h"
#include "store/FtpStoreConfig.h"

#include <QTemporaryDir>

#include <memory>

class OperationsRig
{
public:
    static inline const QString Title = QStringLiteral("资料库"); // ApplicationTitle
    static inline const QString Account = QStringLiteral("teacher");
    static inline const QString ManageCode = QStringLiteral("manage");
    static inline const QString ShareCode = QStringLiteral("sharecd");

    // With a server, the FTP store on it (with this password when given, storing a batch
    // over this many connections); else the local store.
    explicit OperationsRig(FtpServerFixture *ftp = nullptr, const QString &ftpPassword = {},
                           int connections = FtpStoreConfig{}.connections);
    // The FTP store with these settings, on a server that keeps its files in `storeRoot`.
    OperationsRig(const FtpStoreConfig &config, const QString &storeRoot);
    ~OperationsRig();

    QString unavailable() const { return db.unavailable(); }

    // Clicks a folder as the window double does, after making the account's row of that iad
    // when it is missing (iad 0 is the root): the tree only shows folders that are there.
    void clickFolder(qint64 iad, const QString &text, const QString &path);
    // A file the teacher may pick, in a folder of its own.
    QString localFile(const QString &name, const QByteArray &bytes);
    QString downloadFolder() const;
    // Every entry of the store's folder, partial uploads included.
    QStringList storedNames() const;
    QString storedPath(const QString &name) const;

    QList<FileRecord> files() const; // lbname, in the order rows were added
    QStringList fileNames() const;   // the names of those rows, sorted
    QList<FolderRecord> folders() const;
    QVariant points(const QString &account = Account) const;
    QByteArray avatar(const QString &account = Account) const;
    // Makes every `verb` ("INSERT", "UPDATE", "DELETE") on the table fail, on either database.
    bool refuse(const QString &verb, const QString &table) const;
    // The operations' connection, reopened when an operation's failure closed it.
    QSqlDatabase database() const;

    TestDatabase db;
    Settings settings;
    std::unique_ptr<LibraryConnection> connection;
    ScriptedPrompter prompter;
    ManualClock clock;
    RecordingMainWindow window;
    QTemporaryDir work;
    QString storeFolder;
    std::unique_ptr<FileStore> store;
    std::unique_ptr<LibraryOperations> ops;

private:
    void wire(std::unique_ptr<FileStore> fileStore, const QString &folder);
};

// One line per dialog, so a whole conversation compares in one QCOMPARE.
namespace Shown {
QStringList of(const ScriptedPrompter &prompter);
QString said(const QString &text);                        // OK, no icon, ApplicationTitle
QString captioned(const QString &text, MessageIcon icon); // OK, titled "vossfelArdune"
QString failed(const QString &text);                      // OK, error icon, "vossfelArdune"
QString asked(const QString &question);                   // Yes/No, warning, "vossfelArdune"
QString codeAsked();                                      // the masked access-code prompt
QString fileAsked();                                      // the open-file dialog
QString inputAsked(const QString &prompt);                // an unmasked input box
} // namespace Shown
