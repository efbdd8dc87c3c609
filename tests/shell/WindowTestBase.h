#pragma once
// What the main window's tests share: a private home (the window writes a desktop launcher
// at load), the window over a test database with a local store and a scripted prompter, and
// ways to reach its tree and grid.

#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "base/Clock.h"
#include "shell/ui/Formwl.h"
#include "store/LocalFileStore.h"

#include <QObject>
#include <QSize>
#include <QTemporaryDir>

#include <memory>

class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

class WindowTestBase : public QObject
{
protected:
    // HOME and XDG_CONFIG_HOME in a folder of the test's own, with a desktop.
    bool usePrivateHome();
    // Opens the window over `db` with `settings` (made from it), resized if `size` is valid.
    bool openWindow(QSize size = {});
    void closeWindow();

    QTreeWidget *tree() const;
    QTableView *grid() const;
    QString status() const;
    QTreeWidgetItem *node(const QString &text) const;
    // A left click on the node, scrolled into sight first.
    void click(QTreeWidgetItem *item);

    QTemporaryDir m_home;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<LibraryConnection> conn;
    std::unique_ptr<Settings> settings;
    ScriptedPrompter prompter;
    SystemClock clock;
    std::unique_ptr<LocalFileStore> store;
    std::unique_ptr<Formwl> w;
};
