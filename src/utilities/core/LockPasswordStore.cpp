#include "utilities/core/LockPasswordStore.h"

#include "utilities/core/PasswordHash.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

const QString Section = u"_System"_s;
const QString PasswordKey = u"_ ps"_s;
const QString ShowSelectKey = u"_ShowSelect"_s;

QSettings settings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, LockPasswordStore::applicationName());
}

QString key(const QString &name)
{
    return Section + u'/' + name;
}

} // namespace

QString LockPasswordStore::applicationName()
{
    return u"vossfel bxs 0.0.1"_s;
}

QString LockPasswordStore::storedValue() const
{
    return settings().value(key(PasswordKey), QString()).toString();
}

bool LockPasswordStore::isSet() const
{
    return !storedValue().isEmpty();
}

void LockPasswordStore::write(const QString &name, const QString &value, Status &status)
{
    QSettings s = settings();
    s.setValue(key(name), value);
    s.sync();
    if (s.status() != QSettings::NoError && status)
        status = Failure{u"无法保存设置。"_s, int(s.status())};
}

Status LockPasswordStore::setUp(const QString &password)
{
    Status status;
    write(ShowSelectKey, u"False"_s, status);
    write(PasswordKey, PasswordHash::make(password), status);
    return status;
}

bool LockPasswordStore::verify(const QString &typed)
{
    const QString stored = storedValue();
    if (stored.isEmpty())
        return false;
    if (PasswordHash::isHash(stored))
        return PasswordHash::verify(typed, stored);
    // Written in clear by an older build: compared once more, then hashed.
    if (typed != stored)
        return false;
    Status ignored;
    write(PasswordKey, PasswordHash::make(typed), ignored);
    return true;
}
