#include "utilities/ui/UtilityWindows.h"

#include "base/Prompter.h"
#include "base/Settings.h"
#include "utilities/ui/Forgl.h"
#include "utilities/ui/Forxg.h"
#include "utilities/ui/FrmUpDate.h"
#include "utilities/ui/forlock.h"

#include <QDir>

#include <cstdlib>

using namespace Qt::StringLiterals;

UtilityWindows::UtilityWindows(const Settings &settings, LibraryConnection &connection,
                               Prompter &prompter, QWidget *owner)
    : m_owner(owner), m_settings(settings), m_connection(connection), m_prompter(prompter),
      m_programEnd([] { std::quick_exit(0); })
{
}

UtilityWindows::~UtilityWindows()
{
    // They use what this object holds, so they go first, before their owner.
    delete m_forgl.data();
    // A window never opened, or already deleted, has a null pointer here, and deleting null does
    // nothing.
    delete m_forlock.data();
    delete m_forxg.data();
    delete m_update.data();
}

Forgl *UtilityWindows::forglWindow() const { return m_forgl; }
forlock *UtilityWindows::forlockWindow() const { return m_forlock; }
Forxg *UtilityWindows::forxgWindow() const { return m_forxg; }
FrmUpDate *UtilityWindows::updateWindow() const { return m_update; }

void UtilityWindows::bringForward(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// Without a stored password this only opens the set-up; the folder lock has to be asked for again
// afterwards.
void UtilityWindows::OpenFolderLock()
{
    if (!m_store.isSet()) {
        showForgl();
        return;
    }
    const std::optional<QString> answer =
        m_prompter.input(u"请指定权限！"_s, m_settings.ApplicationTitle, QString(), true);
    // A cancelled prompt is checked like an empty entry.
    const QString typed = answer.value_or(QString());
    if (!m_store.verify(typed)) {
        m_prompter.message(u"权限不够，不能进行此项操作！"_s, m_settings.ApplicationTitle);
        return;
    }
    showForlock(typed);
}

void UtilityWindows::showForgl()
{
    if (!m_forgl)
        m_forgl = new Forgl(m_store, m_prompter, m_owner);
    bringForward(m_forgl);
}

void UtilityWindows::showForlock(const QString &lockPassword)
{
    if (!m_forlock) {
        m_forlock = new forlock(m_fs, m_prompter, lockPassword,
                                [this](const QString &password) { showForxg(password); }, m_owner);
    }
    bringForward(m_forlock);
}

void UtilityWindows::showForxg(const QString &lockPassword)
{
    if (!m_forxg) {
        m_forxg = new Forxg(m_connection, m_settings.AccountName, lockPassword, m_prompter, [this] {
            if (!m_endCheck || m_endCheck())
                m_programEnd();
        }, m_owner);
        m_forxg->show();
        if (m_framer)
            m_framer(m_forxg, 10);
    }
    bringForward(m_forxg);
}

void UtilityWindows::showUpdate()
{
    if (m_update) {
        bringForward(m_update);
        return;
    }
    UpdateDownload::Options options;
    options.url = m_settings.UpdatePackageUrl;
    options.target = QDir(m_settings.ProgramDir).filePath(u"VossfelBOX.rar"_s);
    m_update = new FrmUpDate(options, m_prompter, m_owner);
    m_update->show();
    m_update->load();
}
