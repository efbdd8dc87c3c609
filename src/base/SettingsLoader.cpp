#include "base/SettingsLoader.h"

#include "base/CodePage.h"
#include "base/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The keys that make the file's permissions matter. A new setting that holds a password or an
// access code belongs here too, or a file with only that secret would be accepted while others can
// read it.
const QStringList SecretKeys = {u"DatabasePassword"_s, u"FtpPassword"_s, u"ManageAccessCode"_s,
                                u"ShareAccessCode"_s};

// Only the combination fails on Unix: a secret with a value in a file that the group or others can
// read. With FtpPassword set, mode 640 is refused and 600 passes; a file without secrets may have
// any mode. Other systems get success without a look at the file.
Status checkPrivate(const QString &path, const IniFile &ini)
{
#ifdef Q_OS_UNIX
    bool hasSecret = false;
    for (const QString &key : SecretKeys)
        hasSecret = hasSecret || !ini.value(key).isEmpty();
    const auto perms = QFile::permissions(path);
    if (hasSecret && (perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther)))
        return Failure{u"配置文件 %1 中有密码，但其他用户也能读取这个文件，程序拒绝使用它。\n"
                       u"请让只有您自己能读取它（例如执行 chmod 600 %1）后再启动。"_s.arg(path)};
#else
    Q_UNUSED(path);
    Q_UNUSED(ini);
#endif
    return {};
}

// A missing key gives the fallback, but a key that is present and empty means false, whatever the
// fallback is. Case is ignored for the comparison, while the message quotes the value as written.
Outcome<bool> readBool(const IniFile &ini, const QString &key, bool fallback)
{
    if (!ini.contains(key))
        return fallback;
    const QString v = ini.value(key).toLower();
    if (v == u"1" || v == u"true" || v == u"yes" || v == u"on")
        return true;
    if (v == u"0" || v == u"false" || v == u"no" || v == u"off" || v.isEmpty())
        return false;
    return Failure{u"配置文件中 %1 的值“%2”无效，应为 true 或 false。"_s.arg(key, ini.value(key))};
}

// An empty value counts as missing here, unlike in readBool(). Both bounds are allowed values:
// with 1 to 600, "600" is taken, while "0", "601" and "5s" fail. A number too large for int fails
// as well, because toInt() then clears ok.
Outcome<int> readInt(const IniFile &ini, const QString &key, int fallback, int lo, int hi)
{
    if (!ini.contains(key) || ini.value(key).isEmpty())
        return fallback;
    bool ok = false;
    const int v = ini.value(key).toInt(&ok);
    if (!ok || v < lo || v > hi)
        return Failure{u"配置文件中 %1 的值“%2”无效，应为 %3 到 %4 之间的整数。"_s.arg(
            key, ini.value(key), QString::number(lo), QString::number(hi))};
    return v;
}

// The mere presence of FtpTls decides: an empty FtpTls gives WhenOffered even beside
// FtpRequireTls=true. FtpRequireTls=false also means WhenOffered, so Off is reached only by
// writing FtpTls=off.
Outcome<FtpTlsMode> readTls(const IniFile &ini)
{
    // FtpTls wins over the older FtpRequireTls, which is still read for old files.
    if (!ini.contains(u"FtpTls"_s)) {
        const Outcome<bool> required = readBool(ini, u"FtpRequireTls"_s, false);
        if (!required)
            return required.failure();
        return required.value() ? FtpTlsMode::Required : FtpTlsMode::WhenOffered;
    }
    const QString v = ini.value(u"FtpTls"_s).toLower();
    if (v == u"off")
        return FtpTlsMode::Off;
    if (v == u"when-offered" || v.isEmpty())
        return FtpTlsMode::WhenOffered;
    if (v == u"required")
        return FtpTlsMode::Required;
    return Failure{u"配置文件中 FtpTls 的值“%1”无效，应为 off、when-offered 或 required。"_s.arg(
        ini.value(u"FtpTls"_s))};
}

// Adds the slash only if it is missing, so the embedded UploadBaseUrl ends in one just as the
// server's default "/upload/" does.
QString withSlash(QString dir)
{
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

} // namespace

