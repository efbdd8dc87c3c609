#pragma once
// A claim on stored names among the program's copies (two teachers, or one teacher's two
// windows): the store's rename replaces what is there, so the copy that stores, renames,
// deletes or saves back a name holds it in the library database while it acts, and a
// second copy that asks for the same name is told it is taken. A claim lives in a small
// table of its own with a unique key on the name; it is given up when this object goes,
// and one whose copy died expires after Lifetime seconds, judged by the database's clock.

#include "base/Outcome.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

class LibraryConnection;

class NameClaim
{
public:
    static constexpr int Lifetime = 120;

    explicit NameClaim(LibraryConnection &connection);
    ~NameClaim();
    NameClaim(const NameClaim &) = delete;
    NameClaim &operator=(const NameClaim &) = delete;

    // Claims the names together; the result holds those this claim now holds (the others
    // are held by another copy). Fails only when the database cannot tell. On a school's
    // server that has no claims table and refuses to make one, every name is held at once,
    // as by the program's copies from before claims (said once in the log).
    Outcome<QSet<QString>> take(const QStringList &names);
    // Claims every name or none: true when all are held.
    Outcome<bool> takeAll(const QStringList &names);
    bool holds(const QString &name) const { return m_held.contains(name); }
    // Gives up every name held. Also done on destruction.
    void release();

    // The table and the database's clock, for a test that plants a claim of another copy.
    static inline const QString Table = QStringLiteral("name_claims");
    static QString clockSql(LibraryConnection &connection);

private:
    Status ensureTable();
    void refresh();
    // Gives up the claims whose release failed earlier (the database was gone then), so a
    // teacher's next try of the same name is not refused by this program's own claim.
    static void releaseLeftovers(LibraryConnection &connection);

    LibraryConnection &m_connection;
    QString m_owner;
    QSet<QString> m_held;
    bool m_unclaimed = false; // held without a row: the server has no claims table
    QTimer m_refresh;
};
