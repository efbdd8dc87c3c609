// Random paths through the folder-lock path routines: separators, full stops, NULs,
// Chinese, blanks and long paths. A fixed seed and a bounded time; run in the
// sanitizer build, where a read past the end stops it.

#include "TableFileSystem.h"
#include "utilities/core/FolderLock.h"
#include "utilities/core/LockPath.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

// Fills a TableFileSystem with random entries, then feeds random texts to the path routines and
// checks properties that must hold for any input, since no expected answer is known. randomPath
// supplies both the entries and the inputs from one generator, so the order of the draws decides
// what a given seed produces.
class TestLockPathFuzz : public QObject
{
    Q_OBJECT
private slots:
    void randomPaths();

private:
    QString randomPath(QRandomGenerator &rng);
};

QString TestLockPathFuzz::randomPath(QRandomGenerator &rng)
{
    // The book sign takes two UTF-16 units and 0xD800 is half of such a pair, so lengths and cuts
    // also meet broken text.
    static const QString pieces[] = {u"/"_s, u"."_s, u".."_s, u"../"_s, u"./"_s, QString(QChar(u'\0')),
                                     u"课件"_s, u"资料"_s, u" "_s, u"a"_s, u"Z"_s, u"\\"_s,
                                     u"\U0001F4DA"_s, QString(QChar(0xD800)), u"第 1 课"_s};
    // About 3 in 100 texts have 2000 to 5999 pieces; the others have 0 to 23, the upper bounds
    // being exclusive.
    const int n = rng.bounded(100) < 3 ? rng.bounded(2000, 6000) : rng.bounded(0, 24);
    QString out;
    for (int i = 0; i < n; ++i)
        out += pieces[rng.bounded(int(std::size(pieces)))];
    return out;
}

void TestLockPathFuzz::randomPaths()
{
    QRandomGenerator rng(20261216);
    TableFileSystem fs;
    for (int i = 0; i < 40; ++i) {
        QString p = u"/d"_s + randomPath(rng);
        // Entries must be proper paths: no NUL, no separator at the end, none doubled, and
        // something after /d. The inputs below are not cleaned this way.
        p.remove(QChar(u'\0'));
        while (p.endsWith(u'/'))
            p.chop(1);
        if (p.size() > 2 && !p.contains(u"//"))
            fs.add(p);
    }
    // Certain to be there, so the table has locked folders whatever the generator gives.
    fs.add(u"/d/课件.."_s);
    fs.add(u"/d/资料/课件.."_s, u"KEJIAN~1"_s);

    QElapsedTimer clock;
    clock.start();
    qint64 rounds = 0;
    // Whichever limit comes first ends the loop, so the number of rounds depends on the machine
    // although the inputs do not.
    while (clock.elapsed() < 3000 && rounds < 2000000) {
        ++rounds;
        const QString f = rng.bounded(4) == 0 ? u"/d"_s + randomPath(rng) : randomPath(rng);

        const QString trimmed = LockPath::TrimAtNull(f);
        QVERIFY(f.startsWith(trimmed));
        QVERIFY(!trimmed.contains(QChar(u'\0')));

        QString nPath;
        QString nName;
        LockPath::CutPathName(f, nPath, nName);
        QVERIFY(nPath.size() <= f.size() + 1);
        // The name is the tail of the input, except that one closing separator may have been
        // dropped: a/b/ may give b.
        QVERIFY(nName.isEmpty() || f.endsWith(nName) || f.endsWith(nName + u'/'));

        QVERIFY(f.startsWith(LockPath::NamedPath(f)));

        const QString s = LockPath::GetShortName(f, rng.bounded(2) == 1, fs);
        // An answer that is not empty has to lead to an entry in the table.
        QVERIFY(s.isEmpty() || fs.resolves(s));
        QVERIFY(s.size() <= f.size());

        for (auto d : {FolderLock::Direction::Lock, FolderLock::Direction::Unlock}) {
            const FolderLock::Paths paths = FolderLock::paths(d, f);
            // The unlock form may add "./" and nothing more: 课件.. has 4 units and 课件.../ has 6.
            QVERIFY(paths.oldPath.size() <= f.size() + 2);
        }
    }
    qInfo("%lld rounds", rounds);
    // Fails a run so slow that it tried hardly any paths.
    QVERIFY(rounds > 1000);
}

QTEST_GUILESS_MAIN(TestLockPathFuzz)
#include "tst_lockpath_fuzz.moc"
