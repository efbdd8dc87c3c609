// Files dragged from the desktop: onto a folder of the tree, or onto the grid while it
// lists a folder, they are stored there by the batch store, after its folder checks.

#include "shell/ui/Formwl.h"

#include "base/Settings.h"
#include "operations/LibraryOperations.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTableView>
#include <QTreeWidget>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
QStringList localPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}
} // namespace

bool Formwl::dragEvent(QWidget *viewport, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // While an operation runs, nothing may start another: the drop is not taken.
        if (busy() || localPaths(drag->mimeData()).isEmpty()) {
            drag->ignore();
            return true;
        }
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = localPaths(drop->mimeData());
        if (busy() || paths.isEmpty()) {
            drop->ignore();
            return true;
        }
        // The desktop's drag ends before the store asks anything.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        const QPoint at = drop->position().toPoint();
        QMetaObject::invokeMethod(
            this, [this, viewport = QPointer<QWidget>(viewport), at, paths] {
                if (viewport)
                    dropFiles(viewport, at, paths);
            },
            Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

void Formwl::dropFiles(QWidget *viewport, const QPoint &at, const QStringList &paths)
{
    if (busy())
        return;
    if (viewport == TV->viewport()) {
        // A drop on a folder works as a click on it first: the folder is selected and
        // listed, and the files go there.
        QTreeWidgetItem *item = TV->itemAt(at);
        if (!item) {
            m_prompter.message(u"请将文件存储到子目录下！"_s, m_settings.ApplicationTitle);
            return;
        }
        TV->setCurrentItem(item);
        m_clickedNodePath = nodePath(item);
        listSelectedFolder();
    } else if (!m_gridShowsFolder) {
        // A search's result or the welcome picture is no folder to store into.
        m_prompter.message(u"请将文件存储到子目录下！"_s, m_settings.ApplicationTitle);
        return;
    }
    // The store lists the folder again when it stored something.
    m_operationRunning = true;
    (void)m_operations->StoreDroppedFiles(paths);
    m_operationRunning = false;
}
