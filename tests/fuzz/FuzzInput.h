#pragma once
// What the fuzz targets of the name check, the settings reader and the frame share:
// values taken off the front of an input, and a check that ends the run with a reason.

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Ends the run (the driver then prints the input) when a rule does not hold.
#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__,      \
                         __LINE__);                                                             \
            std::abort();                                                                       \
        }                                                                                       \
    } while (false)

class FuzzInput
{
public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t left() const { return m_size; }
    std::uint8_t byte()
    {
        if (m_size == 0)
            return 0;
        --m_size;
        return *m_data++;
    }
    std::uint32_t uint32()
    {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits = (bits << 8) | byte();
        return bits;
    }
    std::int32_t int32() { return static_cast<std::int32_t>(uint32()); }
    // UTF-16 units, any of them: lone surrogates, controls, U+FFFE.
    QString utf16(std::size_t maxUnits)
    {
        const std::size_t units = byte() % (maxUnits + 1);
        QString out;
        for (std::size_t i = 0; i < units && m_size >= 2; ++i) {
            const std::uint8_t high = byte();
            out += QChar(char16_t((high << 8) | byte()));
        }
        return out;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
};
