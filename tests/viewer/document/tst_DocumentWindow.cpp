// The document frame in the viewer window, as a teacher sees it: "保存" in the window's
// corner covers nothing of the document, its scroll bars or a spreadsheet's headers, at any
// size of the window.

#include "HttpFolderServer.h"
#include "OfficeSamples.h"
#include "base/Settings.h"
#include "viewer/Fo.h"
#include "viewer/document/DocumentCanvas.h"
#include "viewer/document/DocumentFrame.h"
#include "viewer/document/SheetHeaderBar.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The part of a widget that shows, in the window's pixels: its parents clip it.
QRect shownRect(const QWidget *widget, const QWidget *window)
{
    // Starts from the full rectangle and cuts it by each parent in turn, stopping before the
    // window itself. A widget 200 wide at x 700 in a parent 800 wide leaves 100 pixels; one wholly
    // outside a parent leaves an empty rectangle. The window must be an ancestor of the widget, as
    // mapTo() requires.
    QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget *parent = widget->parentWidget(); parent && parent != window;
         parent = parent->parentWidget())
        shown &= QRect(parent->mapTo(window, QPoint(0, 0)), parent->size());
    return shown;
}
} // namespace

// Rows share one viewer for each document, because opening one may take minutes while a resize is
// quick. A row therefore starts from the size the row before it left.
class DocumentWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void saveButtonCoversNothing_data();
    void saveButtonCoversNothing();
    void cleanupTestCase();

private:
    Fo *viewerOf(const QString &name);

    QTemporaryDir m_site;
    OfficeSamples m_samples;
    std::unique_ptr<HttpFolderServer> m_http;
    Settings m_settings;
    std::map<QString, QPointer<Fo>> m_viewers; // one window a document, resized row by row
};

void DocumentWindowTest::initTestCase()
{
    QVERIFY(m_site.isValid());
    for (const auto &[name, text] : {std::pair{u"marks.xls"_s, u"Marks"_s},
                                     std::pair{u"slides.ppt"_s, u"First slide"_s},
                                     std::pair{u"lesson.doc"_s, u"Lesson plan for Monday"_s}}) {
        const QString error = m_samples.make(m_site.path(), name, text);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    m_http = std::make_unique<HttpFolderServer>(m_site.path());
    QVERIFY2(m_http->start(), qPrintable(m_http->errorString()));
    // The address of the folder itself, from an empty name; the viewers are given just the
    // document's name and these settings.
    m_settings.UploadBaseUrl = m_http->urlOf(QString()).toString();
    m_settings.AccountName = u"teacher"_s;
}

// The viewers were given a pointer to m_settings, so they are deleted here while that member still
// exists. A viewer already gone reads as null, which delete accepts.
void DocumentWindowTest::cleanupTestCase()
{
    for (auto &[name, viewer] : m_viewers)
        delete viewer;
}

Fo *DocumentWindowTest::viewerOf(const QString &name)
{
    // A reference into the map: the assignment below stores the new viewer for later rows, and a
    // viewer deleted meanwhile reads as null and is made again.
    QPointer<Fo> &viewer = m_viewers[name];
    if (viewer)
        return viewer;
    viewer = new Fo(ViewerContext{&m_settings}, name);
    viewer->resize(800, 600);
    QSignalSpy shown(viewer->documentFrame(), &DocumentFrame::shown);
    viewer->show();
    // A timeout only warns, with the frame's status text; the row itself fails at
    // isShowingDocument() in the test.
    if (!shown.wait(180000))
        qWarning() << "not shown:" << viewer->documentFrame()->statusText();
    return viewer;
}

void DocumentWindowTest::saveButtonCoversNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    // Three documents at six sizes give 18 rows, from roomy windows to very narrow, very flat and
    // tiny ones.
    for (const QString &name : {u"marks.xls"_s, u"slides.ppt"_s, u"lesson.doc"_s})
        for (const QSize size : {QSize(800, 600), QSize(1280, 960), QSize(640, 300), QSize(320, 480),
                                 QSize(1600, 240), QSize(120, 90)})
            QTest::addRow("%s %dx%d", qPrintable(name), size.width(), size.height()) << name << size;
}

void DocumentWindowTest::saveButtonCoversNothing()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    Fo *viewer = viewerOf(name);
    QVERIFY(viewer->documentFrame()->isShowingDocument());
    viewer->resize(size);
    // The window system may apply a resize later, so the size is polled, and pending events are
    // then handled before positions are read.
    QTRY_COMPARE(viewer->size(), size);
    QCoreApplication::processEvents();
    const QPushButton *button = viewer->saveButton();
    QVERIFY(button->isVisible());
    const QRect buttonRect = shownRect(button, viewer);
    // A button clipped away to nothing would overlap nothing, and the checks below would pass
    // without testing it.
    QVERIFY(!buttonRect.isEmpty());

    auto *canvas = viewer->documentFrame()->findChild<DocumentCanvas *>();
    QVERIFY(canvas && canvas->isVisible());
    // The viewport and the bars are listed apart from the canvas, so a failure names the part that
    // was covered. Headers that are not visible are skipped below.
    const QList<const QWidget *> parts{canvas->viewport(), canvas->horizontalScrollBar(),
                                       canvas->verticalScrollBar(),
                                       canvas->columnHeader(), canvas->rowHeader()};
    int shownParts = 0;
    for (const QWidget *part : parts) {
        if (!part->isVisible())
            continue;
        const QRect partRect = shownRect(part, viewer);
        // isVisible() stays true for a widget its parents clip away completely, so the clipped
        // rectangle is checked as well.
        if (partRect.isEmpty())
            continue;
        ++shownParts;
        // Touching is allowed: a part whose last pixel row is 99 does not intersect a button that
        // starts at 100.
        QVERIFY2(!partRect.intersects(buttonRect),
                 qPrintable(u"%1 at %2,%3 %4x%5 under the button at %6,%7 %8x%9"_s
                                .arg(part->objectName().isEmpty() ? QString::fromLatin1(part->metaObject()->className())
                                                                  : part->objectName())
                                .arg(partRect.x()).arg(partRect.y()).arg(partRect.width())
                                .arg(partRect.height()).arg(buttonRect.x()).arg(buttonRect.y())
                                .arg(buttonRect.width()).arg(buttonRect.height())));
    }
    // a window with room for a document shows it, and its scroll bars where it has more
    if (size.height() > 200) {
        // Of the six sizes only 120x90 is too low to get here. Without this check, a window
        // showing no part of the document would pass the loop above.
        QVERIFY(shownParts > 0);
        QVERIFY(!shownRect(canvas->viewport(), viewer).isEmpty());
    }
    // the sheet runs wider than every window here: its bar ends where the button begins
    if (name == u"marks.xls"_s && size.height() > 200) {
        const QRect bar = shownRect(canvas->horizontalScrollBar(), viewer);
        QVERIFY(canvas->horizontalScrollBar()->isVisible());
        // bottom() is the last pixel row inside the bar, so a strict "less than" still lets the
        // two touch: a bar 15 high at y 560 ends at 574, and a button at 575 passes.
        QVERIFY2(bar.bottom() < buttonRect.top(), qPrintable(u"bar to %1, button from %2"_s
                                                                 .arg(bar.bottom()).arg(buttonRect.top())));
    }
}

QTEST_MAIN(DocumentWindowTest)
#include "tst_DocumentWindow.moc"
