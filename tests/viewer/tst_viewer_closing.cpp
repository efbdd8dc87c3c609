// Viewers closed or replaced while their file still comes over http: a picture, a PDF or
// a Flash movie whose server stops sending. Nothing of the closed viewer runs afterwards;
// in the sanitizer build a handler run on a page half taken down is a fault.

#include "ViewerTestSupport.h"
#include "base/Settings.h"
#include "viewer/Fo.h"
#include "viewer/flash/FlashPlayer.h"
#include "viewer/media/MediaPane.h"

#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

class TestViewerClosing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void closedOrReplacedMidFetch_data();
    void closedOrReplacedMidFetch();

private:
    UploadServer m_server;
    Settings m_settings;
};

void TestViewerClosing::initTestCase()
{
    const QString problem = m_server.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(TestMedia::png(m_server.folder(), u"板书.png"_s).isEmpty());
    QVERIFY(TestMedia::pdf(m_server.folder(), u"讲义.pdf"_s, 6).isEmpty());
    QVERIFY(TestMedia::swf(m_server.folder(), u"课件.swf"_s, 4).isEmpty());
    // every file comes in part, then the server sends nothing more
    QUrl stalled(m_server.uploadBaseUrl());
    stalled.setPath(u"/stall"_s + stalled.path());
    m_settings.UploadBaseUrl = stalled.toString();
}

void TestViewerClosing::closedOrReplacedMidFetch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("replaced"); // by a second viewer, as a double-click on the grid does
    for (const QString &name : {u"板书.png"_s, u"讲义.pdf"_s, u"课件.swf"_s}) {
        QTest::newRow(qPrintable(name + u", closed"_s)) << name << false;
        QTest::newRow(qPrintable(name + u", replaced"_s)) << name << true;
    }
}

void TestViewerClosing::closedOrReplacedMidFetch()
{
    QFETCH(QString, name);
    QFETCH(bool, replaced);
    QPointer<Fo> fo = new Fo(ViewerContext{&m_settings}, name);
    int heard = 0;
    const auto count = [&heard] { ++heard; };
    if (name.endsWith(u".swf"))
        connect(fo->flashPlayer(), &FlashPlayer::failed, this, count);
    else
        connect(fo->mediaPlayer(), &MediaPane::failed, this, count);
    fo->show();
    QTest::qWait(300); // the first part is in; the rest never comes
    QCOMPARE(heard, 0);

    if (replaced) {
        delete fo.data();
        QPointer<Fo> next = new Fo(ViewerContext{&m_settings}, u"板书.png"_s);
        next->show();
        QTest::qWait(100);
        next->close();
    } else {
        fo->close();
    }
    QTRY_VERIFY(fo.isNull());
    QTest::qWait(100);
    QCOMPARE(heard, 0);
}

QTEST_MAIN(TestViewerClosing)
#include "tst_viewer_closing.moc"
