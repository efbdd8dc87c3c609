// Fuzz target: the file-name checks. Rules: a plain name reaches a server, a URL and the
// disk as exactly itself (its UTF-8 decodes back to it, so no two plain names meet under
// one stored name) and holds no separator or control character; a name fit for a new
// file is plain and one Windows can save (checked against a rule written apart from the
// check's own) and one a web address carries (no noncharacter); every refusal is an
// InvalidName with a one-line, showable message.

#include "FuzzInput.h"
#include "store/FileNameCheck.h"
#include "store/StoreError.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Pieces that make the interesting names likely: device names, extensions, what
// Windows refuses, what a URL or a command would split on, surrogate halves.
const std::array<QString, 27> Pieces = {
    u"CON"_s, u"nul"_s,  u"Aux"_s, u"prn"_s,  u"COM"_s, u"lpt"_s, u"1"_s,     u"0"_s,
    u"\u00B9"_s, u"9"_s, u"."_s,   u" "_s,    u"txt"_s, u"?"_s,   u":"_s,     u"*"_s,
    u"\""_s, u"课"_s,    u"a"_s,   u"/"_s,    u"\\"_s,  u"\r\n"_s, u"%3F"_s, u"#"_s,
    u"\uFFFE"_s, u"\uFDD0"_s, u"\U0001FFFF"_s};

QString fromPieces(FuzzInput &in)
{
    QString name;
    const int count = in.byte() % 8;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t pick = in.byte();
        if (pick >= 250) // a surrogate half on its own
            name += QChar(char16_t(pick == 250 ? 0xD800 : pick == 251 ? 0xDBFF : 0xDC00));
        else
            name += Pieces[pick % Pieces.size()];
    }
    return name;
}

bool windowsCanSave(const QString &name)
{
    static const QRegularExpression reserved(u"[<>:\"|?*]"_s);
    static const QRegularExpression device(
        u"^(CON|PRN|AUX|NUL|COM[0-9\u00B9\u00B2\u00B3]|LPT[0-9\u00B9\u00B2\u00B3]) *(\\..*)?$"_s,
        QRegularExpression::CaseInsensitiveOption);
    return !name.contains(reserved) && !name.endsWith(u'.') && !name.endsWith(u' ') &&
           !device.match(name).hasMatch();
}

// U+FDD0..U+FDEF and the last two code points of every plane, by their numbers.
bool holdsNoncharacter(const QString &name)
{
    for (const uint c : name.toUcs4())
        if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE)
            return true;
    return false;
}

void checkRefusal(const Status &status)
{
    FUZZ_CHECK(storeErrorOf(status.failure()) == StoreError::InvalidName);
    const QString message = status.message();
    FUZZ_CHECK(!message.isEmpty());
    FUZZ_CHECK(message.isValidUtf16());
    FUZZ_CHECK(!message.contains(u'\n') && !message.contains(u'\r'));
}

void checkName(const QString &name)
{
    const Status plain = FileNameCheck::plainName(name);
    const Status creating = FileNameCheck::newName(name);
    if (!plain.ok()) {
        checkRefusal(plain);
        FUZZ_CHECK(!creating.ok());
        return;
    }
    FUZZ_CHECK(!name.isEmpty() && name != u"." && name != u"..");
    FUZZ_CHECK(!name.contains(u'/') && !name.contains(u'\\'));
    for (const QChar c : name)
        FUZZ_CHECK(c.category() != QChar::Other_Control);
    // The bytes sent are the name itself: nothing folded into '?' or U+FFFD (a leading
    // U+FEFF is part of the name, so the decoder keeps it).
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString decoded = decoder(name.toUtf8());
    FUZZ_CHECK(!decoder.hasError() && decoded == name);
    FUZZ_CHECK(!QUrl::toPercentEncoding(name).contains('/'));

    FUZZ_CHECK(creating.ok() == (windowsCanSave(name) && !holdsNoncharacter(name)));
    if (!creating.ok())
        checkRefusal(creating);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput in(data, size);
    while (in.left() > 0) {
        switch (in.byte() % 3) {
        case 0:
            checkName(in.utf16(40));
            break;
        case 1: {
            const std::size_t n = in.byte() % 41;
            QByteArray bytes;
            for (std::size_t i = 0; i < n && in.left() > 0; ++i)
                bytes += char(in.byte());
            checkName(QString::fromUtf8(bytes));
            break;
        }
        default:
            checkName(fromPieces(in));
            break;
        }
    }
    return 0;
}
