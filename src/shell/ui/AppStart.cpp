#include "shell/ui/AppStart.h"

#include "base/Clock.h"
#include "base/LibraryConnection.h"
#include "base/SettingsLoader.h"
#include "library/LibrarySchema.h"
#include "operations/FileStoreFactory.h"
#include "shell/startup/frmSplash.h"
#include "shell/ui/Formwl.h"
#include "shell/ui/QtPrompter.h"
#include "store/FileStore.h"

#include <QDir>
#include <QMessageBox>

using namespace Qt::StringLiterals;

AppStart::AppStart() = default;

AppStart::~AppStart()
{
    // The window goes before the connection it uses.
    m_main.reset();
}

bool AppStart::begin()
{
    auto loaded = SettingsLoader::load(SettingsSources::standard());
    if (!loaded) {
        QMessageBox::critical(nullptr, u"vossfelArduneTuvello"_s, loaded.message());
        return false;
    }
    m_settings = loaded.value();
    if (m_settings.embedded()) {
        if (!QDir().mkpath(m_settings.DataDir) || !QDir().mkpath(m_settings.StoreDir)) {
            QMessageBox::critical(nullptr, u"vossfelArduneTuvello"_s,
                                  u"无法创建数据文件夹 %1。"_s.arg(m_settings.DataDir));
            return false;
        }
    }
    const bool embedded = m_settings.embedded();
    const QString account = m_settings.AccountName;
    m_connection = std::make_unique<LibraryConnection>(
        m_settings, [embedded, account](QSqlDatabase &db, DatabaseDriver driver) -> Status {
            if (Status s = LibrarySchema::create(db, driver); !s)
                return s;
            return embedded ? LibrarySchema::ensureAccount(db, account) : Status();
        });
    m_prompter = std::make_unique<QtPrompter>();
    m_store = makeFileStore(m_settings);
    m_clock = std::make_unique<SystemClock>();
    // The splash deletes itself after its last step, which shows the main window.
    auto *splash = new frmSplash([this] { showMainWindow(); });
    Q_UNUSED(splash);
    return true;
}

void AppStart::showMainWindow()
{
    if (m_main)
        return;
    m_main = std::make_unique<Formwl>(m_settings, *m_connection, *m_prompter, *m_store, *m_clock);
    m_prompter->setParent(m_main.get());
    m_main->load();
    m_main->show();
}
