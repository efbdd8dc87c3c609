#pragma once
// The account's folders in the order a tree can take them: every node after its
// parent, whatever order the database returned the rows in.

#include "base/Outcome.h"
#include "library/Records.h"

#include <QList>

class LibraryConnection;

struct FolderNode
{
    qint64 iad = 0;
    qint64 parentIad = 0; // 0: the root
    QString text;         // wjj

    QString key() const;       // "k_" + iad
    QString parentKey() const; // "boot" for a top-level folder
};

class FolderTree
{
public:
    static inline const QString RootKey = QStringLiteral("boot");
    static QString keyOf(qint64 iad) { return QStringLiteral("k_") + QString::number(iad); }
    // The iad in a node key, or 0 for the root and for keys of another form.
    static qint64 iadOf(const QString &key);

    // All folder rows of the account, in the order the database returns them.
    static Outcome<QList<FolderRecord>> read(LibraryConnection &connection, const QString &account);
    // Nodes reachable from the root, parents first, siblings in row order. Rows whose
    // parent row is missing (deleted, or never there) are left out with all below them.
    static QList<FolderNode> order(const QList<FolderRecord> &rows);
};
