// The main window's read-only views: the folder tree, a folder's listing and the
// search of shared files.

#include "shell/ui/Formwl.h"

#include "base/LibraryConnection.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "library/FileListModel.h"
#include "library/FileListing.h"
#include "library/FolderTree.h"
#include "shell/ui/FolderTreeItem.h"
#include "viewer/Fo.h"
#include "viewer/KitWarmer.h"
#include "viewer/VideoWarmer.h"

#include <QHash>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

QHash<qint64, QTreeWidgetItem *> itemsByIad(QTreeWidget *tree)
{
    QHash<qint64, QTreeWidgetItem *> items;
    QList<QTreeWidgetItem *> pending;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        pending.append(tree->topLevelItem(i));
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeLast();
        items.insert(static_cast<FolderTreeItem *>(item)->iad(), item);
        for (int i = 0; i < item->childCount(); ++i)
            pending.append(item->child(i));
    }
    return items;
}

} // namespace

void Formwl::clearFolderTree()
{
    TV->clear();
}

void Formwl::LoadFolderTree()
{
    showGrid(false);
    QHash<qint64, QTreeWidgetItem *> items = itemsByIad(TV);
    QTreeWidgetItem *root = items.value(0);
    if (!root) {
        root = new FolderTreeItem(0, m_settings.AccountName);
        TV->addTopLevelItem(root);
        items.insert(0, root);
    }

    auto rows = FolderTree::read(m_connection, m_settings.AccountName);
    if (rows) {
        items.reserve(items.size() + rows.value().size());
        // Nodes already shown keep their place and state; new ones go last under their parent.
        QHash<QTreeWidgetItem *, QList<QTreeWidgetItem *>> added;
        for (const FolderNode &node : FolderTree::order(rows.value())) {
            if (items.contains(node.iad))
                continue;
            QTreeWidgetItem *parent = items.value(node.parentIad);
            if (!parent)
                continue;
            auto *item = new FolderTreeItem(node.iad, node.text);
            items.insert(node.iad, item);
            added[parent].append(item);
        }
        // Children are attached after the walk, in one call per parent: much
        // faster than one insert each for thousands of folders.
        for (auto it = added.begin(); it != added.end(); ++it)
            it.key()->addChildren(it.value());
    }
    root->setExpanded(true);
}

QString Formwl::nodePath(const QTreeWidgetItem *item) const
{
    QStringList texts;
    for (; item; item = item->parent())
        texts.prepend(item->text(0));
    return texts.join(u'\\');
}

void Formwl::onTreeRelease()
{
    if (busy())
        return; // the running operation reads the selection when it ends
    // The path and the listing both follow the node that is current after the
    // click, which need not be the one under the release (an expand arrow, blank space).
    if (QTreeWidgetItem *current = TV->currentItem())
        m_clickedNodePath = nodePath(current);
    listSelectedFolder();
}

void Formwl::listSelectedFolder()
{
    if (QTreeWidgetItem *selected = TV->currentItem())
        listFolder(selected->text(0));
}

void Formwl::listFolder(const QString &nodeText)
{
    m_currentText.clear();
    LV->clearSelection();
    showGrid(true);
    m_currentFolderName = nodeText;
    m_gridShowsFolder = true;
    m_searchKeyword.clear();
    if (!m_files->show(m_connection, FileListing::folder(m_settings.AccountName, m_currentFolderName)))
        return; // no database: the header is rewritten, the old rows and status stay
    // A long listing shows its first rows before its count is known; the status
    // waits for the count.
    statusPanel2->clear();
    disconnect(m_files, &FileListModel::counted, this, nullptr);
    connect(m_files, &FileListModel::counted, this, [this, node = nodeText](qint64 count) {
        statusPanel2->setText(u"当前系统打开的为'"_s + node + u"'目录其中有"_s + QString::number(count) +
                              u"个文件"_s);
    });
    m_files->countRows();
}

