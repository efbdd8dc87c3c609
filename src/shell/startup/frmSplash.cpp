/*
 * Shows a small start-up window and walks it through three timer steps, 150 ms apart. The
 * constructor lays out the labels in twips and starts the timer; the window becomes visible with
 * the first tick. m_counter holds the step reached and decides what a tick does. The third tick
 * runs the callback that opens the main window, then closes the splash, which also deletes it.
 */
#include "shell/startup/frmSplash.h"

#include "shell/framing/FrameWindow.h"
#include "shell/layout/MainWindowLayout.h"
#include "shell/startup/DesktopShortcut.h"
#include "shell/startup/SplashPictures.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Twips are 1/1440 inch: at 96 dpi the client area is 5880 / 15 = 392 by 2730 / 15 = 182 pixels.
constexpr int ClientWidthTwips = 5880;
constexpr int ClientHeightTwips = 2730;
constexpr int FrameRadius = 10;

QFont labelFont()
{
    // Songti first; where it is missing, the CJK faces the system has.
    QFont font;
    font.setFamilies({u"宋体"_s, u"SimSun"_s, u"Noto Serif CJK SC"_s, u"Noto Sans CJK SC"_s});
    font.setPointSize(12);
    font.setBold(true);
    return font;
}

} // namespace

frmSplash::frmSplash(std::function<void()> showMainWindow, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      m_showMainWindow(std::move(showMainWindow))
{
    setObjectName(u"frmSplash"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    const QSize client(pixels(ClientWidthTwips), pixels(ClientHeightTwips));
    // The size must be fixed before the centring below, which subtracts rect().center(). Without a
    // primary screen the window is not moved.
    setFixedSize(client);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Image2 = new QLabel(this);
    Image2->setObjectName(u"Image2"_s);
    Image2->setScaledContents(true);
    Image2->setPixmap(splashBackground(client, FrameRadius));
    Image2->setGeometry(rect());

    Image1 = new QLabel(this);
    Image1->setObjectName(u"Image1"_s);
    Image1->setScaledContents(true);
    Image1->setGeometry(pixels(120), pixels(120), pixels(840), pixels(720));
    // The icon is drawn for the label's own size, so the geometry has to be set first.
    Image1->setPixmap(programIcon(Image1->size()));

    lblMain =
        addLabel("lblMain", u"正在校验系统..."_s, QColor(128, 128, 0), {1200, 360, 3645, 300});
    Label1 = addLabel("Label1", u"VossfelArdune提供基于云端网络服务..."_s, QColor(255, 255, 128),
                      {960, 1320, 4365, 300});
    lblSm = addLabel("lblSm", QString(), QColor(64, 64, 64), {120, 3435, 3645, 180});
    // Replaces the bold 12 point font set by addLabel with the window's own.
    lblSm->setFont(font());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(150);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::tick);

    // Load: shape and frame the window, write the launcher, start counting.
    FrameWindow(this, palette().color(QPalette::Window), client.width() + 1, client.height() + 1,
                FrameRadius);
    WriteDesktopShortcut();
    m_counter = 0;
    Timer1->start();
}

void frmSplash::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Image2 is still null while the constructor fixes the size.
    if (Image2)
        Image2->setGeometry(rect());
}

void frmSplash::tick()
{
    // m_counter is raised before the callback runs, so a nested tick during step 3 would stop
    // here.
    if (m_counter >= 3)
        return;
    ++m_counter;
    raise();
    switch (m_counter) {
    case 1:
        lblMain->setText(u"组件注册..."_s);
        show();
        break;
    case 2:
        lblMain->setText(u"正在验证..."_s);
        break;
    default:
        // The main window's load may let events run; no tick may come after this one.
        Timer1->stop();
        if (m_showMainWindow)
            m_showMainWindow();
        lblMain->setText(u"正在准备启动系统..."_s);
        lblSm->setText(u"............"_s);
        emit stepShown(m_counter);
        close(); // deletes the splash
        // Step 3 has been announced already; falling through would emit stepShown twice.
        return;
    }
    emit stepShown(m_counter);
}

int frmSplash::pixels(int twips) const
{
    return MainWindowLayout::twipsToPixels(float(twips), logicalDpiX());
}

QLabel *frmSplash::addLabel(const char *name, const QString &text, QColor color, QRect twips)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->setFont(labelFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // At 96 dpi lblMain's {1200, 360, 3645, 300} becomes x 80, y 24, width 243, height 20.
    label->setGeometry(pixels(twips.x()), pixels(twips.y()), pixels(twips.width()),
                       pixels(twips.height()));
    return label;
}
