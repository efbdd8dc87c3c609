/*
 * Starts the program in two stages and owns the objects the main window works with. begin() loads
 * the settings, prepares the folders and builds the connection, prompter, store and clock; it
 * shows a message and returns false if the settings or folders fail. The splash later calls
 * showMainWindow(), which builds the window from those objects, so begin() must have succeeded
 * first.
 */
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
#include "viewer/KitWarmer.h"
#include "viewer/VideoWarmer.h"
#include "viewer/document/OfficeKit.h"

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
        // The reason quotes the settings file's values: shown as plain text.
        QtPrompter().message(loaded.message(), u"vossfelArduneTuvello"_s, MessageButtons::Ok,
                             MessageIcon::Critical);
        return false;
    }
    m_settings = loaded.value();
    if (Status folders = SettingsLoader::prepareFolders(m_settings); !folders) {
        QtPrompter().message(folders.message(), u"vossfelArduneTuvello"_s, MessageButtons::Ok,
                             MessageIcon::Critical);
        return false;
    }
    // Copied into the callback by value, so it stays valid even if the connection runs it after
    // begin() has returned.
    const bool embedded = m_settings.embedded();
    const QString account = m_settings.AccountName;
    m_connection = std::make_unique<LibraryConnection>(
        m_settings, [embedded, account](QSqlDatabase &db, DatabaseDriver driver) -> Status {
            // The schema comes first, and its failure ends the set-up before the account is
            // touched. Only an embedded database has the account ensured; otherwise the default
            // Status reports success.
            if (Status s = LibrarySchema::create(db, driver); !s)
                return s;
            return embedded ? LibrarySchema::ensureAccount(db, account) : Status();
        });
    m_prompter = std::make_unique<QtPrompter>();
    m_store = makeFileStore(m_settings);
    m_clock = std::make_unique<SystemClock>();
    // The splash deletes itself after its last step, which shows the main window.
    auto *splash = new frmSplash([this] { showMainWindow(); });
    // The splash's callback holds this object's pointer, so the AppStart must still exist when the
    // last step runs.
    Q_UNUSED(splash);
    return true;
}

void AppStart::showMainWindow()
{
    // A repeated call keeps the window and warmers already made.
    if (m_main)
        return;
    m_main = std::make_unique<Formwl>(m_settings, *m_connection, *m_prompter, *m_store, *m_clock);
    m_prompter->setParent(m_main.get());
    m_kitWarmer = std::make_unique<KitWarmer>(OfficeKit::shared());
    m_main->setKitWarmer(m_kitWarmer.get());
    m_videoWarmer = std::make_unique<VideoWarmer>();
    m_main->setVideoWarmer(m_videoWarmer.get());
    // Both warmers are set by now, so loading can already rely on them.
    m_main->load();
    m_main->show();
}
