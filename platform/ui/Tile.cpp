/*
 * Tile paints itself entirely in paintEvent from its stored title, value, picture and colours;
 * each setter only stores the value and asks for a repaint. TileRow gives every tile the same
 * fixed size, keeps them between two stretches so the group stays centred, and derives its own
 * height from the tile size.
 */
#include "Tile.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace ui {

Tile::Tile(const QString &title, const QColor &from, const QColor &to, QWidget *parent)
    : QWidget(parent), m_title(title), m_from(from), m_to(to)
{
    m_valueFont = font();
    m_valueFont.setPixelSize(27);
}

void Tile::setValueText(const QString &text)
{
    m_value = text;
    update();
}

void Tile::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

void Tile::setValueFont(const QFont &f)
{
    m_valueFont = f;
    update();
}

void Tile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the antialiased edge of the rounded path is not clipped at the
    // widget's border.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 4, 4);
    if (m_to.isValid()) {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, m_from);
        g.setColorAt(1, m_to);
        p.fillPath(path, g);
    } else {
        p.fillPath(path, m_from);
    }

    const int pad = 10;
    p.setPen(Qt::white);
    QFont tf = font();
    tf.setPixelSize(15);
    p.setFont(tf);
    // The picture's width in device-independent pixels. The title gives up this width plus a
    // 4-pixel gap.
    const int pic = m_picture.isNull() ? 0 : int(m_picture.width() / m_picture.devicePixelRatio());
    const QRect titleRect(pad, pad - 2, width() - 2 * pad - pic - 4, QFontMetrics(tf).height());
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(tf).elidedText(m_title, Qt::ElideRight, titleRect.width()));
    if (pic)
        p.drawPixmap(width() - pad - pic, pad - 2, m_picture);

    // a value too wide for the tile is drawn smaller, down to half the size, before it is cut
    const QRect valueRect(pad, titleRect.bottom(), width() - 2 * pad, height() - titleRect.bottom() - pad);
    QFont vf = m_valueFont;
    // A font set in points has no pixel size, so QFontInfo supplies the resolved one.
    const int full = vf.pixelSize() > 0 ? vf.pixelSize() : QFontInfo(vf).pixelSize();
    // Shrinks one pixel at a time while the value is too wide. Starting from 27 it stops at 13 at
    // the smallest, and anything still too wide is elided.
    for (int px = full; px > full / 2 && QFontMetrics(vf).horizontalAdvance(m_value) > valueRect.width(); --px)
        vf.setPixelSize(px - 1);
    p.setFont(vf);
    p.drawText(valueRect, Qt::AlignCenter, QFontMetrics(vf).elidedText(m_value, Qt::ElideRight, valueRect.width()));
}

TileRow::TileRow(int gap, QWidget *parent) : QWidget(parent), m_gap(gap)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(gap, gap, gap, gap);
    m_layout->setSpacing(gap);
    m_layout->addStretch(1);
    m_layout->addStretch(1);
    setFixedHeight(rowHeight());
}

void TileRow::addTile(Tile *tile)
{
    tile->setParent(this);
    tile->setFixedSize(m_tileSize);
    // Inserted before the last stretch, so the tiles stay between the two stretches in the order
    // they were added.
    m_layout->insertWidget(m_layout->count() - 1, tile);
    m_tiles.append(tile);
}

void TileRow::setTileSize(const QSize &size)
{
    if (size == m_tileSize)
        return;
    m_tileSize = size;
    for (Tile *t : m_tiles)
        t->setFixedSize(size);
    setFixedHeight(rowHeight());
}

}  // namespace ui
