#pragma once
// A temporary file beside a target that takes the target's place only when committed.
// Dropped without a commit it is removed, and the target stays exactly as it was.

#include <QFile>
#include <QString>

class PartFile
{
public:
    explicit PartFile(const QString &targetPath);
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    // Creates the temporary for writing; false when the target's folder is not writable.
    bool open();
    QFile &file() { return m_file; }
    // Closes the temporary and moves it over the target in one step.
    bool commit();

    // A fresh ".vat-part-" name with 128 random bits: short whatever the target's name
    // (which may already be as long as a name can be) and never one a user would pick.
    static QString partName();
    static bool isPartName(const QString &name);

private:
    QString m_target;
    QFile m_file;
    bool m_created = false;
    bool m_committed = false;
};
