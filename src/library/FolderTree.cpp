/*
 * Loads an account's folder rows and arranges them for a tree widget, and converts between folder
 * ids and node keys. read returns flat rows in no set order; order then indexes them by parent and
 * walks down from parent 0.
 */
#include "library/FolderTree.h"

#include "base/LibraryConnection.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

QString FolderNode::key() const
{
    return FolderTree::keyOf(iad);
}

QString FolderNode::parentKey() const
{
    return parentIad == 0 ? FolderTree::RootKey : FolderTree::keyOf(parentIad);
}

qint64 FolderTree::iadOf(const QString &key)
{
    if (!key.startsWith(u"k_"))
        return 0;
    bool ok = false;
    // "k_12" gives 12, while "k_" and "k_x" fail to parse and give 0, as the root does.
    const qint64 iad = QStringView(key).mid(2).toLongLong(&ok);
    return ok ? iad : 0;
}

Outcome<QList<FolderRecord>> FolderTree::read(LibraryConnection &connection, const QString &account)
{
    if (Status open = connection.ConnectLibrary(); !open)
        return open.failure();
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    q.prepare(u"SELECT iad, ind, wjj FROM fwjj WHERE us = ?"_s);
    q.addBindValue(account);
    if (!q.exec()) {
        connection.noteFailure(q.lastError());
        return Failure{u"读取目录失败。"_s, 4};
    }
    QList<FolderRecord> rows;
    while (q.next())
        rows.append(FolderRecord{q.value(0).toLongLong(), q.value(1).toLongLong(),
                                 q.value(2).toString(), account});
    return rows;
}

QList<FolderNode> FolderTree::order(const QList<FolderRecord> &rows)
{
    // Indexing by parent first lets a child row come before its parent: rows (iad 3, ind 1), (1,
    // 0), (2, 0) come out as 1, 3, 2.
    QHash<qint64, QList<qsizetype>> children; // parent iad -> row indexes, in row order
    children.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        children[rows[i].ind].append(i);

    QList<FolderNode> nodes;
    nodes.reserve(rows.size());
    QSet<qint64> placed;
    placed.reserve(rows.size());
    // Depth first from the root, with an explicit stack: deep trees must not
    // exhaust the call stack, and a cycle in bad data must not loop.
    struct Frame { qint64 parent; qsizetype next; };
    QList<Frame> stack{{0, 0}};
    while (!stack.isEmpty()) {
        Frame &top = stack.last();
        const auto it = children.constFind(top.parent);
        // No children, or all of them visited: drop this frame and resume its parent's at the
        // saved position.
        if (it == children.cend() || top.next >= it->size()) {
            stack.removeLast();
            continue;
        }
        // The position must advance before the push below, since appending to the stack may move
        // its frames and leave top dangling.
        const FolderRecord &row = rows[(*it)[top.next++]];
        // An iad of 0 would stand for the root again, and a repeated iad could lead back into its
        // own subtree, so both are skipped.
        if (row.iad == 0 || placed.contains(row.iad))
            continue;
        placed.insert(row.iad);
        nodes.append(FolderNode{row.iad, row.ind, row.wjj});
        stack.append(Frame{row.iad, 0});
    }
    return nodes;
}
