/*
 * Runs FileNameCheck over tables of names and checks both of its answers: plainName for a name
 * that is to be used, newName for one about to be created. Each _data function fills the rows for
 * the slot it is named after, which Qt Test then runs once for each row. Together the tables pin
 * how the two checks relate: a name refused by plainName is refused by newName with the same
 * message, while the Windows table holds names that pass the first and fail the second. The slots
 * share no state, so a row can be added or run alone.
 */
#include "store/FileNameCheck.h"
#include "store/StoreError.h"
#include "store/StoreMessages.h"

#include <QTest>

using namespace Qt::StringLiterals;

class FileNameCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void plainNamesPass_data();
    void plainNamesPass();
    void unsafeNamesAreRefused_data();
    void unsafeNamesAreRefused();
    void namesWindowsCannotSaveAreRefusedForNewFiles_data();
    void namesWindowsCannotSaveAreRefusedForNewFiles();
    void newNamesPass_data();
    void newNamesPass();
};

namespace {
QString withUnit(const QString &before, char16_t unit, const QString &after = {})
{
    return before + QChar(unit) + after;
}
} // namespace

void FileNameCheckTest::plainNamesPass_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("ordinary") << u"教案.doc"_s;
    QTest::newRow("spaces") << u"  第 1 课 .ppt  "_s;
    QTest::newRow("quotes") << u"it's \"final\".txt"_s;
    QTest::newRow("url characters") << u"100% #1 ?.txt"_s;
    // Here %2F is three ordinary characters. A check that decoded the name first would see a
    // separator and refuse it.
    QTest::newRow("encoded slash stays text") << u"a%2Fb.txt"_s;
    QTest::newRow("dots inside") << u"a..b"_s;
    QTest::newRow("leading dots") << u"..hidden"_s;
    // Only "." and ".." are special as whole names, so three dots pass here; newName refuses them
    // for ending in a dot.
    QTest::newRow("three dots") << u"..."_s;
    QTest::newRow("255 characters") << QString(251, u'x') + u".txt"_s;
}

void FileNameCheckTest::plainNamesPass()
{
    QFETCH(QString, name);
    const Status status = FileNameCheck::plainName(name);
    QVERIFY2(status.ok(), qPrintable(status.message()));
}

void FileNameCheckTest::unsafeNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("dot") << u"."_s;
    QTest::newRow("dot dot") << u".."_s;
    QTest::newRow("parent path") << u"../x.txt"_s;
    QTest::newRow("parent path, backslash") << u"..\\x.txt"_s;
    QTest::newRow("trailing parent") << u"x/.."_s;
    QTest::newRow("folder") << u"sub/x.txt"_s;
    QTest::newRow("absolute") << u"/etc/passwd"_s;
    QTest::newRow("windows path") << u"C:\\x.txt"_s;
    QTest::newRow("CR LF command") << u"x.txt\r\nDELE y.txt"_s;
    QTest::newRow("LF") << u"x\n.txt"_s;
    // Breaks two rules at once; whichever one answers, the message must stay on one line.
    QTest::newRow("folder and LF") << u"sub/x\n.txt"_s;
    QTest::newRow("tab") << u"x\t.txt"_s;
    // The _s literal carries its length, so the NUL stays inside a string of six characters. Built
    // from a bare pointer, the name would end after "x" and be an ordinary one.
    QTest::newRow("NUL") << QString(u"x\0.txt"_s);
    QTest::newRow("DEL") << u"x\x7f.txt"_s;
    QTest::newRow("C1 control") << u"x\u0085.txt"_s;
    // Each would reach the server and the disk as "a?", the name of another file.
    QTest::newRow("lone high surrogate") << withUnit(u"a"_s, 0xD800);
    QTest::newRow("lone low surrogate") << withUnit(u"a"_s, 0xDC00);
    QTest::newRow("lone surrogate first") << withUnit({}, 0xDBFF, u"a.txt"_s);
    // Both halves are present but in the wrong order, so they form no pair.
    QTest::newRow("surrogates swapped") << withUnit(withUnit(u"a"_s, 0xDC00), 0xD800, u".txt"_s);
    // 0xD83D needs a unit from DC00 to DFFF after it, and "b" is not one.
    QTest::newRow("high surrogate before a letter") << withUnit(u"a"_s, 0xD83D, u"b"_s);
}

void FileNameCheckTest::unsafeNamesAreRefused()
{
    QFETCH(QString, name);
    const Status status = FileNameCheck::plainName(name);
    QVERIFY(!status.ok());
    QCOMPARE(storeErrorOf(status.failure()), StoreError::InvalidName);
    QVERIFY(!status.message().isEmpty());
    // The message is shown in one box line: it must not carry the name's line breaks.
    QVERIFY(!status.message().contains(u'\n') && !status.message().contains(u'\r'));
    // Nor a half character that no font can show.
    QVERIFY(status.message().isValidUtf16());
    // What may not be used at all may not be created either, for the same reason.
    const Status creating = FileNameCheck::newName(name);
    QVERIFY(!creating.ok());
    QCOMPARE(creating.message(), status.message());
}

