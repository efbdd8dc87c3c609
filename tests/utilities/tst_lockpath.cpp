// The folder lock's path routines and its algorithm on tables of paths.

#include "TableFileSystem.h"
#include "utilities/core/FolderLock.h"
#include "utilities/core/LockPath.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Runs the path routines of LockPath over tables of texts, then FolderLock over a TableFileSystem,
// so no real folder is touched. A locked folder is one whose name ends in two full stops.
// Unlocking asks for it in a longer form, the name plus "./", and GetShortName turns that form
// back into the entry it stands for. The lock cases check the result, the path that was looked for
// and the names left in the table, since a refused run must leave them as they were.
class TestLockPath : public QObject
{
    Q_OBJECT
private slots:
    void trimAtNull_data();
    void trimAtNull();
    void cutPathName_data();
    void cutPathName();
    void namedPath_data();
    void namedPath();
    void getShortName_data();
    void getShortName();
    void shortNamesWhereTheVolumeKeepsThem();
    void exactNameWins_data();
    void exactNameWins();
    void lockAndUnlock_data();
    void lockAndUnlock();
    void lockThatCannotTakeAccessIsUndone();
    void lockedElsewhereUnlocksHere();
    void unlockThatCannotGiveBackAccessSaysSo();
};

void TestLockPath::trimAtNull_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no NUL") << u"/d/资料"_s << u"/d/资料"_s;
    // The _s literal keeps its full length, so both NULs and the text behind them reach the
    // function.
    QTest::newRow("cut at the first NUL") << QString(u"/d/资\0料\0x"_s) << u"/d/资"_s;
    // A null and an empty QString compare equal, so the row accepts either.
    QTest::newRow("a buffer of NULs") << QString(260, QChar(u'\0')) << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestLockPath::trimAtNull()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(LockPath::TrimAtNull(text), expected);
}

void TestLockPath::cutPathName_data()
{
    QTest::addColumn<QString>("f");
    QTest::addColumn<QString>("nPath");
    QTest::addColumn<QString>("nName");
    QTest::newRow("plain") << u"/d/资料/课件"_s << u"/d/资料"_s << u"课件"_s;
    // The separator belongs to the "./" that marks the locked form, so it stays with the name;
    // after a plain name, as in the next row, it is dropped.
    QTest::newRow("locked part keeps its separator") << u"/d/资料/课件.../"_s << u"/d/资料"_s << u"课件.../"_s;
    QTest::newRow("trailing separator dropped") << u"/d/资料/课件/"_s << u"/d/资料"_s << u"课件"_s;
    // The same holds for the path half: after 资料.. the separator stays, while after a plain 资料 it
    // goes.
    QTest::newRow("locked folder above") << u"/d/资料../课件"_s << u"/d/资料../"_s << u"课件"_s;
    QTest::newRow("no separator") << u"课件"_s << u"课件"_s << QString();
    // A separator at index 0 does not count as a cut, so the whole text is the path and the name
    // is empty.
    QTest::newRow("first character not looked at") << u"/课件"_s << u"/课件"_s << QString();
    QTest::newRow("last character not looked at") << u"a/"_s << u"a"_s << QString();
    QTest::newRow("double separator") << u"/d//x"_s << u"/d"_s << u"x"_s;
    QTest::newRow("blanks") << u"/d/第 1 课/教 案"_s << u"/d/第 1 课"_s << u"教 案"_s;
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestLockPath::cutPathName()
{
    QFETCH(QString, f);
    // Both outputs start with old text, so a row that expects an empty name fails if the routine
    // leaves it unassigned.
    QString nPath = u"old"_s;
    QString nName = u"old"_s;
    LockPath::CutPathName(f, nPath, nName);
    QTEST(nPath, "nPath");
    QTEST(nName, "nName");
}

void TestLockPath::namedPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << u"/d/课件"_s << u"/d/课件"_s;
    QTest::newRow("locked mark without separator") << u"/d/课件.."_s << u"/d/课件"_s;
    // Only one thing comes off the end: here the separator goes and the two full stops stay.
    QTest::newRow("separator keeps the mark") << u"/d/课件../"_s << u"/d/课件.."_s;
    QTest::newRow("one full stop stays") << u"/d/v1."_s << u"/d/v1."_s;
    // Taking the mark off would leave a part with no name.
    QTest::newRow("a part of only full stops") << u"/d/.."_s << u"/d/.."_s;
    QTest::newRow("mark further up stays") << u"/d/资料../课件"_s << u"/d/资料../课件"_s;
}

void TestLockPath::namedPath()
{
    QFETCH(QString, path);
    QTEST(LockPath::NamedPath(path), "expected");
}

