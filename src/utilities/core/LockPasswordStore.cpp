#include "utilities/core/LockPasswordStore.h"

#include "utilities/core/SettingsIniText.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

const QString PasswordKey = u"_System/_ ps"_s;
const QString ShowSelectKey = u"_System/_ShowSelect"_s;

} // namespace

LockPasswordStore::LockPasswordStore(int iterations) : m_iterations(iterations) {}

QString LockPasswordStore::applicationName()
{
    return u"vossfel bxs 0.0.1"_s;
}

QString LockPasswordStore::fileName()
{
    // Opening finds the file and reads its text; only reading a value would deserialize it.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, applicationName()).fileName();
}

QString LockPasswordStore::storedValue() const
{
    const Outcome<SettingsIniText> ini = SettingsIniText::read(fileName());
    return ini ? ini->text(PasswordKey).value_or(QString()) : QString();
}

LockPasswordStore::Stored LockPasswordStore::kindOf(const QString &value)
{
    if (value.isEmpty())
        return Stored::Nothing;
    if (PasswordHash::isHash(value))
        return Stored::Hash;
    // Our form with figures we never write (a count that would freeze the window at
    // every check, a salt of any length) is a value that is not ours.
    if (PasswordHash::namesScheme(value))
        return Stored::Nothing;
    return Stored::Clear;
}

bool LockPasswordStore::isSet() const
{
    return kindOf(storedValue()) != Stored::Nothing;
}

Status LockPasswordStore::write(const QString &hash, bool setUp)
{
    const QString path = fileName();
    Outcome<SettingsIniText> ini = SettingsIniText::read(path);
    if (!ini)
        return Failure{u"无法保存设置。"_s};
    SettingsIniText &settings = ini.value();
    if (setUp)
        settings.setText(ShowSelectKey, u"False"_s);
    settings.setText(PasswordKey, hash);
    if (Status written = settings.write(path); !written)
        return Failure{u"无法保存设置。"_s};
    return {};
}

Status LockPasswordStore::setUp(const QString &password)
{
    return write(PasswordHash::make(password, m_iterations), true);
}

bool LockPasswordStore::verify(const QString &typed)
{
    const QString stored = storedValue();
    switch (kindOf(stored)) {
    case Stored::Nothing:
        return false;
    case Stored::Hash:
        return PasswordHash::verify(typed, stored);
    case Stored::Clear:
        break;
    }
    // Written in clear by an older build: compared once more, then hashed.
    if (typed != stored)
        return false;
    (void)write(PasswordHash::make(typed, m_iterations), false);
    return true;
}
