// Fuzz target: the lock password's stored value, through its parser and its store. Rules:
// the parser takes a hash only in our form with a count of at most MaxIterations (checked
// against a rule written apart from it), so no check of the password can hold the window;
// the store reads any settings file without deserializing a value (this target runs under
// an allocation cap: a value believed and rebuilt is a finding), and what it takes for a
// password is a plain text of ours; a settings file comes back byte for byte from its
// reading; a text QSettings wrote reads the same through the store, and one the store wrote
// reads the same through QSettings; a password set up over whatever was there is then the
// password.

#include "FuzzInput.h"
#include "utilities/core/LockPasswordStore.h"
#include "utilities/core/PasswordHash.h"
#include "utilities/core/SettingsIniText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <array>

using namespace Qt::StringLiterals;

namespace {

const QString Salt = QString::fromLatin1(QByteArray(16, 's').toBase64());
const QString Hash = QString::fromLatin1(QByteArray(32, 'h').toBase64());
const QString Serialized = u"@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xff)"_s;

// Pieces of stored values and of the lines of a settings file.
const std::array<QString, 36> Pieces = {
    u"pbkdf2-sha256"_s, u"$"_s, u"1"_s, u"200000"_s, u"800000"_s, u"800001"_s, u"10000000"_s,
    u"0"_s, u"+"_s, u" "_s, Salt, Hash, QString::fromLatin1(QByteArray(65, 's').toBase64()),
    u"="_s, u"AAAA"_s, u"99999999999999999999"_s, u"lock77"_s, u"密码"_s,
    u"\n"_s, u"\r\n"_s, u"[_System]"_s, u"[General]"_s, u"[Other]"_s, u"_%20ps="_s, u"_ ps="_s,
    u"_System\\_%20ps="_s, Serialized, u"\\x40"_s, u"@@"_s, u"@ByteArray("_s, u"@String("_s,
    u")"_s, u"\""_s, u","_s, u";"_s, u"\\"_s};

QString fromPieces(FuzzInput &in, int most)
{
    QString out;
    const int count = in.byte() % most;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t pick = in.byte();
        out += pick >= 240 ? in.utf16(4) : Pieces[pick % Pieces.size()];
    }
    return out;
}

