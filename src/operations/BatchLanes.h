#pragma once
// The uploads of one group of a batch over up to `lanes` transfers at once, each a put on
// a thread of its own (for FTP each on a logged-in connection of its own): small files
// are bound by round trips, not bandwidth. One progress counts the bytes of every file
// together and never goes back; one cancel stops every lane. A server that refuses a
// further login leaves the batch on the lanes it has.

#include "base/Outcome.h"
#include "store/TransferControl.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>

class FileStore;

class BatchLanes
{
public:
    struct File
    {
        QString path;
        QString name;
        qint64 size = 0;
        bool lookFirst = false; // ask the store whether the name is free before the upload
        bool tried = false;     // false: not started, the group stopped before it
        Status result;
    };
    // Whether a file's failure ends the batch: the next file would fail the same way.
    using EndsTheBatch = std::function<bool(const Failure &)>;

    BatchLanes(FileStore &store, int lanes, EndsTheBatch ends);

    // Puts every file of the group, in order of picking as lanes come free; returns once
    // each was tried, or the group stopped (cancel, or a failure that ends the batch).
    // `before` is what the batch sent before this group, of `batchBytes` in all.
    void run(QList<File> &files, const TransferControl &control, qint64 before,
             qint64 batchBytes);

    int lanes() const { return m_lanes.load(); }
    // While run() goes, read from any thread: the group's files sent whole so far, and the
    // place of the file a lane took last (for the busy window's line).
    int sentInGroup() const { return m_sent.load(); }
    qsizetype lastTaken() const { return m_lastTaken.load(); }

private:
    Status putOne(const File &file, const TransferControl &control);

    FileStore &m_store;
    std::atomic<int> m_lanes;
    std::atomic<int> m_sent{0};
    std::atomic<qsizetype> m_lastTaken{0};
    EndsTheBatch m_ends;
};
