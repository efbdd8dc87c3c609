// Fuzz target: the settings-file reader. Rules: every key read is non-empty, trimmed,
// one line, and neither a comment, a section nor a byte-order mark; a value is one line;
// and byte-order marks at the start of lines change nothing that is read.

#include "FuzzInput.h"
#include "base/IniFile.h"

#include <QStringList>

namespace {

QByteArray withMarksAtLineStarts(const QByteArray &text, FuzzInput &in)
{
    const QByteArray bom = "\xEF\xBB\xBF";
    QByteArray out = (in.byte() & 1) ? bom + bom : QByteArray();
    for (const char c : text) {
        out += c;
        if (c == '\n')
            out += QByteArray(bom).repeated(1 + (in.byte() & 1));
    }
    return out;
}

void checkRead(const IniFile &ini)
{
    const QStringList keys = ini.keys();
    for (const QString &key : keys) {
        FUZZ_CHECK(!key.isEmpty());
        FUZZ_CHECK(key == key.trimmed());
        FUZZ_CHECK(!key.startsWith(u'#') && !key.startsWith(u';') && !key.startsWith(u'['));
        FUZZ_CHECK(!key.startsWith(QChar(0xFEFF)));
        FUZZ_CHECK(!key.contains(u'\n') && !key.contains(u'='));
        FUZZ_CHECK(!ini.value(key).contains(u'\n'));
    }
}

bool sameRead(const IniFile &a, const IniFile &b)
{
    QStringList keysA = a.keys();
    QStringList keysB = b.keys();
    keysA.sort();
    keysB.sort();
    if (keysA != keysB)
        return false;
    for (const QString &key : keysA) {
        if (a.value(key) != b.value(key))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The last byte steers where marks go; the rest is the file.
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const IniFile plain = IniFile::parse(text);
    checkRead(plain);

    FuzzInput steer(data, size);
    const IniFile marked = IniFile::parse(withMarksAtLineStarts(text, steer));
    checkRead(marked);
    FUZZ_CHECK(sameRead(plain, marked));
    return 0;
}
