#include "store/KeptConnections.h"

#include <sys/socket.h>
#include <unistd.h>

KeptConnections::KeptConnections(std::size_t capacity, std::chrono::milliseconds idleLimit)
    : m_capacity(capacity), m_idleLimit(idleLimit)
{
}

KeptConnections::~KeptConnections()
{
    {
        const std::lock_guard lock(m_mutex);
        for (Kept &kept : m_kept)
            m_closing.push_back(std::move(kept.connection));
        m_kept.clear();
        m_stopping = true;
        if (!m_closing.empty())
            startLocked();
    }
    m_wake.notify_all();
    // Each close is cut off after goodbyeWait, so this returns soon.
    if (m_closer.joinable())
        m_closer.join();
}

std::unique_ptr<CurlEasy> KeptConnections::take()
{
    std::unique_lock lock(m_mutex);
    m_closed.wait(lock, [this] { return m_closing.empty() && m_inFlight == 0; });
    if (m_kept.empty())
        return nullptr;
    std::unique_ptr<CurlEasy> connection = std::move(m_kept.back().connection);
    m_kept.pop_back();
    return connection;
}

void KeptConnections::keep(std::unique_ptr<CurlEasy> connection)
{
    if (!connection)
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_kept.push_back({std::move(connection), std::chrono::steady_clock::now() + m_idleLimit});
        if (m_kept.size() > m_capacity) {
            m_closing.push_back(std::move(m_kept.front().connection));
            m_kept.erase(m_kept.begin());
        }
        startLocked();
    }
    m_wake.notify_all();
}

void KeptConnections::closeAll()
{
    {
        const std::lock_guard lock(m_mutex);
        for (Kept &kept : m_kept)
            m_closing.push_back(std::move(kept.connection));
        m_kept.clear();
        if (!m_closing.empty())
            startLocked();
    }
    m_wake.notify_all();
}

void KeptConnections::startLocked()
{
    if (!m_closer.joinable())
        m_closer = std::thread([this] { run(); });
}

void KeptConnections::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        while (!m_kept.empty() && m_kept.front().until <= now) {
            m_closing.push_back(std::move(m_kept.front().connection));
            m_kept.erase(m_kept.begin());
        }
        if (!m_closing.empty()) {
            // All at once: each waits for its own server's goodbye, so a batch of them on a
            // silent server takes one wait, not one each.
            std::vector<std::thread> closers;
            while (!m_closing.empty()) {
                closers.emplace_back(
                    [connection = std::move(m_closing.front())]() mutable {
                        closeHere(std::move(connection));
                    });
                m_closing.pop_front();
                ++m_inFlight;
            }
            lock.unlock();
            for (std::thread &closer : closers)
                closer.join();
            lock.lock();
            m_inFlight -= int(closers.size());
            m_closed.notify_all();
            continue;
        }
        if (m_stopping)
            return;
        if (m_kept.empty()) {
            m_wake.wait(lock);
        } else {
            // A copy: the wait reads its deadline again on waking, when a keep() meanwhile
            // may have moved the vector's elements.
            const auto until = m_kept.front().until;
            m_wake.wait_until(lock, until);
        }
    }
}

void KeptConnections::closeHere(std::unique_ptr<CurlEasy> connection)
{
    if (!connection)
        return;
    // A socket of our own on the same connection: cutting it cannot hit a descriptor that
    // libcurl closed and the process reused meanwhile.
    const int cut = connection->socket() == CURL_SOCKET_BAD ? -1 : ::dup(connection->socket());
    std::mutex mutex;
    std::condition_variable done;
    bool closed = false;
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        if (!done.wait_for(lock, goodbyeWait, [&] { return closed; }) && cut >= 0)
            ::shutdown(cut, SHUT_RDWR);
    });
    connection.reset(); // QUIT, and the answer awaited
    {
        const std::lock_guard lock(mutex);
        closed = true;
    }
    done.notify_all();
    guard.join();
    if (cut >= 0)
        ::close(cut);
}
