// A Qt plugin that the installed-program test has the packaged program load (a generic
// plugin, named in QT_QPA_GENERIC_PLUGINS). Inside that process it does what a teacher
// does: lists the folder, double-clicks one file and looks at what the viewer shows. It
// reaches the program's windows only by their object names, signals and pixels, so the
// program runs exactly as installed. What it saw goes into the file VAT_PROBE_REPORT:
// "ok <what>" or "fail <why>".

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr int StepMs = 200;

QWidget *visibleWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

QWidget *childOfClass(QWidget *parent, const char *className)
{
    for (QWidget *w : parent->findChildren<QWidget *>())
        if (qstrcmp(w->metaObject()->className(), className) == 0)
            return w;
    return nullptr;
}

// Distinct colours on a coarse grid over the middle of the picture (away from captions
// and bars): a painted test pattern has many, an empty page one or two.
int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = image.height() / 4; y < image.height() * 3 / 4; y += 8)
        for (int x = image.width() / 4; x < image.width() * 3 / 4; x += 8)
            colours.insert(image.pixel(x, y) & 0xf0f0f0);
    return int(colours.size());
}

// Pixels dark enough to be ink.
int inkPixels(QWidget *widget)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++ink;
    return ink;
}

// Whatever the program says in a message box or in a component's place.
QString saidText(QWidget *within)
{
    QStringList said;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            said << box->text();
    if (within)
        for (QLabel *label : within->findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty())
                said << label->text();
    return said.join(u" | "_s);
}

class InstalledProbe : public QObject
{
public:
    explicit InstalledProbe(QObject *parent = nullptr) : QObject(parent)
    {
        m_name = qEnvironmentVariable("VAT_PROBE_OPEN");
        m_report = qEnvironmentVariable("VAT_PROBE_REPORT");
        m_clock.start();
        QTimer::singleShot(0, this, [this] { next(); });
    }

private:
    // Steps run one after another on the program's event loop; each waits for its
    // condition, up to its own limit.
    using Condition = std::function<bool()>;
    void waitFor(const QString &what, int limitMs, Condition condition, std::function<void()> then)
    {
        m_clock.restart();
        auto *timer = new QTimer(this);
        timer->start(StepMs);
        connect(timer, &QTimer::timeout, this, [=, this] {
            // a message box on the way is the program saying what went wrong
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (qobject_cast<QMessageBox *>(w) && w->isVisible()) {
                    timer->deleteLater();
                    return finish(u"fail "_s + what + u" (" + saidText(m_viewer) + u')');
                }
            }
            if (condition()) {
                timer->deleteLater();
                then();
            } else if (m_clock.elapsed() > limitMs) {
                timer->deleteLater();
                finish(u"fail "_s + what + u" (" + saidText(m_viewer) + u')');
            }
        });
    }

    void next()
    {
        waitFor(u"main window"_s, 60000, [] { return visibleWindow(u"Formwl"_s) != nullptr; },
                [this] { listFolder(); });
    }

    void listFolder()
    {
        QWidget *main = visibleWindow(u"Formwl"_s);
        auto *tree = main->findChild<QTreeWidget *>(u"TV"_s);
        m_grid = main->findChild<QTableView *>(u"LV"_s);
        if (!tree || !m_grid || !tree->topLevelItem(0))
            return finish(u"fail no folder tree or grid"_s);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(tree->topLevelItem(0)).center());
        waitFor(u"listing"_s, 30000, [this] { return row().isValid(); }, [this] { openFile(); });
    }

    QModelIndex row() const
    {
        QAbstractItemModel *model = m_grid ? m_grid->model() : nullptr;
        for (int r = 0; model && r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toString() == m_name)
                return model->index(r, 0);
        return {};
    }

    void openFile()
    {
        const QPoint at = m_grid->visualRect(row()).center();
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, at);
        waitFor(u"viewer"_s, 30000, [this] { return (m_viewer = visibleWindow(u"Fo"_s)) != nullptr; },
                [this] {
                    if (m_name.endsWith(u".doc"))
                        showDocument();
                    else
                        showFrame();
                });
    }

    // A video or a movie: its component paints a picture, not an empty page.
    void showFrame()
    {
        // the picture itself, not the bar under it
        const char *component = m_name.endsWith(u".swf")   ? "QWebEngineView"
                                : m_name.endsWith(u".mp4") ? "VideoSurface"
                                                           : "Reelpane";
        waitFor(u"a painted frame"_s, 120000,
                [this, component] {
                    QWidget *view = m_viewer ? childOfClass(m_viewer, component) : nullptr;
                    return view && distinctColours(view->grab().toImage()) > 6;
                },
                [this] { finish(u"ok painted"_s); });
    }

    void showDocument()
    {
        QWidget *frame = m_viewer->findChild<QWidget *>(u"FramerControl1"_s);
        m_frame = frame ? childOfClass(frame, "DocumentCanvas") : nullptr;
        if (!m_frame)
            return finish(u"fail no document frame"_s);
        // the canvas shows once the document is loaded; then its tiles come
        waitFor(u"the document"_s, 240000, [this] { return m_frame->isVisible() && inkPixels(m_frame) > 50; },
                [this] { typeIntoDocument(); });
    }

    void typeIntoDocument()
    {
        const int before = inkPixels(m_frame);
        QTest::keyClicks(m_frame, u"Typed in the package "_s);
        waitFor(u"typed ink"_s, 60000, [this, before] { return inkPixels(m_frame) > before + 50; },
                [this] { save(); });
    }

    void save()
    {
        auto *button = m_viewer->findChild<QPushButton *>(u"Command1"_s);
        if (!button || !button->isVisible())
            return finish(u"fail no save button"_s);
        const QString caption = m_viewer->windowTitle();
        // "保存" runs its own event loop until the store has the file
        QTimer::singleShot(0, button, [button] { button->click(); });
        waitFor(u"the save"_s, 120000,
                [this, caption] { return m_viewer && m_viewer->windowTitle() != caption; },
                [this] { finish(u"ok saved: "_s + m_viewer->windowTitle()); });
    }

    void finish(const QString &result)
    {
        if (m_done)
            return;
        m_done = true;
        QFile report(m_report);
        if (report.open(QIODevice::WriteOnly))
            report.write(result.toUtf8() + '\n');
    }

    QString m_name;
    QString m_report;
    QElapsedTimer m_clock;
    QPointer<QTableView> m_grid;
    QPointer<QWidget> m_viewer;
    QPointer<QWidget> m_frame;
    bool m_done = false;
};

} // namespace

class InstalledProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "installed_probe.json")
public:
    QObject *create(const QString &, const QString &) override
    {
        return new InstalledProbe(QCoreApplication::instance());
    }
};

#include "installed_probe.moc"
