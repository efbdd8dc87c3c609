#include "IsolatedSettings.h"

#include <QFile>
#include <QSettings>

using namespace Qt::StringLiterals;

IsolatedSettings::IsolatedSettings()
{
    m_hadPrevious = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
}

IsolatedSettings::~IsolatedSettings()
{
    if (m_hadPrevious)
        qputenv("XDG_CONFIG_HOME", m_previous);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

bool IsolatedSettings::ok() const
{
    // QSettings fixes its folder on first use: this must be before any other QSettings
    const QSettings probe(QSettings::UserScope, u"Reelkit"_s, u"Reelkit"_s);
    return m_dir.isValid() && probe.fileName().startsWith(m_dir.path());
}