// Needs the application object to exist, and its organization and application names to be set,
// since Qt builds the config and data paths from them.
SettingsSources SettingsSources::standard()
{
    SettingsSources s;
    s.programDir = QCoreApplication::applicationDirPath();
    s.configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    s.dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    s.downloadDir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // USERNAME is consulted only when USER is not set at all. If the result is empty, the last
    // part of the home path serves: "/home/teacher1" gives "teacher1".
    s.userName = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    if (s.userName.isEmpty())
        s.userName = QDir::home().dirName();
    return s;
}

QString SettingsLoader::iniPath(const SettingsSources &sources)
{
    for (const QString &dir : {sources.programDir, sources.configDir}) {
        // QDir takes an empty path as the current working folder, so without this test an ini file
        // lying there by chance would be used.
        if (dir.isEmpty())
            continue;
        const QString path = QDir(dir).filePath(FileName);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

// mkpath() also creates missing parents and succeeds for a folder that already exists, so this can
// run at every start. The first failure returns at once and leaves the folders made before it in
// place.
Status SettingsLoader::prepareFolders(const Settings &settings)
{
    QStringList folders{settings.DataDir, settings.ProgramDir};
    if (settings.embedded())
        folders << settings.StoreDir;
    for (const QString &folder : folders)
        if (!folder.isEmpty() && !QDir().mkpath(folder))
            return Failure{u"无法创建数据文件夹 %1。"_s.arg(folder)};
    return {};
}

// Writability is asked anew at each call, so an unpacked program started from a read-only folder
// is not portable and its files go to the data folder instead.
bool SettingsLoader::isPortable(const QString &programDir)
{
    if (programDir.isEmpty() || QFileInfo::exists(QDir(programDir).filePath(PackageMarker)))
        return false;
    return QFileInfo(programDir).isWritable();
}

// Trimming and lower case make " Teacher01 " and "teacher01" the same account; a blank login name
// becomes "teacher".
QString SettingsLoader::embeddedAccountName(const QString &userName)
{
    const QString name = userName.trimmed().toLower();
    return name.isEmpty() ? u"teacher"_s : name;
}

Outcome<Settings> SettingsLoader::load(const SettingsSources &sources)
{
    IniFile ini;
    const QString path = iniPath(sources);
    if (!path.isEmpty()) {
        auto read = IniFile::read(path);
        if (!read)
            return read.failure();
        ini = read.value();
        if (Status s = checkPrivate(path, ini); !s)
            return s.failure();
    }

    Settings st;
    auto text = [&](QString &field, const QString &key) {
        if (ini.contains(key))
            field = ini.value(key);
    };
    text(st.ServerHost, u"ServerHost"_s);
    text(st.AccountName, u"AccountName"_s);
    text(st.DatabaseUser, u"DatabaseUser"_s);
    text(st.DatabasePassword, u"DatabasePassword"_s);
    text(st.DatabaseName, u"DatabaseName"_s);
    text(st.FtpUser, u"FtpUser"_s);
    text(st.FtpPassword, u"FtpPassword"_s);
    text(st.ManageAccessCode, u"ManageAccessCode"_s);
    text(st.ShareAccessCode, u"ShareAccessCode"_s);
    text(st.ServerUploadPath, u"ServerUploadPath"_s);
    text(st.UploadBaseUrl, u"UploadBaseUrl"_s);
    text(st.SiteUrl, u"SiteUrl"_s);
    text(st.UpdatePackageUrl, u"UpdatePackageUrl"_s);
    text(st.SupportMailAddress, u"SupportMailAddress"_s);
    text(st.PromoDownloadUrl, u"PromoDownloadUrl"_s);
    text(st.ApplicationTitle, u"ApplicationTitle"_s);
    text(st.DatabaseHost, u"DatabaseHost"_s);
    text(st.OdbcDriver, u"OdbcDriver"_s);
    text(st.FtpCaFile, u"FtpCaFile"_s);
    if (!ini.value(u"FtpNameEncoding"_s).isEmpty())
        st.FtpNameEncoding = ini.value(u"FtpNameEncoding"_s);
    // A code page that cannot carry a name (UTF-16's NUL bytes, EBCDIC) stops the start.
    if (!CodePage::servesNames(st.FtpNameEncoding))
        return Failure{CodePage::settingRefused(st.FtpNameEncoding)};

    st.DataDir = ini.value(u"DataDir"_s, sources.dataDir);
    // Only an unpacked (portable) program keeps its files beside itself; an installed
    // one never writes into the folder the package manager owns, even as root.
    if (isPortable(sources.programDir)) {
        st.ProgramDir = sources.programDir;
        st.DownloadDir = QDir(sources.programDir).filePath(u"Download"_s);
    } else {
        st.ProgramDir = st.DataDir;
        // where a teacher looks for downloads, in a folder named after the program
        st.DownloadDir = sources.downloadDir.isEmpty()
                             ? QDir(st.DataDir).filePath(u"Download"_s)
                             : QDir(sources.downloadDir).filePath(u"vossfelArduneTuvello"_s);
    }

    auto port = readInt(ini, u"DatabasePort"_s, 0, 0, 65535);
    auto timeout = readInt(ini, u"DatabaseConnectTimeout"_s, st.DatabaseConnectTimeout, 1, 600);
    auto ftpPort = readInt(ini, u"FtpPort"_s, 21, 1, 65535);
    auto passive = readBool(ini, u"FtpPassive"_s, false);
    auto connections = readInt(ini, u"FtpConnections"_s, st.FtpConnections, 1, 8);
    auto tls = readTls(ini);
    for (const Failure *f : {port ? nullptr : &port.failure(), timeout ? nullptr : &timeout.failure(),
                             ftpPort ? nullptr : &ftpPort.failure(),
                             connections ? nullptr : &connections.failure(),
                             passive ? nullptr : &passive.failure(), tls ? nullptr : &tls.failure()})
        if (f)
            return *f;
    st.DatabasePort = port.value();
    st.DatabaseConnectTimeout = timeout.value();
    st.FtpPort = ftpPort.value();
    st.FtpPassive = passive.value();
    st.FtpConnections = connections.value();
    st.FtpTls = tls.value();

    const QString driver = ini.value(u"DatabaseDriver"_s).toUpper();
    if (driver.isEmpty())
        st.Driver = st.embedded() ? DatabaseDriver::Sqlite : DatabaseDriver::Odbc;
    else if (driver == u"QSQLITE")
        st.Driver = DatabaseDriver::Sqlite;
    else if (driver == u"QPSQL")
        st.Driver = DatabaseDriver::Postgres;
    else if (driver == u"QODBC")
        st.Driver = DatabaseDriver::Odbc;
    else
        return Failure{u"配置文件中 DatabaseDriver 的值“%1”无效，应为 QSQLITE、QPSQL 或 QODBC。"_s.arg(
            ini.value(u"DatabaseDriver"_s))};

    if (st.embedded()) {
        if (st.AccountName.isEmpty())
            st.AccountName = embeddedAccountName(sources.userName);
        st.StoreDir = QDir(st.DataDir).filePath(u"store"_s);
        if (st.Driver == DatabaseDriver::Sqlite && !ini.contains(u"DatabaseName"_s))
            st.DatabaseName = QDir(st.DataDir).filePath(u"library.sqlite"_s);
        if (st.UploadBaseUrl.isEmpty())
            st.UploadBaseUrl = QUrl::fromLocalFile(withSlash(st.StoreDir)).toString();
    } else {
        if (st.AccountName.isEmpty())
            return Failure{u"配置文件中没有设置 AccountName（本机使用的帐号）。"_s};
        const QString http = u"http://"_s + st.ServerHost;
        if (st.UploadBaseUrl.isEmpty())
            st.UploadBaseUrl = http + u"/upload/"_s;
        if (st.SiteUrl.isEmpty())
            st.SiteUrl = http;
        if (st.UpdatePackageUrl.isEmpty())
            st.UpdatePackageUrl = http + u"/images/VossfelBOX.rar"_s;
    }
    return st;
}
