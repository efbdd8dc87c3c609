#include "shell/ui/ForBar.h"

#include "shell/layout/MainWindowLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString mebibytes(qint64 bytes)
{
    return QLocale::c().toString(double(bytes) / 1048576.0, 'f', 1) + u" MB"_s;
}

} // namespace

ForBar::ForBar(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(u"ForBar"_s);
    // Only the red text shows: the window itself is see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    const int dpi = logicalDpiX();
    auto px = [dpi](float twips) { return MainWindowLayout::twipsToPixels(twips, dpi); };
    setFixedWidth(px(7155));

    QFont font(u"宋体"_s, 15);
    font.setFamilies({u"宋体"_s, u"SimSun"_s, u"Noto Sans CJK SC"_s});
    font.setBold(true);
    QPalette red = palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));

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

    m_cancel = new QPushButton(u"取消"_s, this);
    m_cancel->setObjectName(u"Cancel"_s);
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancel->setEnabled(false);
        m_progress->setText(u"正在取消..."_s);
        emit cancelRequested();
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(px(120), px(120), px(120), px(120));
    column->addWidget(Label1);
    auto *row = new QHBoxLayout;
    row->addWidget(m_progress, 1);
    row->addWidget(m_cancel);
    column->addLayout(row);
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
}

void ForBar::setCancellable(bool cancellable)
{
    m_cancel->setEnabled(true);
    m_cancel->setVisible(cancellable);
    if (!cancellable)
        m_progress->clear();
}

QString ForBar::progressText() const
{
    return m_progress->text();
}
