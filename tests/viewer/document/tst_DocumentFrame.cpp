// The document frame against the real office kit in its helper process: documents
// made by LibreOffice, fetched over a loopback HTTP server, painted offscreen.

#include "FrameProbe.h"
#include "HttpFolderServer.h"
#include "OfficeSamples.h"
#include "ScriptedPrompter.h"
#include "viewer/document/DocumentCanvas.h"
#include "viewer/document/DocumentFrame.h"
#include "viewer/document/DocumentMessages.h"
#include "viewer/document/OfficeKit.h"
#include "viewer/document/SheetHeaderBar.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {
// Drives a frame through openings, scrolling, zooming, typing and lost helpers, and judges it by
// grabbed pixels, status text and signals. The documents are made once, then the tests load them
// over HTTP or as local files. The helpers above the test class put header cells and painted
// pixels into the same frame coordinates so that they can be compared. All tests share the one
// OfficeKit::shared(), so a test that changes its timeouts or paths has to set them back for the
// next. This limit is for one opening, in milliseconds.
constexpr int OpenTimeoutMs = 180000;

DocumentCanvas *canvasOf(DocumentFrame &frame)
{
    return frame.findChild<DocumentCanvas *>();
}

// Ctrl and the wheel over the middle of the document, notches up (in) or down (out).
void zoomWithWheel(DocumentCanvas *canvas, int notches)
{
    // The event goes to the viewport, in its own coordinates. All notches travel in a single
    // event, at 120 units of angle each, so -2 becomes -240. sendEvent delivers it before
    // returning, which lets the caller read the new zoom on the next line.
    QWidget *view = canvas->viewport();
    const QPointF at(view->width() / 2.0, view->height() / 2.0);
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
}

// A cell header shown where the frame draws it, in the frame's pixels.
struct HeaderCell
{
    QString label;
    QRect rect;
};

// Only the top left corner needs mapping, because a child widget's pixels are the same size as the
// frame's. The results can then be laid over a picture from frame.grab().
QList<HeaderCell> headerCells(DocumentFrame &frame, SheetHeaderBar *bar)
{
    QList<HeaderCell> cells;
    for (const SheetHeaderBar::Shown &shown : bar->shownCells())
        cells.append({shown.label, QRect(bar->mapTo(&frame, shown.rect.topLeft()), shown.rect.size())});
    return cells;
}

// Of the pixels along a line of the picture, the share that are the kit's grey grid line
// (neither the white of a cell nor the ink of its text).
double gridShare(const QImage &picture, QPoint from, QPoint step, int count)
{
    // Samples count pixels, starting at from and moving by step, which must all lie inside the
    // picture. Greys 121 to 234 count as grid. With 170 such pixels out of 200 the share is 0.85.
    // An empty line gives 0.0, which the callers read as no grid line.
    int grid = 0;
    for (int i = 0; i < count; ++i) {
        const int grey = qGray(picture.pixel(from + step * i));
        if (grey > 120 && grey < 235)
            ++grid;
    }
    return count > 0 ? double(grid) / count : 0.0;
}

