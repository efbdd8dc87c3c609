/*
 * Answers column 0's text, key and icon from the item's own members and leaves the other roles and
 * columns to QTreeWidgetItem.
 */
#include "shell/ui/FolderTreeItem.h"

#include "shell/ui/BuiltinPictures.h"

QVariant FolderTreeItem::data(int column, int role) const
{
    if (column == 0 && role == Qt::DecorationRole) {
        // Built at the first request and shared by all items, so a later style change does not
        // reach them.
        static const QIcon root = BuiltinPictures::rootIcon();
        static const QIcon folder = BuiltinPictures::folderIcon();
        return m_iad == 0 ? root : folder;
    }
    if (column == 0 && role == KeyRole)
        return key();
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
        return m_text;
    return QTreeWidgetItem::data(column, role);
}

void FolderTreeItem::setData(int column, int role, const QVariant &value)
{
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        m_text = value.toString();
        emitDataChanged();
        return;
    }
    QTreeWidgetItem::setData(column, role, value);
}
