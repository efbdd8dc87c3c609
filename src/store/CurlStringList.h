#pragma once
// Owns a libcurl string list (the commands of CURLOPT_QUOTE and CURLOPT_POSTQUOTE).

#include <QByteArray>

#include <curl/curl.h>

class CurlStringList
{
public:
    CurlStringList() = default;
    ~CurlStringList() { curl_slist_free_all(m_list); }
    CurlStringList(const CurlStringList &) = delete;
    CurlStringList &operator=(const CurlStringList &) = delete;

    // libcurl copies the text; false when it could not.
    bool append(const QByteArray &line)
    {
        curl_slist *grown = curl_slist_append(m_list, line.constData());
        if (!grown)
            return false;
        m_list = grown;
        return true;
    }
    curl_slist *get() const { return m_list; }

private:
    curl_slist *m_list = nullptr;
};
