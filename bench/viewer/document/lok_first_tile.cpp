// The yardstick: the office kit alone, called directly in a fresh process. Loads the
// document, paints its first tile, prints the milliseconds since the process began and
// its resident memory with the document open, and ends.

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.h>
#include <LibreOfficeKit/LibreOfficeKitInit.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s INSTALL PROFILE_URL DOCUMENT_URL START_EPOCH_NS\n", argv[0]);
        return 2;
    }
    LibreOfficeKit *kit = lok_init_2(argv[1], argv[2]);
    if (!kit)
        return 3;
    LibreOfficeKitDocument *document = kit->pClass->documentLoad(kit, argv[3]);
    if (!document)
        return 4;
    document->pClass->initializeForRendering(document, "{}");
    const int side = 256, twips = 256 * 15;
    std::vector<unsigned char> tile(size_t(side) * side * 4);
    document->pClass->paintTile(document, tile.data(), side, side, 0, 0, twips, twips);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long endNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    std::printf("tile %lld\nrss %ld\n", endNs - std::atoll(argv[4]), residentKiB());
    std::fflush(stdout);
    std::_Exit(0);
}
