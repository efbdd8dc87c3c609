#pragma once
// What a batch store tells at its end: how many files were stored, and every file that
// was not, grouped under its reason so that a long batch still fits one message.

#include <QList>
#include <QString>
#include <QStringList>

class BatchSummary
{
public:
    void stored() { ++m_stored; }
    void notStored(const QString &name, const QString &reason);

    int storedCount() const { return m_stored; }
    int notStoredCount() const { return m_notStored; }
    bool allStored() const { return m_notStored == 0; }

    // The whole message; elapsedSeconds as the single store says them.
    QString text(int elapsedSeconds) const;

    // Names shown under one reason before the rest are only counted.
    static constexpr int NamesPerReason = 20;

private:
    struct Group
    {
        QString reason;
        QStringList names;
    };
    QList<Group> m_groups; // in the order the reasons first came
    int m_stored = 0;
    int m_notStored = 0;
};