void Formwl::relistCurrentFolder(const QString &keepSelected)
{
    if (m_closing)
        return;
    if (m_gridShowsFolder) {
        // Folders are listed by name: while a node of that name is in the tree, the listing stands.
        if (TV->findItems(m_currentFolderName, Qt::MatchExactly | Qt::MatchRecursive).isEmpty()) {
            disconnect(m_files, &FileListModel::counted, this, nullptr); // a count still coming
            statusPanel2->clear();
            m_currentFolderName.clear();
            m_currentText.clear();
            m_gridShowsFolder = false;
            showGrid(false);
            return;
        }
        listFolder(m_currentFolderName);
    } else if (!m_searchKeyword.isEmpty()) {
        m_currentText.clear();
        LV->clearSelection();
        showGrid(true);
        if (!m_files->show(m_connection, FileListing::sharedSearch(m_searchKeyword)))
            return;
    } else {
        return; // nothing listed yet
    }
    if (!keepSelected.isEmpty())
        (void)selectRow(keepSelected);
}

bool Formwl::selectRow(const QString &name)
{
    for (int r = 0;; ++r) {
        while (r >= m_files->rowCount() && m_files->canFetchMore({}))
            m_files->fetchMore({});
        if (r >= m_files->rowCount())
            return false;
        if (m_files->row(r).name != name)
            continue;
        const QModelIndex index = m_files->index(r, 0);
        LV->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        LV->scrollTo(index);
        m_currentText = name;
        return true;
    }
}

void Formwl::SearchSharedFiles(SearchEntry entry)
{
    if (busy())
        return;
    const QString keyword = Text2->text();
    if (keyword.isEmpty()) {
        m_prompter.message(entry == SearchEntry::Button ? u"请输入关键字！"_s
                                                        : u"请输入要搜索的资料的关键字！"_s,
                           m_settings.ApplicationTitle, MessageButtons::Ok, MessageIcon::None);
        return;
    }
    showGrid(true);
    auto found = m_files->show(m_connection, FileListing::sharedSearch(keyword),
                               FileListModel::WhenEmpty::KeepRows);
    if (!found)
        return; // the header is rewritten, the rows stay
    if (found.value() > 0) {
        m_gridShowsFolder = false; // none found: the rows before stay
        m_searchKeyword = keyword;
    }
    if (found.value() == 0) {
        m_prompter.message(u"没有您需要的资料！"_s, m_settings.ApplicationTitle, MessageButtons::Ok,
                           MessageIcon::None);
        return;
    }
    m_currentText.clear();
}

void Formwl::watchShownNames(QList<QMetaObject::Connection> &links, NameWatcher watcher)
{
    for (const QMetaObject::Connection &link : std::as_const(links))
        disconnect(link);
    links.clear();
    if (!watcher)
        return;
    const auto notice = [this, watcher](int first, int last) {
        QStringList names;
        for (int r = qMax(first, 0); r <= last && r < m_files->rowCount(); ++r)
            names << m_files->row(r).name;
        watcher(names);
    };
    links << connect(m_files, &FileListModel::modelReset, this,
                     [this, notice] { notice(0, m_files->rowCount() - 1); });
    // the pages that come as the grid scrolls on
    links << connect(m_files, &FileListModel::rowsInserted, this,
                     [notice](const QModelIndex &, int first, int last) { notice(first, last); });
}

void Formwl::setKitWarmer(KitWarmer *warmer)
{
    watchShownNames(m_kitWarmerLinks, !warmer ? NameWatcher() :
        [warmer = QPointer<KitWarmer>(warmer)](const QStringList &names) {
            if (warmer)
                warmer->noticeNames(names);
        });
}

void Formwl::setVideoWarmer(VideoWarmer *warmer)
{
    watchShownNames(m_videoWarmerLinks, !warmer ? NameWatcher() :
        [warmer = QPointer<VideoWarmer>(warmer)](const QStringList &names) {
            if (warmer)
                warmer->noticeNames(names);
        });
}

void Formwl::onGridRowClicked(int row)
{
    if (busy())
        return;
    if (row >= 0 && row < m_files->rowCount())
        m_currentText = m_files->row(row).name;
}

void Formwl::onGridDoubleClick()
{
    if (busy())
        return;
    // The old viewer goes at once, with its components (and any full-screen window),
    // unless it keeps unsaved edits the teacher chose not to drop.
    if (m_viewer) {
        if (!m_viewer->close())
            return;
        delete m_viewer;
    }
    if (m_currentText.isEmpty())
        return;
    // its own window, owned by this one
    auto *viewer = new Fo(ViewerContext{&m_settings, &m_connection, &m_store, &m_prompter},
                          m_currentText, this);
    m_viewer = viewer;
    viewer->show();
}
