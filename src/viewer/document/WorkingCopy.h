#pragma once
// The local copy of a document that the kit opens and edits: a file under the
// document's own name in a private temporary folder of the user's, removed with the
// object. Saves for the store go to a folder of their own beside it, so the copy the
// kit holds is never half-written.

#include <QString>
#include <QTemporaryDir>

class WorkingCopy
{
public:
    // The name the copy takes from the address: its last segment, or "document"
    // when that is no plain name.
    explicit WorkingCopy(const QString &addressName);

    bool isValid() const { return m_dir.isValid(); }
    QString name() const { return m_name; }
    QString path() const;
    // A fresh path for one save, under the document's name.
    QString savePath();
    // Leaves the folder behind when the object goes (another program has the file).
    void keep() { m_dir.setAutoRemove(false); }

private:
    QTemporaryDir m_dir;
    QString m_name;
    int m_saves = 0;
};
