#pragma once
// A node of the folder tree. Its key and pictures are answered on demand instead
// of stored per item, which keeps loading thousands of folders cheap.

#include "library/FolderTree.h"

#include <QTreeWidgetItem>

class FolderTreeItem final : public QTreeWidgetItem
{
public:
    static constexpr int KeyRole = Qt::UserRole;

    // iad 0 is the account's root node ("boot").
    FolderTreeItem(qint64 iad, const QString &text) : m_iad(iad), m_text(text) {}

    qint64 iad() const { return m_iad; }
    QString key() const { return m_iad == 0 ? FolderTree::RootKey : FolderTree::keyOf(m_iad); }

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant &value) override;

private:
    qint64 m_iad;
    QString m_text;
};