// Our form, read apart from the parser: digits as we write them, a count in range, a
// salt of 1 to 64 bytes and a hash of 32, both in strict base64.
bool oursByRule(const QString &text)
{
    const QStringList parts = text.split(u'$');
    if (parts.size() != 4 || parts[0] != u"pbkdf2-sha256")
        return false;
    const QString &count = parts[1];
    if (count.isEmpty() || count.size() > 7 || count.startsWith(u'0'))
        return false;
    for (const QChar c : count)
        if (c < u'0' || c > u'9')
            return false;
    if (count.toInt() > PasswordHash::MaxIterations)
        return false;
    const auto decoded = [](const QString &part, qsizetype most) -> qsizetype {
        for (const QChar c : part)
            if (c.unicode() > 127)
                return -1;
        const auto bytes = QByteArray::fromBase64Encoding(part.toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
        return bytes && bytes.decoded.size() <= most ? bytes.decoded.size() : -1;
    };
    const qsizetype salt = decoded(parts[2], 64);
    return salt >= 1 && decoded(parts[3], 32) == 32;
}

void parser(FuzzInput &in)
{
    const QString text = fromPieces(in, 12);
    FUZZ_CHECK(PasswordHash::isHash(text) == oursByRule(text));
    if (PasswordHash::isHash(text))
        FUZZ_CHECK(PasswordHash::namesScheme(text));
    const QString password = in.utf16(8);
    const QString made = PasswordHash::make(password, 1 + in.byte() % 4);
    FUZZ_CHECK(PasswordHash::isHash(made));
    FUZZ_CHECK(PasswordHash::verify(password, made));
    FUZZ_CHECK(!PasswordHash::verify(password + u'x', made));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

void store(FuzzInput &in)
{
    const QByteArray text = fromPieces(in, 24).toUtf8();
    FUZZ_CHECK(SettingsIniText::parse(text).toBytes() == text);
    writeFile(LockPasswordStore::fileName(), text);

    LockPasswordStore store(1);
    const QString stored = store.storedValue();
    if (store.isSet()) {
        FUZZ_CHECK(!stored.isEmpty());
        FUZZ_CHECK(oursByRule(stored) || !stored.startsWith(u"pbkdf2-sha256$"));
        if (!oursByRule(stored)) {
            // an older build's password in clear: taken once, then hashed
            FUZZ_CHECK(store.verify(stored));
            FUZZ_CHECK(PasswordHash::isHash(store.storedValue()));
            FUZZ_CHECK(store.verify(stored));
        } else if (stored.section(u'$', 1, 1).toInt() <= 1000) {
            FUZZ_CHECK(!store.verify(stored));
        }
    } else {
        FUZZ_CHECK(!store.verify(stored));
        FUZZ_CHECK(!store.verify(u"lock77"_s));
    }

    const QString password = in.utf16(8);
    FUZZ_CHECK(store.setUp(password).ok());
    FUZZ_CHECK(store.isSet());
    FUZZ_CHECK(store.verify(password));
}

// A file QSettings wrote reads through the store as through QSettings, and a text the store
// wrote reads through QSettings as it was set. (In this process QSettings would answer a
// file it wrote from its cache, so it reads a copy.)
void withQSettings(FuzzInput &in, const QString &folder)
{
    static int files = 0;
    const QString value = in.byte() % 2 ? in.utf16(12) : fromPieces(in, 6);
    const QString key = u"_System/_ ps"_s;
    const QString byQt = folder + u"/qt-%1.conf"_s.arg(++files);
    {
        QSettings qt(byQt, QSettings::IniFormat);
        qt.setValue(key, value);
    }
    const QString copy = byQt + u".copy"_s;
    FUZZ_CHECK(QFile::copy(byQt, copy));
    QFile written(byQt);
    FUZZ_CHECK(written.open(QIODevice::ReadOnly));
    FUZZ_CHECK(SettingsIniText::parse(written.readAll()).text(key) ==
               QSettings(copy, QSettings::IniFormat).value(key).toString());
    QFile::remove(byQt);
    QFile::remove(copy);

    const QString byUs = folder + u"/us-%1.conf"_s.arg(++files);
    SettingsIniText ini = SettingsIniText::parse(in.byte() % 2 ? QByteArray() : "[Other]\nx=1\n");
    ini.setText(key, value);
    FUZZ_CHECK(ini.text(key) == value);
    FUZZ_CHECK(ini.write(byUs).ok());
    FUZZ_CHECK(QSettings(byUs, QSettings::IniFormat).value(key).toString() == value);
    QFile::remove(byUs);
}

QString settingsFolder()
{
    static int argc = 1;
    static char name[] = "utilities_fuzz_lockpassword";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // Settings are written through fsync: in memory that costs little, so more inputs run.
    static QTemporaryDir folder(QFileInfo(u"/dev/shm"_s).isWritable()
                                    ? u"/dev/shm/vat-fuzz-XXXXXX"_s
                                    : QDir::tempPath() + u"/vat-fuzz-XXXXXX"_s);
    FUZZ_CHECK(folder.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    return folder.path();
}

// The values that broke the door before, tried once every run.
void knownFindings()
{
    // A count that made each check take 25 s here: not ours, so nothing is asked.
    writeFile(LockPasswordStore::fileName(),
              (u"[_System]\n_%20ps=pbkdf2-sha256$10000000$"_s + Salt + u'$' + Hash + u'\n').toUtf8());
    FUZZ_CHECK(!LockPasswordStore(1).isSet());
    // A serialized value claiming 4 GB: never rebuilt, and a new password goes over it.
    writeFile(LockPasswordStore::fileName(), (u"[_System]\n_%20ps="_s + Serialized + u'\n').toUtf8());
    LockPasswordStore store(1);
    FUZZ_CHECK(!store.isSet());
    FUZZ_CHECK(store.setUp(u"newpass1"_s).ok());
    FUZZ_CHECK(store.verify(u"newpass1"_s));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString folder = settingsFolder();
    static const bool known = (knownFindings(), true);
    Q_UNUSED(known);
    FuzzInput in(data, size);
    switch (in.byte() % 3) {
    case 0:
        parser(in);
        break;
    case 1:
        store(in);
        break;
    default:
        withQSettings(in, folder);
        break;
    }
    return 0;
}