// Where the headers say a column or row ends, the painted sheet has its grid line, and
// nowhere inside the cell; an empty string when they line up for every cell fully in view.
QString headersMisplaced(DocumentFrame &frame)
{
    DocumentCanvas *canvas = canvasOf(frame);
    const QImage picture = frame.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect view(canvas->viewport()->mapTo(&frame, QPoint(0, 0)), canvas->viewport()->size());
    const QList<HeaderCell> columns = headerCells(frame, canvas->columnHeader());
    const QList<HeaderCell> rows = headerCells(frame, canvas->rowHeader());
    // Headers may come later than the document, so too few of them is an answer that makes the
    // retrying caller ask again. The check also makes the first() and last() calls below valid.
    if (columns.size() < 3 || rows.size() < 5)
        return u"headers not shown yet"_s;
    // along the rows' and columns' extent, clear of the edges
    const int top = std::max(view.top(), rows.first().rect.top()) + 2;
    const int bottom = std::min(view.bottom(), rows.last().rect.bottom()) - 2;
    const int left = std::max(view.left(), columns.first().rect.left()) + 2;
    const int right = std::min(view.right(), columns.last().rect.right()) - 2;
    int checked = 0;
    for (const HeaderCell &column : columns) {
        // A cell cut off by the view has an edge or a middle that cannot be sampled, and in a cell
        // under 6 pixels the middle lies too close to the edge to tell them apart.
        if (column.rect.left() < view.left() || column.rect.right() > view.right() || column.rect.width() < 6)
            continue;
        // QRect::right() is the last pixel inside the rectangle, so the grid line is expected on
        // the cell's own last pixel. A header at x 100 that is 80 wide is sampled at 179 for its
        // edge and at 139 for its middle.
        const double edge = gridShare(picture, {column.rect.right(), top}, {0, 1}, bottom - top);
        const double inside = gridShare(picture, {column.rect.center().x(), top}, {0, 1}, bottom - top);
        // Neither share has to be perfect, since other things may be painted across the line. Over
        // 600 pixels the edge needs at least 480 of grid grey, and the middle may have at most
        // 180.
        if (edge < 0.8 || inside > 0.3)
            return u"column %1 at x %2: grid %3 at its edge, %4 inside"_s.arg(column.label)
                .arg(column.rect.right()).arg(edge).arg(inside);
        ++checked;
    }
    for (const HeaderCell &row : rows) {
        if (row.rect.top() < view.top() || row.rect.bottom() > view.bottom() || row.rect.height() < 6)
            continue;
        const double edge = gridShare(picture, {left, row.rect.bottom()}, {1, 0}, right - left);
        const double inside = gridShare(picture, {left, row.rect.center().y()}, {1, 0}, right - left);
        if (edge < 0.8 || inside > 0.3)
            return u"row %1 at y %2: grid %3 at its edge, %4 inside"_s.arg(row.label)
                .arg(row.rect.bottom()).arg(edge).arg(inside);
        ++checked;
    }
    // Columns and rows count together here. Without a minimum, a view in which every cell was
    // skipped would pass with nothing compared.
    return checked >= 8 ? QString() : u"only %1 cells in view"_s.arg(checked);
}

// A column's letters as its number: A 1, Z 26, AA 27.
int columnNumber(const QString &letters)
{
    // Reads the letters as digits of base 26 that run from 1 to 26, with no zero. For AB the
    // number goes 1, then 1 * 26 + 2 = 28. Only capitals A to Z give a meaningful result.
    int number = 0;
    for (QChar letter : letters)
        number = number * 26 + (letter.unicode() - u'A' + 1);
    return number;
}
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name, which then runs once per row and reads its values
// with QFETCH.
class DocumentFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensAndPaints_data();
    void opensAndPaints();
    void lastOpeningWins();
    void sheetHeadersFollowTheCells_data();
    void sheetHeadersFollowTheCells();
    void presentationFitsTheWidth_data();
    void presentationFitsTheWidth();
    void helperGoneMidView_data();
    void helperGoneMidView();
    void failuresAreShown_data();
    void failuresAreShown();
    void unopenableKindOffersDefaultApplication_data();
    void unopenableKindOffersDefaultApplication();
    void withoutOfficeKitSaysSo_data();
    void withoutOfficeKitSaysSo();

private:
    bool open(DocumentFrame &frame, const QUrl &address);

    // Members are destroyed in reverse order, so the server declared below stops before the folder
    // it serves is removed.
    QTemporaryDir m_site;
    OfficeSamples m_samples;
    std::unique_ptr<HttpFolderServer> m_http;
};

