#pragma once
// The program's settings, read once at start and read-only for the run.

#include <QString>

enum class DatabaseDriver { Sqlite, Postgres, Odbc };
enum class FtpTlsMode { Off, WhenOffered, Required };

struct Settings
{
    QString ServerHost;
    QString AccountName;
    QString DatabaseUser = QStringLiteral("sa");
    QString DatabasePassword;
    QString DatabaseName = QStringLiteral("database");
    QString FtpUser;
    QString FtpPassword;
    QString ManageAccessCode;
    QString ShareAccessCode;
    QString ServerUploadPath = QStringLiteral("f:\\vossfelzy\\web\\upload\\");
    QString UploadBaseUrl;
    QString SiteUrl;
    QString UpdatePackageUrl;
    QString SupportMailAddress;
    QString PromoDownloadUrl;
    QString ApplicationTitle = QStringLiteral("vossfelArdune");

    // How the library database is reached (the school's server, or the embedded file).
    DatabaseDriver Driver = DatabaseDriver::Sqlite;
    QString DatabaseHost; // defaults to ServerHost
    int DatabasePort = 0; // 0: the driver's default
    QString OdbcDriver = QStringLiteral("ODBC Driver 18 for SQL Server");
    int DatabaseConnectTimeout = 5; // seconds

    // The file store.
    int FtpPort = 21;
    bool FtpPassive = false;
    // Logged-in connections a batch stores over at once; 1 stores one file at a time.
    int FtpConnections = 3;
    // FtpTls; an old settings file's FtpRequireTls=true reads as Required.
    FtpTlsMode FtpTls = FtpTlsMode::WhenOffered;
    QString FtpCaFile; // empty: the system's certificate authorities
    // Code page of names on a server that does not announce UTF-8.
    QString FtpNameEncoding = QStringLiteral("GB18030");

    // Folders: where "touxiang.gif" and the update package go, where downloads go,
    // and the embedded default's data (library.sqlite, store/).
    QString ProgramDir;
    QString DownloadDir;
    QString DataDir;
    QString StoreDir; // the embedded default's flat file store; empty when using FTP

    bool embedded() const { return ServerHost.isEmpty(); }
    QString databaseHost() const { return DatabaseHost.isEmpty() ? ServerHost : DatabaseHost; }
};
