#pragma once
// The writes and look-ups of the operations on lbname. Rows are addressed by their
// own id, so of two rows with the same name only the one meant is touched.

#include "base/Outcome.h"
#include "library/Records.h"

#include <QDate>
#include <QString>

#include <optional>

class LibraryConnection;

struct OwnFile
{
    qint64 id = 0;
    FileRecord record;
    // A copy of another account's record ("分享"): the stored file is not the account's.
    bool given() const;
};

class FileTable
{
public:
    explicit FileTable(LibraryConnection &connection) : m_connection(connection) {}

    // Adds the record only while the account's folder `folderIad` is there, in one
    // statement: 1, or 0 when the folder was deleted meanwhile.
    Outcome<int> insert(const FileRecord &record, qint64 folderIad);
    // The account's first row of that name, if any: the earliest it stored itself,
    // else the earliest given to it by a share.
    Outcome<std::optional<OwnFile>> firstOwn(const QString &account, const QString &name);
    // Whether the account keeps a file of that name as its own: a row of its own that
    // is not a copy another account shared with it ("分享").
    Outcome<bool> ownsOriginal(const QString &account, const QString &name);
    // Each acts on the row only while it still holds `name`, the name the operation acted
    // on: the number of rows changed, 0 when the row was changed or deleted meanwhile.
    Outcome<int> removeRow(qint64 id, const QString &name);
    Outcome<int> renameRow(qint64 id, const QString &name, const QString &newName);
    // A row for the receiver marked "分享", copying name, size and note from the row as it is.
    Outcome<int> insertPersonShare(const QString &receiver, qint64 id, const QString &name,
                                   QDate today);
    // Marks the row "共享" in place and dates it today; 0 also when it is shared already.
    Outcome<int> markShared(qint64 id, const QString &name, QDate today);

private:
    LibraryConnection &m_connection;
};
