#pragma once
// A top-level window sized by its outer size, frame and title bar included. The frame is known
// once the window is shown (a window manager may add it later still), so the size is applied again
// whenever the frame's size changes, until then the window's inner size is the outer size.

#include <QSize>

class QWidget;

namespace ui {

void setOuterSize(QWidget *window, const QSize &outer);

}  // namespace ui
