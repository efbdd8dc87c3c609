// Test double of an office-kit helper that a document has taken over: it writes the bytes of
// the file named after --office (frames a test made) to the frame, then reads what the frame
// sends until the frame ends it or closes the pipe. A real helper cannot be made to send
// such bytes here.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

int main(int argc, char **argv)
{
    const char *script = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--office") == 0)
            script = argv[i + 1];
    std::ifstream file(script ? script : "", std::ios::binary);
    if (!file)
        return 2;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
        return 3;
    char drain[4096];
    while (::read(STDIN_FILENO, drain, sizeof drain) > 0) {
    }
    return 0;
}
