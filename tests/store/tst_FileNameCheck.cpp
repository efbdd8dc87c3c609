#include "store/FileNameCheck.h"
#include "store/StoreError.h"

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
};

void FileNameCheckTest::plainNamesPass_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("ordinary") << u"教案.doc"_s;
    QTest::newRow("spaces") << u"  第 1 课 .ppt  "_s;
    QTest::newRow("quotes") << u"it's \"final\".txt"_s;
    QTest::newRow("url characters") << u"100% #1 ?.txt"_s;
    QTest::newRow("encoded slash stays text") << u"a%2Fb.txt"_s;
    QTest::newRow("dots inside") << u"a..b"_s;
    QTest::newRow("leading dots") << u"..hidden"_s;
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
    QTest::newRow("folder and LF") << u"sub/x\n.txt"_s;
    QTest::newRow("tab") << u"x\t.txt"_s;
    QTest::newRow("NUL") << QString(u"x\0.txt"_s);
    QTest::newRow("DEL") << u"x\x7f.txt"_s;
    QTest::newRow("C1 control") << u"x\u0085.txt"_s;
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
}

QTEST_GUILESS_MAIN(FileNameCheckTest)
#include "tst_FileNameCheck.moc"
