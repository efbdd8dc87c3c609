#pragma once
// Owns one libcurl easy handle; a handle serves one call on one thread.

#include <curl/curl.h>

class CurlEasy
{
public:
    CurlEasy() : m_handle(curl_easy_init()) {}
    ~CurlEasy()
    {
        if (m_handle)
            curl_easy_cleanup(m_handle);
    }
    CurlEasy(const CurlEasy &) = delete;
    CurlEasy &operator=(const CurlEasy &) = delete;

    CURL *get() const { return m_handle; }
    // A new handle in place of this one, whose connection goes with the old one.
    void renew()
    {
        if (m_handle)
            curl_easy_cleanup(m_handle);
        m_handle = curl_easy_init();
    }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    CURL *m_handle;
};
