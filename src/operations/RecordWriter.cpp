/*
 * Runs database work one task at a time on its own thread, with a connection separate from the
 * window's. A caller passes work to run, which queues it, wakes the thread and waits in an event
 * loop, so the caller's thread goes on handling events. The destructor asks the thread to stop and
 * joins it.
 */
#include "operations/RecordWriter.h"

#include "base/LibraryConnection.h"

#include <QEventLoop>
#include <QUuid>

#include <atomic>
#include <memory>

RecordWriter::RecordWriter(const Settings &settings)
    : m_settings(settings), m_thread([this] { loop(); })
{
}

RecordWriter::~RecordWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void RecordWriter::loop()
{
    // Named for this writer: the window's own connection has the shared name.
    LibraryConnection connection(m_settings, {},
                                 LibraryConnection::Name + u'-' +
                                     QUuid::createUuid().toString(QUuid::Id128));
    for (;;) {
        std::function<void(LibraryConnection &)> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            // Stopping alone does not end the loop: tasks still queued are run first.
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Run without the lock, so others can queue work meanwhile.
        task(connection);
    }
}

Status RecordWriter::run(const std::function<Status(LibraryConnection &)> &work)
{
    // Shared by the caller and the task.
    auto result = std::make_shared<Status>();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    QEventLoop wait;
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back([&work, result, finished, &wait](LibraryConnection &connection) {
            *result = work(connection);
            finished->store(true);
            QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
        });
    }
    m_wake.notify_all();
    if (!finished->load())
        wait.exec();
    return *result;
}