void TestLockPath::getShortName_data()
{
    QTest::addColumn<QString>("f");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain folder") << u"/d/资料/英语"_s << u"/d/资料/英语"_s;
    QTest::newRow("missing") << u"/d/资料/没有"_s << QString();
    // 课件.../ is read as the entry 课件.. followed by "./"; the answer is that entry's name with a
    // plain separator.
    QTest::newRow("locked name + ./ resolves to the entry") << u"/d/资料/课件.../"_s << u"/d/资料/课件../"_s;
    // The answer carries the spelling of the entry, Math, not the one that was typed.
    QTest::newRow("letter case does not matter") << u"/d/资料/MATH.../"_s << u"/d/资料/Math../"_s;
    QTest::newRow("a part below the resolved one") << u"/d/资料/课件.../第一单元"_s
                                                   << u"/d/资料/课件../第一单元"_s;
    // By the same reading 锁住../ is 锁住. followed by "./", and the table has only 锁住.. with two full
    // stops. The outer folder is not found, so nothing below it is either.
    QTest::newRow("X../ looks for X., not the locked X..") << u"/d/锁住../内层.../"_s << QString();
    // 英语 does exist, but without the mark it does not count as locked, so the "./" form finds
    // nothing.
    QTest::newRow("plain folder + ./ is no locked one") << u"/d/资料/英语./"_s << QString();
    QTest::newRow("name with a blank and dots") << u"/d/资料/第 1.2 课.../"_s << u"/d/资料/第 1.2 课../"_s;
    QTest::newRow("relative parts are no entries") << u"/d/资料/../资料/英语"_s << QString();
}

void TestLockPath::getShortName()
{
    QFETCH(QString, f);
    const TableFileSystem fs({u"/d/资料/课件.."_s, u"/d/资料/课件../第一单元"_s, u"/d/资料/英语"_s,
                              u"/d/资料/Math.."_s, u"/d/锁住../内层.."_s, u"/d/资料/第 1.2 课.."_s});
    // The flag must make no difference on this table, so each row runs with both values.
    for (bool all : {false, true})
        QTEST(LockPath::GetShortName(f, all, fs), "expected");
}

void TestLockPath::shortNamesWhereTheVolumeKeepsThem()
{
    TableFileSystem fs;
    fs.add(u"/d/资料/课件.."_s, u"KEJIAN~1"_s);
    // With a short name on record the answer ends in that name and has no separator after it,
    // unlike 课件../ in the table above.
    QCOMPARE(LockPath::GetShortName(u"/d/资料/课件.../"_s, false, fs), u"/d/资料/KEJIAN~1"_s);
}

// Names that differ only in case: the exact one wins; without it, one other match is
// taken and two are none.
void TestLockPath::exactNameWins_data()
{
    QTest::addColumn<QString>("f");
    QTest::addColumn<QString>("expected");
    QTest::newRow("capital") << u"/d/Unit 3.../"_s << u"/d/Unit 3../"_s;
    QTest::newRow("small") << u"/d/unit 3.../"_s << u"/d/unit 3../"_s;
    QTest::newRow("neither") << u"/d/UNIT 3.../"_s << QString();
    QTest::newRow("the only one in another case") << u"/d/LESSON.../"_s << u"/d/Lesson../"_s;
}

void TestLockPath::exactNameWins()
{
    QFETCH(QString, f);
    // Two entries differ only in case and Lesson.. has no such twin, which gives the exact, the
    // ambiguous and the single match.
    const TableFileSystem fs({u"/d/Unit 3.."_s, u"/d/unit 3.."_s, u"/d/Lesson.."_s});
    QTEST(LockPath::GetShortName(f, false, fs), "expected");
}

void TestLockPath::lockAndUnlock_data()
{
    QTest::addColumn<bool>("lock");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("oldPath");
    QTest::addColumn<QString>("after"); // the folder's name afterwards (empty: unchanged)

    using R = FolderLock::Result;
    // The child entry brings its parent folders into the table and later shows whether the
    // contents moved along.
    const QStringList plain{u"/d/资料/课件/第一单元"_s};
    const QStringList locked{u"/d/资料/课件../第一单元"_s};
    QTest::newRow("lock") << true << u"/d/资料/课件"_s << plain << int(R::Done) << u"/d/资料/课件"_s
                          << u"/d/资料/课件.."_s;
    // Outer blanks and the last separator come off first, so oldPath is the same as in the row
    // above.
    QTest::newRow("lock: blanks and trailing separator") << true << u"  /d/资料/课件/ "_s << plain
                                                         << int(R::Done) << u"/d/资料/课件"_s << u"/d/资料/课件.."_s;
    // The mark is taken off before the search, so the plain folder is found and gets the mark
    // once, not twice.
    QTest::newRow("lock: typed in locked form") << true << u"/d/资料/课件../"_s << plain << int(R::Done)
                                                << u"/d/资料/课件"_s << u"/d/资料/课件.."_s;
    // Both names exist, so the rename has no free target; neither entry may change.
    QTest::newRow("lock: locked name taken") << true << u"/d/资料/课件"_s
                                             << QStringList{u"/d/资料/课件"_s, u"/d/资料/课件.."_s}
                                             << int(R::Refused) << u"/d/资料/课件"_s << QString();
    QTest::newRow("lock: missing") << true << u"/d/资料/没有"_s << plain << int(R::NotFound)
                                   << u"/d/资料/没有"_s << QString();
    // A text with no separator in it goes through as an ordinary path that does not exist.
    QTest::newRow("lock: the prompt text") << true << u"请点击右边按钮选择要加锁或解锁的文件夹"_s << plain
                                           << int(R::NotFound) << u"请点击右边按钮选择要加锁或解锁的文件夹"_s
                                           << QString();
    // The typed 课件.. gains "./" and becomes 课件.../, the form that stands for the locked entry.
    QTest::newRow("unlock") << false << u"/d/资料/课件.."_s << locked << int(R::Done)
                            << u"/d/资料/课件.../"_s << u"/d/资料/课件"_s;
    QTest::newRow("unlock: trailing separator") << false << u"/d/资料/课件../"_s << locked << int(R::Done)
                                                << u"/d/资料/课件.../"_s << u"/d/资料/课件"_s;
    // 课件 becomes 课件./, which asks for a locked folder; the plain one does not answer to it.
    QTest::newRow("unlock: plain folder is not locked") << false << u"/d/资料/课件"_s << plain
                                                        << int(R::NotFound) << u"/d/资料/课件./"_s << QString();
    QTest::newRow("unlock: plain name taken") << false << u"/d/资料/课件.."_s
                                              << QStringList{u"/d/资料/课件"_s, u"/d/资料/课件.."_s}
                                              << int(R::Refused) << u"/d/资料/课件.../"_s << QString();
    // The same path resolves to nothing in getShortName_data: a folder inside a locked one is out
    // of reach until the outer one is unlocked.
    QTest::newRow("unlock: inside a locked folder") << false << u"/d/锁住../内层.."_s
                                                    << QStringList{u"/d/锁住../内层.."_s} << int(R::NotFound)
                                                    << u"/d/锁住../内层.../"_s << QString();
}