// Names that reach a path and a command safely, but that the school's Windows machines
// cannot save, or that a web address cannot carry (it decodes a noncharacter into U+FFFD,
// the name of another file): refused for a new or renamed file only.
void FileNameCheckTest::namesWindowsCannotSaveAreRefusedForNewFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // The row title and the expected message are both built from the name, so the log says which
    // name failed and the text has to match exactly.
    const auto reserved = [](const QString &name) {
        QTest::addRow("character %s", qPrintable(name)) << name
                                                        << StoreMessages::nameWithReserved(name);
    };
    // Between them these names hold the seven characters Windows reserves besides the two slashes,
    // which plainName already refuses.
    for (const QString &name : {u"a<b.txt"_s, u"a>b.txt"_s, u"10:30 课表.doc"_s,
                                u"\"quoted\".txt"_s, u"a|b.txt"_s, u"why?.txt"_s, u"a?"_s,
                                u"*.txt"_s})
        reserved(name);
    const auto trailing = [](const char *row, const QString &name) {
        QTest::newRow(row) << name << StoreMessages::nameWithTrailingDot(name);
    };
    trailing("trailing dot", u"教案."_s);
    trailing("trailing blank", u"教案.doc "_s);
    trailing("trailing dots and blanks", u"a . ."_s);
    trailing("only dots", u"..."_s);
    trailing("only a blank", u" "_s);
    const auto device = [](const QString &name) {
        QTest::addRow("device %s", qPrintable(name)) << name << StoreMessages::deviceName(name);
    };
    // Device names count in either letter case and whatever follows the first dot: "nul.tar.gz" is
    // judged by "nul". Blanks before the dot change nothing, and superscript digits count as port
    // numbers.
    for (const QString &name :
         {u"CON"_s, u"con"_s, u"Prn.txt"_s, u"aux.doc"_s, u"NUL"_s, u"nul.tar.gz"_s,
          u"COM1"_s, u"com9.log"_s, u"COM0"_s, u"LPT1"_s, u"lpt5.txt"_s, u"LPT9"_s,
          u"CON .txt"_s, u"COM\u00B9"_s, u"lpt\u00B3.txt"_s})
        device(name);
    const QString noncharacter = StoreMessages::nameWithNoncharacter();
    // U+FFFE is the only fault here: the other marks also stand in a row of newNamesPass_data,
    // where they are allowed.
    QTest::newRow("noncharacter U+FFFE") << u"5J\uFFFE\u200E\uFF11\u200D\u200E"_s << noncharacter;
    QTest::newRow("noncharacter U+FFFF") << u"\uFFFF.doc"_s << noncharacter;
    QTest::newRow("noncharacter U+FDD0") << u"课\uFDD0.doc"_s << noncharacter;
    // U+10FFFF is stored as the units DBFF DFFF, neither of them a noncharacter, so a check of
    // single units would miss it.
    QTest::newRow("noncharacter beyond the BMP") << u"a\U0010FFFF.doc"_s << noncharacter;
}

void FileNameCheckTest::namesWindowsCannotSaveAreRefusedForNewFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    // Passing plainName first shows that the refusal comes from the rules for new files alone.
    const Status plain = FileNameCheck::plainName(name);
    QVERIFY2(plain.ok(), qPrintable(plain.message()));
    const Status creating = FileNameCheck::newName(name);
    QVERIFY(!creating.ok());
    QCOMPARE(storeErrorOf(creating.failure()), StoreError::InvalidName);
    QCOMPARE(creating.message(), message);
}

// Close to a refused name, but fine on every system.
void FileNameCheckTest::newNamesPass_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("ordinary") << u"教案.doc"_s;
    QTest::newRow("leading blanks") << u"  第 1 课.ppt"_s;
    QTest::newRow("inner blanks and dots") << u"a . b.txt"_s;
    QTest::newRow("leading dot") << u".profile"_s;
    QTest::newRow("url characters") << u"100% #1 &a=b.txt"_s;
    QTest::newRow("device name inside") << u"CONSOLE.txt"_s;
    QTest::newRow("device name as extension") << u"a.con"_s;
    // Blanks are ignored only after a device name; one in front makes it another name.
    QTest::newRow("device name after a blank") << u" CON"_s;
    QTest::newRow("device name with a suffix") << u"nul-file.txt"_s;
    QTest::newRow("port number too long") << u"COM10"_s;
    QTest::newRow("port without number") << u"LPT.txt"_s;
    QTest::newRow("port with a letter") << u"COMA"_s;
    // QChar::isDigit is true for this digit, so a port check built on it would wrongly refuse the
    // name.
    QTest::newRow("port with a full-width digit") << u"COM\uFF11"_s;
    QTest::newRow("full-width question mark") << u"为什么？.txt"_s;
    QTest::newRow("pair of surrogates") << u"\U0001F600.txt"_s;
    QTest::newRow("replacement character and marks") << u"5J\uFFFD\u200E\uFF11\u200D.doc"_s;
    // These are the neighbours of the refused ranges: U+FFFD comes just before U+FFFE, and U+FDCF
    // and U+FDF0 frame U+FDD0 to U+FDEF.
    QTest::newRow("last character before the noncharacters") << u"\uFFFD\uFDCF\uFDF0.doc"_s;
    QTest::newRow("255 characters") << QString(251, u'x') + u".txt"_s;
}

void FileNameCheckTest::newNamesPass()
{
    QFETCH(QString, name);
    const Status status = FileNameCheck::newName(name);
    QVERIFY2(status.ok(), qPrintable(status.message()));
}

QTEST_GUILESS_MAIN(FileNameCheckTest)
#include "tst_FileNameCheck.moc"
