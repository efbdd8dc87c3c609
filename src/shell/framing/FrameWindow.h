#pragma once
// Gives a window its rounded outline and shaded frame. W and H are the
// window's inner size in pixels plus 1; the frame is painted once and kept.

#include <QColor>

class QWidget;

void FrameWindow(QWidget *window, const QColor &back, int W, int H, int R);