// Runs once before the other slots and their _data tables, which is why those tables can already
// use m_http. A failed check here keeps Qt Test from running the tests.
void DocumentFrameTest::initTestCase()
{
    QVERIFY(m_site.isValid());
    for (const auto &[name, text] : {std::pair{u"lesson.doc"_s, u"Lesson plan for Monday"_s},
                                     std::pair{u"marks.xls"_s, u"Marks"_s},
                                     std::pair{u"slides.ppt"_s, u"First slide"_s},
                                     std::pair{u"notes.docx"_s, u"Notes to cut short"_s}}) {
        const QString error = m_samples.make(m_site.path(), name, text);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    // A document cut short in transfer: the kit cannot load it.
    QFile cut(m_site.filePath(u"notes.docx"_s));
    // ReadWrite keeps the file's content. WriteOnly alone would empty it on opening, and half of
    // its size would then be zero.
    QVERIFY(cut.open(QIODevice::ReadWrite));
    QVERIFY(cut.resize(cut.size() / 2));
    cut.close();
    QFile mbd(m_site.filePath(u"grades.mbd"_s));
    QVERIFY(mbd.open(QIODevice::WriteOnly));
    mbd.write("Standard Jet DB\0not for the office kit", 40);
    mbd.close();

    m_http = std::make_unique<HttpFolderServer>(m_site.path());
    QVERIFY2(m_http->start(), qPrintable(m_http->errorString()));
}

// Shows the frame at 900 by 700 and returns true once the document shows. It returns false after a
// failure, whose message is printed, and also when the time runs out.
bool DocumentFrameTest::open(DocumentFrame &frame, const QUrl &address)
{
    frame.resize(900, 700);
    frame.show();
    // Both spies are in place before load(), so a signal sent during the call itself is recorded
    // too.
    QSignalSpy shown(&frame, &DocumentFrame::shown);
    QSignalSpy failed(&frame, &DocumentFrame::failed);
    frame.load(address);
    const QDeadlineTimer deadline(OpenTimeoutMs);
    // Waiting for either signal ends a failed opening at once instead of after the full three
    // minutes. qWait keeps the event loop running, without which the frame could make no progress.
    while (shown.isEmpty() && failed.isEmpty() && !deadline.hasExpired())
        QTest::qWait(50);
    if (!failed.isEmpty())
        qWarning() << "frame failed:" << failed.first().first().toString();
    return !shown.isEmpty();
}

void DocumentFrameTest::opensAndPaints_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Word") << u"lesson.doc"_s;
    QTest::newRow("Excel") << u"marks.xls"_s;
    QTest::newRow("PowerPoint") << u"slides.ppt"_s;
}

void DocumentFrameTest::opensAndPaints()
{
    QFETCH(QString, name);
    DocumentFrame frame;
    QVERIFY(open(frame, m_http->urlOf(name)));
    QVERIFY(frame.isShowingDocument());
    QCOMPARE(frame.statusText(), QString());
    // The document's words are ink on the screen, not just white paper...
    QTRY_VERIFY_WITH_TIMEOUT(FrameProbe::inkPixels(frame) > 40, 20000);
    // ...and what lies around the pages is painted too, not left as it was in memory.
    QTest::qWait(1000);
    // Compared once, after the pause, and not retried: a count taken too early could include tiles
    // still on their way.
    QCOMPARE(FrameProbe::colouredPixels(frame), 0);
}

// Takes a picture of the spreadsheet opened on its own, then opens it in a second frame right
// after the slides. Equal pictures mean that nothing of the slides was left behind.
void DocumentFrameTest::lastOpeningWins()
{
    const QUrl slides = QUrl::fromLocalFile(m_site.filePath(u"slides.ppt"_s));
    const QUrl marks = QUrl::fromLocalFile(m_site.filePath(u"marks.xls"_s));
    DocumentFrame alone;
    QVERIFY(open(alone, marks));
    QTest::qWait(2000);
    const QImage expected = alone.grab().toImage();

    // The kit is already loading the slides when the frame is asked for the marks.
    DocumentFrame frame;
    // Has to match the size that open() gave the reference frame, or the two pictures could never
    // be equal.
    frame.resize(900, 700);
    frame.show();
    QSignalSpy shown(&frame, &DocumentFrame::shown);
    frame.load(slides);
    QTest::qWait(50);
    frame.load(marks);
    QVERIFY(shown.wait(OpenTimeoutMs));
    QTest::qWait(2000);
    QCOMPARE(frame.grab().toImage(), expected);
    // Checked after the two second pause, so that a late signal from the slides' opening would be
    // counted as well.
    QCOMPARE(shown.size(), 1);
}

