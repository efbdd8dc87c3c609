// Fuzz target: the folder-lock path routines on paths made of separators, full
// stops, NULs, Chinese, blanks, surrogates and long runs. Rules: nothing is read
// past an end (the sanitizers), TrimAtNull gives a NUL-free prefix, CutPathName's
// name is the path's tail, NamedPath a prefix, GetShortName ends and gives either
// nothing or a path that resolves and is no longer than the one given.

#include "FuzzInput.h"
#include "TableFileSystem.h"
#include "utilities/core/FolderLock.h"
#include "utilities/core/LockPath.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

const std::array<QString, 15> Pieces = {
    u"/"_s, u"."_s, u".."_s, u"../"_s, u"./"_s, QString(QChar(u'\0')), u"课件"_s, u"资料"_s,
    u" "_s, u"a"_s, u"Z"_s, u"\\"_s, u"\U0001F4DA"_s, QString(QChar(0xD800)), u"第 1 课"_s};

QString path(FuzzInput &in)
{
    QString out = in.byte() % 4 == 0 ? u"/d"_s : QString();
    const int count = in.byte() % 64;
    // Now and then a long path: the same pieces many times over.
    const int repeat = in.byte() >= 248 ? 200 : 1;
    for (int i = 0; i < count; ++i) {
        const QString piece = Pieces[in.byte() % Pieces.size()];
        for (int r = 0; r < repeat; ++r)
            out += piece;
    }
    return out;
}

const TableFileSystem &table()
{
    static const TableFileSystem fs = [] {
        TableFileSystem t({u"/d/资料/英语"_s, u"/d/课件.."_s, u"/d/课件../a.."_s, u"/d/a."_s, u"/d/Z../资料"_s,
                           u"/d/第 1 课.."_s, u"/d/ .."_s});
        t.add(u"/d/资料/课件.."_s, u"KEJIAN~1"_s);
        return t;
    }();
    return fs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput in(data, size);
    const QString f = path(in);
    const TableFileSystem &fs = table();

    const QString trimmed = LockPath::TrimAtNull(f);
    FUZZ_CHECK(f.startsWith(trimmed));
    FUZZ_CHECK(!trimmed.contains(QChar(u'\0')));

    QString nPath;
    QString nName;
    LockPath::CutPathName(f, nPath, nName);
    FUZZ_CHECK(nPath.size() <= f.size() + 1);
    FUZZ_CHECK(nName.isEmpty() || f.endsWith(nName) || f.endsWith(nName + u'/'));

    FUZZ_CHECK(f.startsWith(LockPath::NamedPath(f)));

    const QString s = LockPath::GetShortName(f, in.byte() % 2 == 1, fs);
    FUZZ_CHECK(s.isEmpty() || fs.resolves(s));
    FUZZ_CHECK(s.size() <= f.size());

    for (auto d : {FolderLock::Direction::Lock, FolderLock::Direction::Unlock}) {
        const FolderLock::Paths p = FolderLock::paths(d, f);
        FUZZ_CHECK(p.oldPath.size() <= f.size() + 2);
        FUZZ_CHECK(p.newPath.size() <= f.size() + 3);
    }
    return 0;
}
