/*
 * Tells libcurl's faults from its packed version number, one byte per part.
 */
#include "store/CurlFtpQuirks.h"

#include <curl/curl.h>

namespace {
constexpr unsigned version(unsigned major, unsigned minor, unsigned patch)
{
    return major << 16 | minor << 8 | patch;
}
} // namespace

unsigned CurlFtpQuirks::linkedVersion()
{
    return curl_version_info(CURLVERSION_NOW)->version_num;
}

const char *CurlFtpQuirks::linkedVersionText()
{
    return curl_version_info(CURLVERSION_NOW)->version;
}

bool CurlFtpQuirks::activeDataSkipsTls(unsigned v)
{
    // 7.87.0 packs to 0x075700 and is included; 8.0.0, 0x080000, is the first version spared.
    return v >= version(7, 87, 0) && v < version(8, 0, 0);
}

bool CurlFtpQuirks::tls13DataSessionNotReused()
{
    return true;
}
