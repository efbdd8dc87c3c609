/*
 * Opens a real window over a test database and finds its widgets by object name. A derived test
 * calls usePrivateHome first, then fills db and settings, then calls openWindow. The lookups go
 * through w, so they work only between openWindow and closeWindow.
 */
#include "WindowTestBase.h"

#include <QDir>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

bool WindowTestBase::usePrivateHome()
{
    if (!m_home.isValid())
        return false;
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(u".config"_s).toUtf8());
    return QDir(m_home.path()).mkpath(u"Desktop"_s);
}

bool WindowTestBase::openWindow(QSize size)
{
    conn = db->connect();
    // The prompter outlives each window, so messages from an earlier test would otherwise be
    // counted in this one.
    prompter.clear();
    const QString storeFolder = QDir(settings->DataDir).filePath(u"store"_s);
    QDir().mkpath(storeFolder);
    store = std::make_unique<LocalFileStore>(storeFolder);
    w = std::make_unique<Formwl>(*settings, *conn, prompter, *store, clock);
    w->load();
    if (size.isValid())
        w->resize(size);
    w->show();
    return QTest::qWaitForWindowExposed(w.get());
}

void WindowTestBase::closeWindow()
{
    // Reverse order of creation: the window was built on *conn, and conn came from db.
    w.reset();
    conn.reset();
    db.reset();
}

QTreeWidget *WindowTestBase::tree() const
{
    return w->findChild<QTreeWidget *>(u"TV"_s);
}

QTableView *WindowTestBase::grid() const
{
    return w->findChild<QTableView *>(u"LV"_s);
}

QString WindowTestBase::status() const
{
    return w->findChild<QLabel *>(u"StatusPanel2"_s)->text();
}

QTreeWidgetItem *WindowTestBase::node(const QString &text) const
{
    const auto found = tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void WindowTestBase::click(QTreeWidgetItem *item)
{
    QVERIFY(item);
    tree()->scrollToItem(item);
    // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the
    // tree.
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(item).center());
}
