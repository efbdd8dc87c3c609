// Fuzz target: names in an FTP server's code page. Rules: a code page serves names only if
// it is ASCII compatible, and one that does not serve encodes nothing; in one that serves, a
// name of printable ASCII goes out as its own bytes; bytes given for a name hold no control
// byte and read back as exactly that name, so a plain name never reaches the server with a
// separator it does not hold and no two names meet under one stored name.

#include "FuzzInput.h"
#include "base/CodePage.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

const std::array<QString, 30> CodePages = {
    u"GB18030"_s,   u"GBK"_s,         u"BIG5"_s,      u"BIG5-HKSCS"_s, u"GB2312"_s,
    u"EUC-TW"_s,    u"CP936"_s,       u"CP950"_s,     u"CP932"_s,      u"SHIFT_JIS"_s,
    u"EUC-JP"_s,    u"ISO-2022-JP"_s, u"UTF-16"_s,    u"UTF-16LE"_s,   u"UTF-32"_s,
    u"WCHAR_T"_s,   u"UCS-2"_s,       u"UTF-7"_s,     u"ISO-2022-CN-EXT"_s, u"ISO-2022-KR"_s,
    u"IBM930"_s,    u"IBM037"_s,      u"ISO-8859-1"_s, u"CP1252"_s,    u"UTF-8"_s,
    u"EUC-KR"_s,    u"CP949"_s,       u"HZ"_s,        u"KOI8-R"_s,     u"TCVN"_s};

// Characters that one code page or another folds, shifts or maps onto ASCII bytes.
const std::array<QString, 30> Pieces = {
    u"—"_s,  u"¥"_s,  u"―"_s,  u"\\"_s, u"ソ"_s, u"表"_s, u"許"_s, u"功"_s, u"中文"_s, u"语文"_s,
    u"ａ"_s, u"€"_s,  u"\uFEFF"_s, u"~"_s, u"\u203E"_s, u"\uFF5E"_s, u"\u301C"_s, u"\u2225"_s,
    u"\U0001F600"_s, u"\U00020000"_s, u"a"_s, u"Z"_s, u"1"_s, u" "_s, u"."_s, u"$"_s, u"@"_s,
    u"\u00E9"_s, u"\u0301"_s, u"한"_s};

QString nameOf(FuzzInput &in)
{
    const std::uint8_t how = in.byte();
    if (how % 5 == 0)
        return in.utf16(12);
    QString name;
    const int count = 1 + in.byte() % 8;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t pick = in.byte();
        name += pick >= 250 ? QString(QChar(char16_t(0xD800 + pick))) : Pieces[pick % Pieces.size()];
    }
    return name;
}

bool printableAscii(const QString &name)
{
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

void checkName(const QString &name, const QString &codePage, bool serves)
{
    const std::optional<QByteArray> bytes = CodePage::encode(name, codePage);
    if (!serves) {
        FUZZ_CHECK(!bytes);
        return;
    }
    if (printableAscii(name))
        FUZZ_CHECK(bytes && *bytes == name.toLatin1());
    if (!bytes)
        return;
    FUZZ_CHECK(name.isValidUtf16());
    for (const char byte : *bytes)
        FUZZ_CHECK(uchar(byte) >= 0x20 && byte != 0x7F);
    FUZZ_CHECK(CodePage::decode(*bytes, codePage) == name);
}

// What broke names before.
void knownFindings()
{
    // CP932 writes "—¥" as 81 5C 5C, which reads "―\".
    FUZZ_CHECK(!CodePage::encode(u"—¥"_s, u"CP932"_s));
    for (const QString &wide : {u"UTF-16"_s, u"UTF-32"_s, u"WCHAR_T"_s, u"IBM930"_s})
        FUZZ_CHECK(!CodePage::servesNames(wide));
    // A lone surrogate has no place in any code page (it went out as '?').
    FUZZ_CHECK(!CodePage::encode(u"a"_s + QChar(0xD800) + u".doc"_s, u"GB18030"_s));
    for (const QString &chinese : {u"GB18030"_s, u"GBK"_s, u"BIG5"_s})
        FUZZ_CHECK(CodePage::servesNames(chinese));
    FUZZ_CHECK(CodePage::encode(u"语文 第一课.ppt"_s, u"GB18030"_s).has_value());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool known = (knownFindings(), true);
    Q_UNUSED(known);
    static std::array<int, CodePages.size()> serves{}; // 0 unknown, 1 no, 2 yes
    FuzzInput in(data, size);
    while (in.left() > 0) {
        const std::size_t page = in.byte() % CodePages.size();
        if (serves[page] == 0)
            serves[page] = CodePage::servesNames(CodePages[page]) ? 2 : 1;
        checkName(nameOf(in), CodePages[page], serves[page] == 2);
    }
    return 0;
}
