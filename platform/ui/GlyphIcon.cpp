/*
 * Paints a short text in white on a rounded square filled with a vertical gradient of a given
 * colour. An icon engine wraps that painting so each requested size and pixel ratio is drawn fresh
 * rather than scaled. glyphIcon, glyphPixmap and the engine's methods all go through paintGlyph.
 * The engine centres a square in the requested rectangle, and the pixmap paths fill with
 * transparency first so the rounded corners stay see-through.
 */
#include "GlyphIcon.h"

#include <QFont>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ui {

namespace {

void paintGlyph(QPainter &p, const QRectF &r, const QString &glyph, const QColor &color, bool disabled)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Disabled drawing uses a fixed grey whatever colour was given.
    const QColor base = disabled ? QColor(170, 170, 170) : color;
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, base.lighter(135));
    g.setColorAt(1, base.darker(115));
    // The radius scales with the width, so the corners keep their proportion at every size.
    const qreal radius = r.width() * 0.22;
    // A 4% inset on each side keeps the outline pen inside the pixmap instead of clipped at its
    // edge.
    QRectF box = r.adjusted(r.width() * 0.04, r.height() * 0.04, -r.width() * 0.04, -r.height() * 0.04);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    p.fillPath(path, g);
    // The pen is at least 1 pixel and grows with size: a 64-pixel square gives 2.
    p.setPen(QPen(base.darker(140), qMax<qreal>(1.0, r.width() / 32.0)));
    p.drawPath(path);

    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setBold(true);
    const int chars = qMax(1, int(glyph.size()));
    // Two or more characters get a smaller font to fit. For a 32-pixel square the box is 29.44
    // high, giving 18 px for one character and 12 px for two, never below 6.
    f.setPixelSize(qMax(6, int(box.height() * (chars > 1 ? 0.42 : 0.62))));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, glyph);
}

class GlyphEngine : public QIconEngine {
public:
    GlyphEngine(const QString &glyph, const QColor &color) : m_glyph(glyph), m_color(color) {}
    void paint(QPainter *p, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const int side = qMin(rect.width(), rect.height());
        // Centres the largest square: a 40x20 rect gives a 20x20 square starting 10 pixels in.
        const QRectF r(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0, side, side);
        // paintGlyph changes the render hints, pen and font on the caller's painter, so they are
        // restored afterwards.
        p->save();
        paintGlyph(*p, r, m_glyph, m_color, mode == QIcon::Disabled);
        p->restore();
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The buffer holds size*scale device pixels, but painting uses logical coordinates through
        // the device pixel ratio.
        QPixmap pm(size * scale);
        pm.setDevicePixelRatio(scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QIconEngine *clone() const override { return new GlyphEngine(m_glyph, m_color); }

private:
    QString m_glyph;
    QColor m_color;
};

}  // namespace

QIcon glyphIcon(const QString &glyph, const QColor &color) { return QIcon(new GlyphEngine(glyph, color)); }

QPixmap glyphPixmap(const QString &glyph, const QColor &color, int size, qreal dpr)
{
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintGlyph(p, QRectF(0, 0, size, size), glyph, color, false);
    return pm;
}

}  // namespace ui
