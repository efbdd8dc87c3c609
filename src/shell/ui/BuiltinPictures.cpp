/*
 * Paints pictures with QPainter and takes the tree's icons from the application's style. Each call
 * draws afresh and keeps nothing, so callers hold on to the result. The three pictures that take a
 * size raise an empty one to at least 1 by 1, since a painter cannot work on a null pixmap.
 */
#include "shell/ui/BuiltinPictures.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

QFont cjkFont(int pointSize, bool bold)
{
    QFont f(u"宋体"_s, pointSize);
    f.setFamilies({u"宋体"_s, u"SimSun"_s, u"Noto Sans CJK SC"_s, u"Noto Serif CJK SC"_s});
    f.setBold(bold);
    return f;
}

} // namespace

QPixmap BuiltinPictures::welcome(const QSize &size)
{
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, QColor(232, 242, 252));
    g.setColorAt(1, QColor(188, 212, 238));
    p.fillRect(pm.rect(), g);
    // A stack of books, drawn in the lower right.
    const int unit = qMax(8, qMin(pm.width(), pm.height()) / 12);
    const QColor books[] = {QColor(70, 130, 180), QColor(205, 92, 92), QColor(95, 158, 95)};
    for (int i = 0; i < 3; ++i) {
        // With unit 41 in an 800 by 500 picture the books start at x 513, 533 and 554 and y 418,
        // 368.8 and 319.6: each lies 1.2 units above the last, leaving a gap of 0.2.
        QRectF book(pm.width() - unit * 7 + i * unit / 2, pm.height() - unit * (2 + i * 1.2),
                    unit * 5, unit);
        p.setBrush(books[i]);
        p.setPen(QPen(books[i].darker(140), 1.5));
        p.drawRoundedRect(book, unit / 6.0, unit / 6.0);
    }
    p.setPen(QColor(30, 60, 110));
    p.setFont(cjkFont(qMax(12, unit), true));
    const QRect top(pm.rect().adjusted(unit, unit * 2, -unit, 0));
    p.drawText(top, Qt::AlignHCenter | Qt::AlignTop, u"欢迎使用教学资源库"_s);
    p.setFont(cjkFont(qMax(9, unit / 2), false));
    p.setPen(QColor(50, 80, 120));
    p.drawText(top.adjusted(0, unit * 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
               u"单击左侧的目录，查看其中的资料"_s);
    return pm;
}

QPixmap BuiltinPictures::defaultAvatar(const QSize &size)
{
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    pm.fill(QColor(226, 236, 246));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // At 137 by 88, r is 22: the head is centred at y 31.9 with radius 16.5, and the body's
    // ellipse starts at y 52.8.
    const qreal r = qMin(pm.width(), pm.height()) / 4.0;
    const QPointF c(pm.width() / 2.0, pm.height() / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 150, 190));
    p.drawEllipse(QPointF(c.x(), c.y() - r * 0.55), r * 0.75, r * 0.75);
    QPainterPath body;
    body.addEllipse(QPointF(c.x(), c.y() + r * 1.55), r * 1.45, r * 1.15);
    // The body's ellipse would reach y 103.4 in a picture 88 high; the clip ends it 2 pixels above
    // the bottom edge.
    p.setClipRect(QRectF(0, 0, pm.width(), pm.height() - 2));
    p.drawPath(body);
    return pm;
}

QPixmap BuiltinPictures::promo(const QSize &size)
{
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, pm.width(), 0);
    g.setColorAt(0, QColor(255, 196, 0));
    g.setColorAt(1, QColor(255, 120, 0));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    p.setFont(cjkFont(qMax(8, pm.height() / 5), true));
    p.drawText(pm.rect(), Qt::AlignCenter, u"精彩电影\n点击下载"_s);
    return pm;
}

QIcon BuiltinPictures::programIcon()
{
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 110, 190));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(4, 4, 56, 56), 12, 12);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(16, 18, 14, 30));
    p.drawRect(QRectF(34, 18, 14, 30));
    return QIcon(pm);
}

QIcon BuiltinPictures::rootIcon()
{
    return QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
}

QIcon BuiltinPictures::folderIcon()
{
    QStyle *style = QApplication::style();
    QIcon icon = style->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon open = style->standardIcon(QStyle::SP_DirOpenIcon);
    // Views ask for the Selected mode on a selected row, so the open folder replaces the closed
    // one there. A style that reports no sizes adds nothing here.
    for (const QSize &s : open.availableSizes())
        icon.addPixmap(open.pixmap(s), QIcon::Selected);
    return icon;
}
