#pragma once
// A database connection of its own on a thread of its own, for a batch's records: the
// window keeps painting while a group's transaction goes to a database server far away.
// A database connection belongs to the thread that opened it, so this one is opened, used
// and closed on the writer's thread only. The caller waits with its own events running.

#include "base/Outcome.h"
#include "base/Settings.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class LibraryConnection;

class RecordWriter
{
public:
    explicit RecordWriter(const Settings &settings);
    ~RecordWriter();
    RecordWriter(const RecordWriter &) = delete;
    RecordWriter &operator=(const RecordWriter &) = delete;

    // Runs `work` with the writer's connection on its thread and returns what it returns;
    // the calling thread's event loop runs meanwhile.
    Status run(const std::function<Status(LibraryConnection &)> &work);

private:
    void loop();

    Settings m_settings;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void(LibraryConnection &)>> m_tasks;
    bool m_stopping = false;
    std::thread m_thread;
};
