#include "shell/ui/ForBar.h"

#include "shell/layout/MainWindowLayout.h"

#include <QBitmap>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QColor TextColour(255, 0, 0);

QString mebibytes(qint64 bytes)
{
    return QLocale::c().toString(double(bytes) / 1048576.0, 'f', 1) + u" MB"_s;
}

} // namespace

ForBar::ForBar(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(u"ForBar"_s);
    // The window is cut to the shape of its text (and the cancel button), so only
    // the red text shows, on every desktop. Behind the text it is red as well, so
    // no edge pixel of another colour can show.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, TextColour);
    setPalette(background);
    const int dpi = logicalDpiX();
    auto px = [dpi](float twips) { return MainWindowLayout::twipsToPixels(twips, dpi); };
    setFixedWidth(px(7155));

    QFont font(u"宋体"_s, 15);
    font.setFamilies({u"宋体"_s, u"SimSun"_s, u"Noto Sans CJK SC"_s});
    font.setBold(true);
    // Unsmoothed, the text and the window's shape cover the same pixels.
    font.setStyleStrategy(QFont::NoAntialias);
    QPalette red = palette();
    red.setColor(QPalette::WindowText, TextColour);

    Label1 = new QLabel(u"VossfelArdune正在工作中..."_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setFont(font);
    Label1->setPalette(red);
    Label1->setFixedHeight(px(375));

    m_progress = new QLabel(this);
    m_progress->setObjectName(u"Progress"_s);
    QFont small = font;
    small.setPointSize(11);
    m_progress->setFont(small);
    m_progress->setPalette(red);

    m_step = new QLabel(this);
    m_step->setObjectName(u"Step"_s);
    m_step->setFont(small);
    m_step->setPalette(red);
    m_step->hide();

    m_cancel = new QPushButton(u"取消"_s, this);
    m_cancel->setObjectName(u"Cancel"_s);
    m_cancel->hide();
    // The progress line keeps the button's height, so the button coming and going with
    // each file of a batch neither moves the lines nor resizes the window.
    m_progress->setMinimumHeight(m_cancel->sizeHint().height());
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancel->setEnabled(false);
        m_progress->setText(u"正在取消..."_s);
        relayout();
        emit cancelRequested();
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(px(120), px(120), px(120), px(120));
    column->addWidget(Label1);
    column->addWidget(m_step);
    auto *row = new QHBoxLayout;
    row->addWidget(m_progress, 1);
    row->addWidget(m_cancel);
    column->addLayout(row);
}

void ForBar::updateMask()
{
    // The shape is the text drawn once more, glyph for glyph, plus the button.
    QBitmap shape(size());
    shape.clear();
    QPainter painter(&shape);
    painter.setPen(Qt::color1);
    for (const QLabel *label : {Label1, m_step, m_progress}) {
        if (label->isVisible() && !label->text().isEmpty()) {
            painter.setFont(label->font());
            painter.drawText(label->geometry(), int(label->alignment()), label->text());
        }
    }
    if (m_cancel->isVisible())
        painter.fillRect(m_cancel->geometry(), Qt::color1);
    painter.end();
    const QRegion region(shape);
    if (region != mask())
        setMask(region);
}

void ForBar::relayout()
{
    // Runs the layout now (adjustSize activates it) rather than from the posted request,
    // which would move the lines after the shape was cut.
    adjustSize();
    updateMask();
}

bool ForBar::event(QEvent *event)
{
    // A layout request that reaches the window has already moved the lines (the layout
    // sees the event first), so the shape follows them.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        updateMask();
    return handled;
}

void ForBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateMask();
}

void ForBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

QString ForBar::formatProgress(qint64 done, qint64 total)
{
    if (total <= 0)
        return u"已传送 "_s + mebibytes(done);
    const qint64 percent = qMin<qint64>(100, done * 100 / total);
    return u"已传送 %1 / %2（%3%）"_s.arg(mebibytes(done), mebibytes(total), QString::number(percent));
}

void ForBar::setProgress(qint64 done, qint64 total)
{
    if (m_cancel->isEnabled())
        m_progress->setText(formatProgress(done, total));
    relayout();
}

void ForBar::setCancellable(bool cancellable)
{
    m_cancel->setEnabled(true);
    m_cancel->setVisible(cancellable);
    if (!cancellable)
        m_progress->clear();
    relayout();
}

void ForBar::setStep(const QString &step)
{
    // The window is as wide as its title: a long file name (after the "：") gives up its
    // middle, so what is said in front and the name's kind at the end both stay.
    const int room = width() - layout()->contentsMargins().left() - layout()->contentsMargins().right();
    const QFontMetrics metrics = m_step->fontMetrics();
    const qsizetype colon = step.indexOf(u'：');
    const QString said = colon < 0 ? QString() : step.left(colon + 1);
    const QString name = step.mid(said.size());
    m_step->setText(said + metrics.elidedText(name, Qt::ElideMiddle,
                                              std::max(0, room - metrics.horizontalAdvance(said))));
    m_step->setToolTip(step);
    m_step->setVisible(!step.isEmpty());
    relayout();
}

QString ForBar::stepText() const
{
    return m_step->text();
}

QString ForBar::progressText() const
{
    return m_progress->text();
}
