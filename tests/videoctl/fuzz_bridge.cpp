// Fuzz target: the request encoder and its reader, and the numeric rules of the readings.
// Rules: every argument string comes back unchanged; a name is refused only when it is empty or
// holds a character an attribute cannot carry; no text, however odd, breaks a reading or makes a
// conversion undefined (UBSan watches the casts).

#include "BridgeRequest.h"
#include "NotificationHandler.h"
#include "NumericText.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Takes bytes off the front of the input.
class Bytes
{
public:
    // Keeps a pointer to the fuzzer's buffer and copies nothing, so the object must not outlive
    // the call that received the data.
    Bytes(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_size == 0; }
    // Gives 0 once the input is used up. Short inputs therefore still run through all steps, and
    // the same input always repeats the same case.
    std::uint8_t byte()
    {
        if (m_size == 0)
            return 0;
        --m_size;
        return *m_data++;
    }
    // UTF-16 units, any of them: lone surrogates, U+FFFE, controls
    QString text(std::size_t maxUnits)
    {
        // The first byte sets the length, limited by what is left: with maxUnits 16, a byte of 20
        // gives 20 % 17 = 3 units, read from the next six bytes.
        const std::size_t units = std::min<std::size_t>(byte() % (maxUnits + 1), m_size / 2);
        QString out;
        for (std::size_t i = 0; i < units; ++i) {
            const std::uint8_t high = byte();
            // The high byte comes first: D8 followed by 00 gives the lone surrogate U+D800.
            out += QChar(char16_t((high << 8) | byte()));
        }
        return out;
    }
    // Latin-1 bytes: what numeric texts are made of
    QString latin1(std::size_t maxChars)
    {
        const std::size_t n = std::min<std::size_t>(byte() % (maxChars + 1), m_size);
        QString out;
        for (std::size_t i = 0; i < n; ++i)
            out += QChar(char16_t(byte()));
        return out;
    }
    // Uses eight bytes as the bit pattern of a double, which reaches infinities, NaN and
    // denormals; 7F F0 and six zero bytes give plus infinity. memcpy() is the defined way to
    // reinterpret the bits.
    double number()
    {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = (bits << 8) | byte();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
};

// Prints the broken rule and aborts, which the fuzzer takes as a crash, keeping the input that led
// to it.
[[noreturn]] void fail(const char *rule, const QString &detail)
{
    std::fprintf(stderr, "fuzz_bridge: %s: %s\n", rule, qPrintable(detail.toHtmlEscaped()));
    std::abort();
}

// States the character rule of XML 1.0 separately from the encoder, so the two can be checked
// against each other. An empty name passes here; the caller deals with that case itself.
bool attributeCarries(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        // A proper surrogate pair stands for one character above U+FFFF and is skipped as a whole.
        // A lone surrogate falls into the gap between the two ranges below and is refused, as is
        // U+FFFE.
        if (QChar::isHighSurrogate(u) && i + 1 < name.size() && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        const bool ok = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF)
            || (u >= 0xE000 && u <= 0xFFFD);
        if (!ok)
            return false;
    }
    return true;
}

// Encodes a random name with up to three arguments, reads the request back and compares. Booleans
// and texts must return as they were, whole numbers as text.
void requestRoundTrip(Bytes &in)
{
    const QString name = in.text(16);
    QVariantList arguments;
    QVariantList expected; // a whole number comes back as its text
    const int count = in.byte() % 4;
    for (int i = 0; i < count; ++i) {
        switch (in.byte() % 4) {
        case 0: {
            const bool b = in.byte() & 1;
            arguments.append(b);
            expected.append(b);
            break;
        }
        case 1: {
            const int whole = int((std::uint32_t(in.byte()) << 24) | (std::uint32_t(in.byte()) << 16)
                                  | (std::uint32_t(in.byte()) << 8) | in.byte());
            // Sent as an int but expected as text: -5 comes back as "-5".
            arguments.append(whole);
            expected.append(QString::number(whole));
            break;
        }
        default: {
            const QString t = in.text(64);
            arguments.append(t);
            expected.append(t);
            break;
        }
        }
    }

    const auto request = BridgeRequest::encodeInvoke(name, arguments);
    // A refusal is right for an empty name or one an attribute cannot carry, and there is nothing
    // left to read back then. An odd name that is accepted still has to survive the comparison
    // below.
    if (!request) {
        if (!name.isEmpty() && attributeCarries(name))
            fail("a name an attribute can carry was refused", name);
        return;
    }
    const auto call = BridgeRequest::parseInvoke(*request);
    if (!call)
        fail("the reader refused the request", *request);
    if (call->name != name)
        fail("the name changed", *request);
    if (call->arguments.size() != expected.size())
        fail("the argument count changed", *request);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QVariant &sent = expected.at(i);
        const QVariant &read = call->arguments.at(i);
        // The types are compared as well as the values, so a boolean that came back as text counts
        // as changed.
        if (sent.metaType() != read.metaType() || sent != read)
            fail("an argument changed", *request);
    }
    // a reply built from any text must not break either
    (void)BridgeRequest::encodeResult(in.text(32));
}

// Checks the conversions twice: with the value read from a text, and with any bit pattern of a
// double, which reaches values that no text may produce.
void numericRules(Bytes &in)
{
    const QString text = in.latin1(48);
    const double value = NumericText::valueOf(text);
    if (std::isnan(value))
        fail("a text read as NaN", text);
    if (!NumericText::isNumeric(text) && value != 0.0)
        fail("a text that is not numeric did not read as 0", text);
    (void)NumericText::toInt32Saturated(value);
    (void)NumericText::toSingle(value);

    // any double, NaN and infinities included, converts without undefined behaviour
    const double raw = in.number();
    const std::int32_t saturated = NumericText::toInt32Saturated(raw);
    // toInt32() gives nothing for a value out of range; where it does give a number, the
    // saturating version has to agree.
    if (const auto fits = NumericText::toInt32(raw); fits && *fits != saturated)
        fail("saturation changed a value that fits", QString::number(raw));
    // 2147483648 is one more than the largest 32-bit integer, so from there on the result must be
    // 2147483647; 3000000000 gives that too. Infinities and NaN are left out of this rule.
    if (std::isfinite(raw) && raw >= 2147483648.0 && saturated != std::numeric_limits<std::int32_t>::max())
        fail("a large value did not give the largest", QString::number(raw));
    (void)NumericText::roundHalfEven(raw);

    static const QStringList commands{QStringLiteral("State"), QStringLiteral("totaltime"),
                                      QStringLiteral("time"), QStringLiteral("bufferlength"),
                                      QStringLiteral("buffertime"), QStringLiteral("bytestotal"),
                                      QStringLiteral("bytesloaded"), QStringLiteral("other")};
    NotificationHandler handler;
    handler.handle(commands.at(in.byte() % commands.size()), text);
    const PlayerReadings &r = handler.readings();
    // The readings are floats: a number such as 1e300 fits a double but would become infinite as a
    // float, and no reading may end up like that.
    for (const float f : {r.TotalTime, r.CurrentTime, r.BufferLength, r.BufferTime})
        if (!std::isfinite(f))
            fail("a reading is not finite", text);
    (void)NumericText::toInt32Saturated(r.TotalTime);
}

} // namespace

// The lowest bit of the first byte picks the half to test, and the rest of the input feeds it.
// Empty input reads as 0 and goes to numericRules(). A broken rule ends in abort(), so returning
// means that the input passed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Bytes in(data, size);
    if (in.byte() & 1)
        requestRoundTrip(in);
    else
        numericRules(in);
    return 0;
}