void DocumentFrameTest::sheetHeadersFollowTheCells_data()
{
    QTest::addColumn<int>("across");   // pixels scrolled to the right
    QTest::addColumn<int>("down");     // pixels scrolled down
    QTest::addColumn<int>("notches");  // Ctrl and the wheel, in (+) or out (-)
    QTest::newRow("as opened") << 0 << 0 << 0;
    QTest::newRow("scrolled") << 700 << 500 << 0;
    QTest::newRow("zoomed in") << 0 << 0 << 3;
    QTest::newRow("zoomed out, then scrolled") << 250 << 150 << -2;
    QTest::newRow("zoomed in, then scrolled") << 400 << 300 << 2;
}

// The header over a column is that column: its edges lie on the painted grid, and a number
// typed into the cell under a column's and a row's header lands in that cell of the sheet.
void DocumentFrameTest::sheetHeadersFollowTheCells()
{
    QFETCH(int, across);
    QFETCH(int, down);
    QFETCH(int, notches);
    DocumentFrame frame;
    QVERIFY(open(frame, m_http->urlOf(u"marks.xls"_s)));
    DocumentCanvas *canvas = canvasOf(frame);
    QVERIFY(canvas->columnHeader()->isVisible() && canvas->rowHeader()->isVisible());
    // headersMisplaced() takes a new picture on each try, and its text names the cell that is off
    // if the time runs out.
    QTRY_COMPARE_WITH_TIMEOUT(headersMisplaced(frame), QString(), 20000);
    QCOMPARE(headerCells(frame, canvas->columnHeader()).first().label, u"A"_s);
    QCOMPARE(headerCells(frame, canvas->rowHeader()).first().label, u"1"_s);
    // the headers lie beside the sheet, not over it
    const QRect view(canvas->viewport()->mapTo(&frame, QPoint(0, 0)), canvas->viewport()->size());
    QVERIFY(!QRect(canvas->columnHeader()->mapTo(&frame, QPoint(0, 0)), canvas->columnHeader()->size())
                 .intersects(view));
    QVERIFY(!QRect(canvas->rowHeader()->mapTo(&frame, QPoint(0, 0)), canvas->rowHeader()->size())
                 .intersects(view));

    if (notches != 0) {
        zoomWithWheel(canvas, notches);
        QVERIFY(notches > 0 ? canvas->zoomPercent() > 100 : canvas->zoomPercent() < 100);
    }
    // Scrolling comes after zooming because the zoom changes how many pixels the sheet takes up,
    // and with that the scroll bars' range.
    canvas->horizontalScrollBar()->setValue(across);
    canvas->verticalScrollBar()->setValue(down);
    // A scroll bar clamps its value to its range, so reading the values back proves that the sheet
    // really could scroll that far.
    QCOMPARE(canvas->horizontalScrollBar()->value(), across);
    QCOMPARE(canvas->verticalScrollBar()->value(), down);
    QTRY_COMPARE_WITH_TIMEOUT(headersMisplaced(frame), QString(), 20000);

    // the cell under the second whole column header and the third whole row header
    const auto whole = [&view](const QList<HeaderCell> &cells, bool columns) {
        QList<HeaderCell> inView;
        for (const HeaderCell &cell : cells)
            if (columns ? cell.rect.left() >= view.left() && cell.rect.right() <= view.right()
                        : cell.rect.top() >= view.top() && cell.rect.bottom() <= view.bottom())
                inView.append(cell);
        return inView;
    };
    const QList<HeaderCell> columns = whole(headerCells(frame, canvas->columnHeader()), true);
    const QList<HeaderCell> rows = whole(headerCells(frame, canvas->rowHeader()), false);
    QVERIFY(columns.size() > 2 && rows.size() > 3);
    // The checks above make these two positions valid. In an unscrolled sheet they are column B
    // and row 3, so after scrolling those same labels would mean that the headers had stayed
    // behind.
    const HeaderCell column = columns.at(1), row = rows.at(2);
    if (across > 0)
        QVERIFY2(column.label != u"B"_s, qPrintable(column.label));
    if (down > 0)
        QVERIFY2(row.label != u"3"_s, qPrintable(row.label));
    // Takes x from the column header and y from the row header, both in frame coordinates, and
    // turns the point into viewport coordinates for the click.
    const QPoint cell = canvas->viewport()->mapFrom(&frame, QPoint(column.rect.center().x(), row.rect.center().y()));
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, cell);
    QTest::keyClicks(canvas, u"777"_s);
    // Return finishes the entry. Until then the digits are only being edited and are not yet the
    // cell's value.
    QTest::keyClick(canvas, Qt::Key_Return);

    // the sheet as the kit holds it, written out as comma-separated text
    QTemporaryDir out;
    const QString written = out.filePath(u"marks.csv"_s);
    OfficeKit &kit = OfficeKit::shared();
    QSignalSpy saved(&kit, &OfficeKit::saved);
    kit.save(written, u"csv"_s);
    QVERIFY(saved.wait(60000));
    QVERIFY2(saved.first().at(1).toBool(), qPrintable(saved.first().at(2).toString()));
    QFile csv(written);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // Plain splitting is enough because the sheet holds no text with commas or line breaks.
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n');
    const int rowNumber = row.label.toInt();
    const int columnIndex = columnNumber(column.label);
    QVERIFY2(rowNumber >= 1 && rowNumber <= lines.size(), qPrintable(row.label));
    const QStringList cells = lines.at(rowNumber - 1).split(u',');
    QVERIFY2(columnIndex >= 1 && columnIndex <= cells.size(),
             qPrintable(u"no cell %1%2 in: "_s.arg(column.label, row.label) + lines.at(rowNumber - 1)));
    QCOMPARE(cells.at(columnIndex - 1), u"777"_s);
}