void TestLockPath::lockAndUnlock()
{
    QFETCH(bool, lock);
    QFETCH(QString, text);
    QFETCH(QStringList, before);
    QFETCH(int, result);
    QFETCH(QString, oldPath);
    QFETCH(QString, after);
    TableFileSystem fs(before);
    // Taken from the table, not from the before column, because the table also lists the parent
    // folders.
    const QStringList pathsBefore = fs.paths();
    FolderLock folderLock(fs);
    const auto outcome = folderLock.run(lock ? FolderLock::Direction::Lock : FolderLock::Direction::Unlock, text);
    QCOMPARE(int(outcome.result), result);
    QCOMPARE(outcome.oldPath, oldPath);
    // An empty name means that the run must have changed nothing, whatever the reason for its
    // result.
    if (after.isEmpty()) {
        QCOMPARE(fs.paths(), pathsBefore);
        return;
    }
    QVERIFY2(fs.paths().contains(after), qPrintable(fs.paths().join(u' ')));
    // A row that names a folder in the after column therefore needs 第一单元 in its table.
    QVERIFY(fs.paths().contains(after + u"/第一单元"_s)); // the contents move with it
    // The access state has to follow the name: taken away after a lock, given back after an
    // unlock.
    QCOMPARE(fs.locked(after), lock);
}

void TestLockPath::lockThatCannotTakeAccessIsUndone()
{
    TableFileSystem fs({u"/d/资料/课件"_s});
    fs.failAccess = true;
    FolderLock folderLock(fs);
    QCOMPARE(folderLock.run(FolderLock::Direction::Lock, u"/d/资料/课件"_s).result, FolderLock::Result::Refused);
    // The plain name must stand at the end, or a folder would carry the mark while still open. The
    // extra brackets keep the commas of the list from splitting the macro's arguments.
    QCOMPARE(fs.paths(), (QStringList{u"/d"_s, u"/d/资料"_s, u"/d/资料/课件"_s}));
}

void TestLockPath::lockedElsewhereUnlocksHere()
{
    // The name is the whole state: a folder that only carries the mark unlocks.
    TableFileSystem fs({u"/d/课件.."_s});
    FolderLock folderLock(fs);
    QCOMPARE(folderLock.run(FolderLock::Direction::Unlock, u"/d/课件.."_s).result, FolderLock::Result::Done);
    QCOMPARE(fs.paths(), (QStringList{u"/d"_s, u"/d/课件"_s}));
    // The same object locks the folder again, so the round trip goes 课件.., 课件, 课件.. and the first
    // run must leave nothing behind that blocks the second.
    QCOMPARE(folderLock.run(FolderLock::Direction::Lock, u"/d/课件"_s).result, FolderLock::Result::Done);
    QCOMPARE(fs.paths(), (QStringList{u"/d"_s, u"/d/课件.."_s}));
}

void TestLockPath::unlockThatCannotGiveBackAccessSaysSo()
{
    TableFileSystem fs({u"/d/课件.."_s});
    fs.failAccess = true;
    FolderLock folderLock(fs);
    // The same failure that makes a lock end as Refused has its own result here, so a caller can
    // tell it from an unlock that was turned down.
    QCOMPARE(folderLock.run(FolderLock::Direction::Unlock, u"/d/课件.."_s).result,
             FolderLock::Result::AccessNotRestored);
}

QTEST_GUILESS_MAIN(TestLockPath)
#include "tst_lockpath.moc"
