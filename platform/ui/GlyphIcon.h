#pragma once
// Pictures of our own for buttons, navigation items and tiles: one character (or two) in white on a
// rounded square with a gradient of the given colour, drawn sharp at every size.

#include <QColor>
#include <QIcon>
#include <QString>

namespace ui {

QIcon glyphIcon(const QString &glyph, const QColor &color);
// The same picture as a pixmap of size x size pixels (device-independent).
QPixmap glyphPixmap(const QString &glyph, const QColor &color, int size, qreal dpr = 1.0);

}  // namespace ui
