#include "Logo.h"

#include "LogoMetrics.h"

#include <QLabel>
#include <QPalette>

using namespace Qt::StringLiterals;

namespace {

QLabel *makeLabel(const QString &caption, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

Logo::Logo(const QString &caption, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"Logo1"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    // presses fall through to Picture1, which does the hit test and raises the events
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label1 = makeLabel(caption, QColor(0xFF, 0x00, 0x00), this);
    m_label1->setObjectName(u"Label1"_s);
    m_label2 = makeLabel(caption, QColor(0xFF, 0xFF, 0x80), this);
    m_label2->setObjectName(u"Label2"_s);
    m_label2->raise();
    SetSize(m_size);
}

QString Logo::caption() const
{
    return m_label1->text();
}

void Logo::SetSize(int New_Size)
{
    m_size = New_Size;
    QFont font(u"楷体_GB2312"_s);
    font.setBold(true);
    // a zero size (a control under 250 twips high) is not a font Qt can make
    font.setPointSize(qMax(1, New_Size));
    for (QLabel *label : {m_label1, m_label2}) {
        label->setFont(font);
        label->adjustSize();
    }
    const double twips = LogoMetrics::twipsPerPixel(logicalDpiX());
    const int offset = qRound(8.0 / twips);
    m_label1->move(0, 0);
    m_label2->move(offset, offset);
    resize(m_label1->size());
}