// The test expects a zoom below 100 percent for widths under 1000 and above 100 percent for the
// others, so a new row has to fall clearly on one side.
void DocumentFrameTest::presentationFitsTheWidth_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("narrower than the page") << QSize(900, 700);
    QTest::newRow("narrow and tall") << QSize(500, 900);
    QTest::newRow("wide and low: the page scrolls down") << QSize(1400, 500);
    QTest::newRow("wider than the page") << QSize(1600, 1000);
}

// The slide's whole width in the frame at open, at whatever zoom that takes.
void DocumentFrameTest::presentationFitsTheWidth()
{
    QFETCH(QSize, size);
    DocumentFrame frame;
    // Sized before load(), because the zoom is fitted as the document opens. open() is no use
    // here, since it sets a size of its own.
    frame.resize(size);
    frame.show();
    QSignalSpy shown(&frame, &DocumentFrame::shown);
    frame.load(m_http->urlOf(u"slides.ppt"_s));
    QVERIFY(shown.wait(OpenTimeoutMs));
    DocumentCanvas *canvas = canvasOf(frame);
    QVERIFY(!canvas->columnHeader()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(FrameProbe::inkPixels(frame) > 40, 20000);
    QTest::qWait(500);
    QCOMPARE(canvas->horizontalScrollBar()->maximum(), 0);
    QWidget *view = canvas->viewport();
    // the slide is white; the desk and the frame around it are grey
    const QImage picture = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int y = std::min(picture.height() - 1, 40);
    int first = -1, last = -1;
    for (int x = 0; x < picture.width(); ++x)
        if (qGray(picture.pixel(x, y)) > 245) {
            if (first < 0)
                first = x;
            last = x;
        }
    // Leaves up to 3 pixels free on each side. In a view 880 wide the last pixel is 879, and the
    // slide must reach at least 876. If no white was found, first is still -1 and the check fails.
    QVERIFY2(first >= 0 && first <= 3 && last >= view->width() - 4,
             qPrintable(u"slide from %1 to %2 in a view %3 wide at %4 %"_s.arg(first).arg(last)
                            .arg(view->width()).arg(canvas->zoomPercent())));
    if (size.width() < 1000)
        QVERIFY(canvas->zoomPercent() < 100);
    else
        QVERIFY(canvas->zoomPercent() > 100);
}

void DocumentFrameTest::helperGoneMidView_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("killed") << int(SIGKILL);
    // SIGSTOP leaves the process alive but silent, so its pipes stay open and only a timeout can
    // reveal it.
    QTest::newRow("hung") << int(SIGSTOP);
}

