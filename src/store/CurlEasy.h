#pragma once
// Owns one libcurl easy handle; a handle serves one call on one thread.

#include <curl/curl.h>

#include <poll.h>

class CurlEasy
{
public:
    CurlEasy() : m_handle(curl_easy_init()) {}
    explicit CurlEasy(CURL *adopted, curl_socket_t socket = CURL_SOCKET_BAD)
        : m_handle(adopted), m_socket(socket)
    {
    }
    ~CurlEasy()
    {
        if (m_handle)
            curl_easy_cleanup(m_handle);
    }
    CurlEasy(const CurlEasy &) = delete;
    CurlEasy &operator=(const CurlEasy &) = delete;

    CURL *get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

    // The control connection's socket after the last call, so a close that hangs on a
    // silent server can be cut short; CURL_SOCKET_BAD when unknown.
    curl_socket_t socket() const { return m_socket; }
    void noteSocket(curl_socket_t socket) { m_socket = socket; }

    // Whether the server was told "OPTS UTF8 ON" on the connection this handle keeps.
    bool utf8Told() const { return m_utf8Told; }
    void setUtf8Told(bool told) { m_utf8Told = told; }
    // Whether the kept control connection is still there and quiet: a server that closed
    // it, or said something unasked (421 before it goes), makes libcurl connect anew.
    bool stillOpen() const
    {
        if (m_socket == CURL_SOCKET_BAD)
            return false;
        pollfd watched{m_socket, POLLIN | POLLRDHUP, 0};
        return ::poll(&watched, 1, 0) == 0;
    }

    // Hands the handle (and its connection) over to a new owner and starts afresh here.
    CurlEasy *takeOver()
    {
        auto *old = new CurlEasy(m_handle, m_socket);
        old->m_utf8Told = m_utf8Told;
        m_handle = curl_easy_init();
        m_socket = CURL_SOCKET_BAD;
        m_utf8Told = false;
        return old;
    }

private:
    CURL *m_handle;
    curl_socket_t m_socket = CURL_SOCKET_BAD;
    bool m_utf8Told = false;
};
