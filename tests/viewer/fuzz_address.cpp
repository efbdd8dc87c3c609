// Fuzz target: the address of a stored file's name. Rules: an address given decodes back to
// exactly the name (its last segment, and on the embedded default the local file), starts
// with the upload base and holds no query or fragment, so the viewer never asks for a name
// other than the row's; every name a file may be created with gets an address; a refusal
// is a one-line message.

#include "FuzzInput.h"
#include "store/FileNameCheck.h"
#include "viewer/core/FileAddress.h"

#include <QFileInfo>

#include <array>

using namespace Qt::StringLiterals;

namespace {

const std::array<QString, 6> Bases = {
    u"http://school.example/upload/"_s, u"http://127.0.0.1:8080/a%20b/upload/"_s,
    u"file:///home/teacher/.local/share/vossfelArduneTuvello/store/"_s,
    u"file:///data%20folder/store/"_s, u"https://school.example/%E8%B5%84%E6%BA%90/"_s,
    u"ftp://school.example/upload/"_s};

// Pieces that make the interesting names likely: noncharacters and their neighbours,
// marks of direction and joining, full-width digits, what a URL splits or decodes on.
const std::array<QString, 28> Pieces = {
    u"\uFFFE"_s, u"\uFFFF"_s, u"\uFDD0"_s, u"\uFDEF"_s, u"\uFFFD"_s, u"\U0001FFFE"_s,
    u"\U0010FFFF"_s, u"\u200E"_s, u"\u200D"_s, u"\u202E"_s, u"\uFEFF"_s, u"\uFF11"_s,
    u"5J"_s, u"课"_s, u"%"_s, u"%25"_s, u"%2F"_s, u"%EF%BF%BE"_s, u"#"_s, u"?"_s,
    u" "_s, u"."_s, u".."_s, u"+"_s, u"&"_s, u"\U0001F4DA"_s, u"a"_s, u".doc"_s};

QString nameOf(FuzzInput &in)
{
    if (in.byte() % 4 == 0)
        return in.utf16(16);
    QString name;
    const int count = 1 + in.byte() % 8;
    for (int i = 0; i < count; ++i)
        name += Pieces[in.byte() % Pieces.size()];
    return name;
}

void checkAddress(const QString &base, const QString &name)
{
    const Outcome<QUrl> address = FileAddress::of(base, name);
    if (FileNameCheck::newName(name))
        FUZZ_CHECK(address.ok());
    if (!address) {
        FUZZ_CHECK(!address.message().isEmpty());
        FUZZ_CHECK(!address.message().contains(u'\n') && !address.message().contains(u'\r'));
        return;
    }
    const QUrl &url = address.value();
    FUZZ_CHECK(url.fileName(QUrl::FullyDecoded) == name);
    FUZZ_CHECK(!url.hasQuery() && !url.hasFragment());
    FUZZ_CHECK(url.toEncoded().startsWith(QUrl(base, QUrl::TolerantMode).toEncoded()));
    if (url.isLocalFile()) {
        const QFileInfo file(url.toLocalFile());
        FUZZ_CHECK(file.fileName() == name);
        FUZZ_CHECK(QUrl::fromLocalFile(file.path() + u'/').toString() ==
                   QUrl(base, QUrl::TolerantMode).toString());
    }
}

// The name that reached another file before.
void knownFindings()
{
    const QString name = u"5J\uFFFE\u200E\uFF11\u200D\u200E"_s;
    FUZZ_CHECK(!FileNameCheck::newName(name));
    for (const QString &base : Bases)
        checkAddress(base, name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool known = (knownFindings(), true);
    Q_UNUSED(known);
    FuzzInput in(data, size);
    while (in.left() > 0) {
        const QString &base = Bases[in.byte() % Bases.size()];
        checkAddress(base, nameOf(in));
    }
    return 0;
}