void DocumentFrameTest::helperGoneMidView()
{
    QFETCH(int, signal);
    OfficeKit &kit = OfficeKit::shared();
    // The second timeout is cut to 4000 so that a stopped helper is noticed well within the 30
    // seconds that the test waits for the failure.
    kit.setTimeouts(120000, 4000);
    {
        DocumentFrame frame;
        QVERIFY(open(frame, m_http->urlOf(u"lesson.doc"_s)));
        const qint64 helper = kit.processId();
        // Must hold before the kill() below, because a process id of 0 would send the signal to
        // the test's own process group.
        QVERIFY(helper > 0);
        QSignalSpy failed(&frame, &DocumentFrame::failed);
        QCOMPARE(::kill(pid_t(helper), signal), 0);
        // A hung helper shows when the frame next needs tiles from it.
        frame.resize(1500, 1400);
        QVERIFY(failed.wait(30000));
        QCOMPARE(frame.statusText(), DocumentMessages::kitStopped());
        QVERIFY(!frame.isShowingDocument());
        QCOMPARE(kit.processId(), 0);
    }
    // The kit outlives this test, so the longer timeout goes back before the next document is
    // opened.
    kit.setTimeouts(120000, 30000);
    // The next opening starts a fresh helper and shows its document.
    DocumentFrame next;
    QVERIFY(open(next, m_http->urlOf(u"marks.xls"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(FrameProbe::inkPixels(next) > 40, 20000);
}

void DocumentFrameTest::failuresAreShown_data()
{
    QTest::addColumn<QUrl>("address");
    QTest::addColumn<QString>("message");
    QTest::newRow("not on the server") << m_http->urlOf(u"missing.doc"_s)
                                       << DocumentMessages::fetchNotFound(u"missing.doc"_s);
    // Nothing is expected to listen on port 1 of the loopback address, so the connection itself
    // fails, unlike the row above, where the server answers that the file is missing.
    QTest::newRow("no server") << QUrl(u"http://127.0.0.1:1/lesson.doc"_s)
                               << DocumentMessages::fetchNoServer(u"lesson.doc"_s);
    QTest::newRow("no local file") << QUrl::fromLocalFile(m_site.filePath(u"gone.xls"_s))
                                   << DocumentMessages::fetchNotFound(u"gone.xls"_s);
    QTest::newRow("cut short") << m_http->urlOf(u"notes.docx"_s)
                               << DocumentMessages::loadFailed(u"notes.docx"_s);
}

void DocumentFrameTest::failuresAreShown()
{
    QFETCH(QUrl, address);
    QFETCH(QString, message);
    DocumentFrame frame;
    frame.show();
    QSignalSpy failed(&frame, &DocumentFrame::failed);
    frame.load(address);
    // wait() only notices signals that arrive after it is called, so this relies on failures being
    // reported from the event loop and not inside load().
    QVERIFY(failed.wait(OpenTimeoutMs));
    QCOMPARE(failed.first().first().toString(), message);
    QCOMPARE(frame.statusText(), message);
    QVERIFY(!frame.isShowingDocument());
}

void DocumentFrameTest::unopenableKindOffersDefaultApplication_data()
{
    QTest::addColumn<MessageAnswer>("answer");
    QTest::newRow("yes") << MessageAnswer::Yes;
    QTest::newRow("no") << MessageAnswer::No;
}

void DocumentFrameTest::unopenableKindOffersDefaultApplication()
{
    QFETCH(MessageAnswer, answer);
    // Declared before the frame, as are the lists the opener captures by reference, so they
    // outlive the frame that uses them. The answer is queued before load() so that it is ready
    // when the question comes.
    ScriptedPrompter prompter;
    prompter.answerMessage(answer);
    QList<QUrl> opened;
    QByteArray openedBytes;
    DocumentFrame frame;
    frame.setPrompter(&prompter);
    // Stands in for the desktop, so no application starts. The bytes are read during the call, so
    // the comparison does not depend on what happens to the file later.
    frame.setOpener([&](const QUrl &url) {
        opened.append(url);
        QFile copy(url.toLocalFile());
        if (copy.open(QIODevice::ReadOnly))
            openedBytes = copy.readAll();
        return true;
    });
    QSignalSpy failed(&frame, &DocumentFrame::failed);
    frame.load(m_http->urlOf(u"grades.mbd"_s));
    QVERIFY(failed.wait(30000));
    QTRY_COMPARE(prompter.shown().size(), 1);
    const QString said = DocumentMessages::kindNotShown(u"grades.mbd"_s);
    QCOMPARE(frame.statusText(), said);
    QCOMPARE(prompter.shown().first().text, said + u"\n"_s + DocumentMessages::askOpenElsewhere());
    QCOMPARE(prompter.shown().first().buttons, MessageButtons::YesNo);
    if (answer == MessageAnswer::No) {
        QVERIFY(opened.isEmpty());
        return;
    }
    QCOMPARE(opened.size(), 1);
    // The opener gets a local copy, not the HTTP address. It keeps the document's name and, as the
    // last check shows, its exact bytes.
    QVERIFY(opened.first().isLocalFile());
    QCOMPARE(opened.first().fileName(), u"grades.mbd"_s);
    QFile original(m_site.filePath(u"grades.mbd"_s));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(openedBytes, original.readAll());
}

// Without LibreOffice, or without the program's own helper, the frame says which is
// missing, then offers the desktop's application.
void DocumentFrameTest::withoutOfficeKitSaysSo_data()
{
    QTest::addColumn<bool>("helperMissing");
    QTest::addColumn<QString>("message");
    QTest::newRow("no LibreOffice") << false << DocumentMessages::kitMissing();
    QTest::newRow("the helper cannot start") << true << DocumentMessages::helperNotStarted();
}

void DocumentFrameTest::withoutOfficeKitSaysSo()
{
    QFETCH(bool, helperMissing);
    QFETCH(QString, message);
    OfficeKit &kit = OfficeKit::shared();
    // A helper still running from an earlier test could open the document whatever the paths say,
    // so it is stopped before they change.
    kit.stop();
    // Stays empty, so it serves for both rows: as an install path without LibreOffice, and as a
    // folder in which the named helper does not exist.
    QTemporaryDir noOffice;
    if (helperMissing)
        kit.setHelperPath(noOffice.filePath(u"vossfelOfficeKit"_s));
    else
        kit.setInstallPath(noOffice.path());
    ScriptedPrompter prompter;
    prompter.answerMessage(MessageAnswer::No);
    DocumentFrame frame;
    frame.setPrompter(&prompter);
    QSignalSpy failed(&frame, &DocumentFrame::failed);
    frame.load(m_http->urlOf(u"lesson.doc"_s));
    QVERIFY(failed.wait(60000));
    // Put back before the comparisons, since a failed one returns from the test at once. Stopping
    // the kit again makes the next opening start afresh.
    kit.setHelperPath({});
    kit.setInstallPath({});
    kit.stop();
    QCOMPARE(frame.statusText(), message);
    QTRY_COMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown().first().text, message + u"\n"_s + DocumentMessages::askOpenElsewhere());
}

// Creates the QApplication that the widgets need and runs the test class. The moc file is included
// below because a class with Q_OBJECT in a source file needs its generated code compiled there.
QTEST_MAIN(DocumentFrameTest)
#include "tst_DocumentFrame.moc"
