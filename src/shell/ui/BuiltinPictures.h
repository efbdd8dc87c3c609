#pragma once
// The pictures built into the main window: welcome picture, default avatar,
// promotional picture, program icon and the tree's folder pictures.

#include <QIcon>
#include <QPixmap>

class BuiltinPictures
{
public:
    static QPixmap welcome(const QSize &size);
    static QPixmap defaultAvatar(const QSize &size);
    static QPixmap promo(const QSize &size);
    static QIcon programIcon();
    static QIcon rootIcon();   // image 4 of ImageList1
    static QIcon folderIcon(); // image 2, with image 5 when selected
};
