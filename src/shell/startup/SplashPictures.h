#pragma once
// The built-in pictures of the start-up window, drawn rather than shipped.

#include <QPixmap>
#include <QSize>

// Background of the splash for a client area of the given size; its outer
// frameWidth pixels are see-through so the window's frame shows.
QPixmap splashBackground(QSize size, int frameWidth);

// The program's icon drawn to fill the given size, its emblem kept square.
QPixmap programIcon(QSize size);
