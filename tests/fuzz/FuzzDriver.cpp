// Runs a fuzz target's LLVMFuzzerTestOneInput over random inputs from a fixed seed for a bounded
// time, or over the input files named on the command line. Same seed, same inputs: a failure
// seen in CI is seen again here. Before each input runs it is kept, so a crash prints it.
//
//   <target> [--seconds N] [--seed N] [--max-length N] [FILE...]

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

std::vector<std::uint8_t> current;
unsigned long long currentIndex = 0;
unsigned long long currentSeed = 0;

// Prints the input that broke the target; not async-signal-safe, but the process ends anyway.
extern "C" void printCurrentInput(int signal)
{
    std::fprintf(stderr, "\nfuzz: input #%llu of seed %llu broke the target (%zu bytes):\n",
                 currentIndex, currentSeed, current.size());
    for (const std::uint8_t byte : current)
        std::fprintf(stderr, "%02x", byte);
    std::fprintf(stderr, "\n");
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Bytes that make text interesting: controls, line ends, XML's specials, the ends of ranges,
// surrogate halves (as high bytes of UTF-16 units), digits, signs and exponents.
constexpr std::array<std::uint8_t, 30> interesting{
    0x00, 0x01, 0x09, 0x0a, 0x0d, 0x1f, 0x20, 0x22, 0x26, 0x27, 0x3c, 0x3e, 0x7f, 0x80,
    0xd8, 0xdb, 0xdc, 0xdf, 0xfe, 0xff, '0', '1', '5', '9', '.', 'e', 'E', '-', '+', ' '};

std::vector<std::uint8_t> randomInput(std::mt19937_64 &rng, std::size_t maxLength)
{
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> pick(0, interesting.size() - 1);
    std::bernoulli_distribution special(0.4);
    std::vector<std::uint8_t> input(length(rng));
    for (std::uint8_t &b : input)
        b = special(rng) ? interesting[pick(rng)] : std::uint8_t(byte(rng));
    return input;
}

bool readFile(const char *path, std::vector<std::uint8_t> &out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

void run(const std::vector<std::uint8_t> &input)
{
    current = input;
    LLVMFuzzerTestOneInput(current.data(), current.size());
}

} // namespace

int main(int argc, char **argv)
{
    double seconds = 5.0;
    unsigned long long seed = 1;
    std::size_t maxLength = 512;
    std::vector<const char *> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc)
            seconds = std::strtod(argv[++i], nullptr);
        else if (arg == "--seed" && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--max-length" && i + 1 < argc)
            maxLength = std::strtoull(argv[++i], nullptr, 10);
        else
            files.push_back(argv[i]);
    }
    std::signal(SIGABRT, printCurrentInput);
    std::signal(SIGSEGV, printCurrentInput);

    if (!files.empty()) {
        for (const char *path : files) {
            std::vector<std::uint8_t> input;
            if (!readFile(path, input)) {
                std::fprintf(stderr, "fuzz: cannot read %s\n", path);
                return 2;
            }
            run(input);
        }
        std::printf("fuzz: %zu files passed\n", files.size());
        return 0;
    }

    currentSeed = seed;
    std::mt19937_64 rng(seed);
    // the empty input first: the edge every target must take
    run({});
    const auto deadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds));
    while (std::chrono::steady_clock::now() < deadline) {
        ++currentIndex;
        run(randomInput(rng, maxLength));
    }
    std::printf("fuzz: %llu inputs from seed %llu passed\n", currentIndex, seed);
    return 0;
}
