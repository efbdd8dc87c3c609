#pragma once
// Points the user's settings (where components are registered) at a private folder for the
// life of the object. Make it before anything reads QSettings.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class IsolatedSettings
{
public:
    IsolatedSettings();
    ~IsolatedSettings();
    IsolatedSettings(const IsolatedSettings &) = delete;
    IsolatedSettings &operator=(const IsolatedSettings &) = delete;

    bool ok() const;
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};
