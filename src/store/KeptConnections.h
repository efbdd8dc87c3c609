#pragma once
// The logged-in FTP connections kept between calls, and their closing. Closing sends QUIT
// and waits for the answer, which a silent server never gives, with libcurl's timeout of
// an earlier call (up to a minute): so connections close on a thread of their own, never
// the caller's (often the window's), and a close still waiting after a short while is cut
// off. A connection kept longer than the idle limit is closed too: teachers share one
// FTP login, and a server with a session limit must not stay full of idle sessions.

#include "store/CurlEasy.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class KeptConnections
{
public:
    KeptConnections(std::size_t capacity, std::chrono::milliseconds idleLimit);
    // Closes every connection; returns once they are closed, a short wait at most.
    ~KeptConnections();
    KeptConnections(const KeptConnections &) = delete;
    KeptConnections &operator=(const KeptConnections &) = delete;

    // A kept connection, the most recent; null when none is kept. Waits for closes still
    // under way (a short while at most): a new login beside a closing connection was seen
    // to get no answer (pyftpdlib, after an active-mode transfer).
    std::unique_ptr<CurlEasy> take();
    // Keeps a connection for the next call; one more than the capacity is closed.
    void keep(std::unique_ptr<CurlEasy> connection);
    // Closes a connection now, on this thread, cut off after goodbyeWait: for one whose
    // server has just answered or gone, where the wait is short. A close in the background
    // while a new connection logs in lost that login on pyftpdlib after a refused command
    // whose active data connection was already made.
    static void closeHere(std::unique_ptr<CurlEasy> connection);
    // Closes every kept connection in the background.
    void closeAll();

    // How long a close waits for the server's goodbye before it cuts the connection.
    static constexpr std::chrono::milliseconds goodbyeWait{2000};

private:
    struct Kept
    {
        std::unique_ptr<CurlEasy> connection;
        std::chrono::steady_clock::time_point until;
    };
    void run();
    void startLocked();

    const std::size_t m_capacity;
    const std::chrono::milliseconds m_idleLimit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Kept> m_kept;                          // oldest first
    std::deque<std::unique_ptr<CurlEasy>> m_closing;   // waiting for the closer
    int m_inFlight = 0;                                 // being closed right now
    std::condition_variable m_closed;
    bool m_stopping = false;
    std::thread m_closer;                               // started at the first need
};
