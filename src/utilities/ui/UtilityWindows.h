#pragma once
// The utility windows, each existing once: the lock password set-up Forgl, the
// folder lock forlock, the account password window Forxg and the update window
// FrmUpDate. Showing an open one brings it forward.

#include "utilities/core/LockPasswordStore.h"
#include "utilities/core/PosixFolderFileSystem.h"

#include <QObject>
#include <QPointer>

#include <functional>

class Forgl;
class forlock;
class Forxg;
class FrmUpDate;
class LibraryConnection;
class Prompter;
class QWidget;
struct Settings;

class UtilityWindows : public QObject
{
    Q_OBJECT
public:
    // Gives Forxg its rounded, shaded frame (the shell's window framing).
    using Framer = std::function<void(QWidget *window, int radius)>;
    // Ends the process at once, after a changed account password.
    using ProgramEnd = std::function<void()>;
    // Asked before that end; false keeps the program running (work the teacher keeps).
    using EndCheck = std::function<bool()>;

    // The windows are the owner's (when given): they stay above it and go with it.
    UtilityWindows(const Settings &settings, LibraryConnection &connection, Prompter &prompter,
                   QWidget *owner = nullptr);
    ~UtilityWindows() override;

    // Toolbar button 7: set-up while no lock password is stored, else the
    // password, then the folder lock.
    void OpenFolderLock();
    // Menu item "升级".
    void showUpdate();

    void showForgl();
    void showForlock(const QString &lockPassword);
    void showForxg(const QString &lockPassword);

    void setFramer(Framer framer) { m_framer = std::move(framer); }
    void setProgramEnd(ProgramEnd end) { m_programEnd = std::move(end); }
    void setEndCheck(EndCheck check) { m_endCheck = std::move(check); }

    Forgl *forglWindow() const;
    forlock *forlockWindow() const;
    Forxg *forxgWindow() const;
    FrmUpDate *updateWindow() const;

private:
    static void bringForward(QWidget *window);

    QWidget *m_owner;
    const Settings &m_settings;
    LibraryConnection &m_connection;
    Prompter &m_prompter;
    LockPasswordStore m_store;
    PosixFolderFileSystem m_fs;
    Framer m_framer;
    ProgramEnd m_programEnd;
    EndCheck m_endCheck;
    QPointer<Forgl> m_forgl;
    QPointer<forlock> m_forlock;
    QPointer<Forxg> m_forxg;
    QPointer<FrmUpDate> m_update;
};
