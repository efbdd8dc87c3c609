// The main window's commands: which control starts which operation.

#include "shell/ui/Formwl.h"

#include "operations/LibraryOperations.h"
#include "shell/framing/FrameWindow.h"
#include "shell/ui/OwnedWindows.h"
#include "utilities/ui/UtilityWindows.h"

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QUrl>

using namespace Qt::StringLiterals;

// An empty address, or a bare "mailto:" left when no mail address follows the scheme, names no
// target, so neither reaches m_openUrl.
void Formwl::openUrl(const QString &address)
{
    if (!address.isEmpty() && address != u"mailto:")
        m_openUrl(QUrl(address));
}

// Takes a member pointer, so menu actions, push buttons and the toolbar all pass through the same
// busy() test. A command started while busy() holds is dropped, not queued.
void Formwl::operation(void (LibraryOperations::*command)())
{
    if (busy())
        return;
    // The flag stays up for the whole call: a command may show dialogs or wait in an event loop,
    // and clicks delivered meanwhile must find it set. dropFiles raises the same flag around its
    // own store.
    m_operationRunning = true;
    (m_operations.get()->*command)();
    m_operationRunning = false;
}

// Needs the actions and buttons in place: the actions are looked up by object name among this
// window's descendants, so a renamed action must be renamed here too.
void Formwl::wireOperations()
{
    using Ops = LibraryOperations;
    // Two names may share one command: a2 and tq both download, a3 and sc both delete a file.
    const std::pair<const char16_t *, void (Ops::*)()> actions[] = {
        {u"a1", &Ops::StoreFile},   {u"a2", &Ops::DownloadFile},    {u"a3", &Ops::DeleteFile},
        {u"dkd", &Ops::CreateFolder}, {u"xkd", &Ops::CreateSubfolder}, {u"tq", &Ops::DownloadFile},
        {u"xg", &Ops::RenameFile},  {u"sc", &Ops::DeleteFile}};
    for (const auto &[name, command] : actions) {
        QAction *a = findChild<QAction *>(QString::fromUtf16(name));
        // The command is copied into the lambda, since the loop's binding is gone by the time the
        // action fires.
        connect(a, &QAction::triggered, this, [this, command = command] { operation(command); });
    }
    const std::pair<QPushButton *, void (Ops::*)()> buttons[] = {
        {Command1, &Ops::DeleteFolder}, {Command3, &Ops::CreateFolder}, {Command4, &Ops::CreateSubfolder}};
    for (const auto &[button, command] : buttons)
        connect(button, &QPushButton::clicked, this, [this, command = command] { operation(command); });

    // the viewer and these windows are this window's own: they stay above it
    new OwnedWindows(this);
    m_utilities = std::make_unique<UtilityWindows>(m_settings, m_connection, m_prompter, this);
    // A changed password ends the program: the viewer asks about unsaved edits first,
    // as its own closing does, and Cancel keeps the program running.
    m_utilities->setEndCheck([this] { return !m_viewer || m_viewer->close(); });
    m_utilities->setFramer([](QWidget *window, int radius) {
        FrameWindow(window, window->palette().color(QPalette::Window), window->width() + 1,
                    window->height() + 1, radius);
    });
    connect(findChild<QAction *>(u"sj"_s), &QAction::triggered, this, [this] { m_utilities->showUpdate(); });
}

void Formwl::toolbarClicked(int index)
{
    // Events handled here can change the window's state, so busy() is tested after this call, in
    // each branch's own path.
    QCoreApplication::processEvents(); // the click yields once before its command
    switch (index) {
    case 2:
        operation(&LibraryOperations::StoreFile);
        break;
    case 3:
        operation(&LibraryOperations::DownloadFile);
        break;
    case 4:
        SearchSharedFiles(SearchEntry::Toolbar);
        break;
    case 5:
        operation(&LibraryOperations::ShareWithAll);
        break;
    case 6:
        operation(&LibraryOperations::ShareWithPerson);
        break;
    case 7:
        // This one does not go through operation(), so it tests busy() itself; the search in case
        // 4 does so inside SearchSharedFiles.
        if (!busy())
            m_utilities->OpenFolderLock();
        break;
    case 8:
        operation(&LibraryOperations::DeleteFile);
        break;
    default:
        break; // 1 is the separator
    }
}
