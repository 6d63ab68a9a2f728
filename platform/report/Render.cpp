/*
 * Paints prepared objects with a QPainter in 96-dpi pixel space and converts template picture data
 * to and from images. paintPage fills the paper white, then paints objects in list order so later
 * ones cover earlier ones. paintObject dispatches on the style's kind: background, content, then
 * frame, or a single stroke for lines. Picture bytes are a length-prefixed class name followed by
 * image file bytes.
 */
#include "platform/report/Render.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QTextOption>

namespace report {

// Font height is used as a pixel size and is clamped to at least 1. The style bits set bold,
// italic, underline and strike-out independently.
QFont toQFont(const Font &font)
{
    QFont f(font.name);
    f.setPixelSize(qMax(1, font.height));
    f.setBold(font.style & FontBold);
    f.setItalic(font.style & FontItalic);
    f.setUnderline(font.style & FontUnderline);
    f.setStrikeOut(font.style & FontStrikeOut);
    return f;
}

namespace {

void paintFrame(QPainter &p, const PreparedObject &o)
{
    const ObjectStyle &s = *o.style;
    if (!s.frame)
        return;
    QPen pen(toQColor(s.frameColor));
    pen.setWidthF(s.frameWidth);
    p.setPen(pen);
    const QRectF &r = o.rect;
    // With all four side bits set, one unfilled rectangle is drawn. Otherwise each set side is
    // drawn as its own line.
    if ((s.frame & FrameAll) == FrameAll) {
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        return;
    }
    if (s.frame & FrameLeft)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (s.frame & FrameRight)
        p.drawLine(r.topRight(), r.bottomRight());
    if (s.frame & FrameTop)
        p.drawLine(r.topLeft(), r.topRight());
    if (s.frame & FrameBottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

void paintText(QPainter &p, const PreparedObject &o)
{
    const ObjectStyle &s = *o.style;
    if (o.text.isEmpty())
        return;
    p.setFont(toQFont(s.font));
    p.setPen(toQColor(s.font.color));
    int flags = Qt::TextWordWrap;
    switch (s.hAlign) {
    case HAlign::Left: flags |= Qt::AlignLeft; break;
    case HAlign::Center: flags |= Qt::AlignHCenter; break;
    case HAlign::Right: flags |= Qt::AlignRight; break;
    case HAlign::Block: flags |= Qt::AlignJustify; break;
    }
    switch (s.vAlign) {
    case VAlign::Top: flags |= Qt::AlignTop; break;
    case VAlign::Center: flags |= Qt::AlignVCenter; break;
    case VAlign::Bottom: flags |= Qt::AlignBottom; break;
    }
    // CRLF pairs become single newlines, so each line break from the file is laid out once.
    QString text = o.text;
    if (text.contains(QLatin1Char('\r')))
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // drawText clips to the rectangle by itself when the text does not fit
    p.drawText(o.rect.adjusted(2, 1, -2, -1), flags, text);
}

}  // namespace

void paintObject(QPainter &p, const PreparedObject &o)
{
    const ObjectStyle &s = *o.style;
    switch (s.kind) {
    case ObjectKind::Text:
    case ObjectKind::Barcode:
    case ObjectKind::Picture: {
        QColor fill = toQColor(s.color);
        if (fill.isValid())
            p.fillRect(o.rect, fill);
        if (s.kind == ObjectKind::Text) {
            paintText(p, o);
        } else if (s.kind == ObjectKind::Barcode) {
            QString error;
            // If the data cannot be encoded, the reason is printed in small red text clipped to
            // the object. save and restore keep that pen, font and clip away from later objects.
            if (!paintBarcode(p, o.rect, s.barType, o.text, s.showText, &error)) {
                p.save();
                p.setPen(Qt::red);
                QFont f = p.font();
                f.setPixelSize(10);
                p.setFont(f);
                p.setClipRect(o.rect, Qt::IntersectClip);
                p.drawText(o.rect, Qt::AlignCenter | Qt::TextWordWrap, error);
                p.restore();
            }
        } else {
            QImage img = decodePicture(s.picture);
            if (!img.isNull())
                p.drawImage(o.rect, img);
        }
        paintFrame(p, o);
        break;
    }
    case ObjectKind::Line: {
        QPen pen(toQColor(s.frameColor));
        pen.setWidthF(s.frameWidth);
        p.setPen(pen);
        const QRectF &r = o.rect;
        // A diagonal runs from top left to bottom right. Otherwise the longer side decides: 100 by
        // 0 gives a line along the top, 0 by 50 one along the left, and a square counts as
        // horizontal.
        if (s.diagonal)
            p.drawLine(r.topLeft(), r.bottomRight());
        else if (r.width() >= r.height())
            p.drawLine(r.topLeft(), r.topRight());
        else
            p.drawLine(r.topLeft(), r.bottomLeft());
        break;
    }
    case ObjectKind::Unknown: break;
    }
}

void paintPage(QPainter &p, const PreparedPage &page)
{
    p.fillRect(QRectF(QPointF(0, 0), page.sizePx()), Qt::white);
    for (const auto &o : page.objects)
        paintObject(p, o);
}

QImage decodePicture(const QByteArray &data)
{
    if (data.isEmpty())
        return QImage();
    QImage img;
    // The first byte is taken as the class name's length when it is 1 to 63 and more data follows.
    // The image is tried right after the name, then four bytes further on, and at last the whole
    // array. For encodePicture output the byte is 9 and the PNG starts at offset 10.
    const int n = quint8(data.at(0));
    if (n > 0 && n < 64 && data.size() > n + 1) {
        QByteArray rest = data.mid(n + 1);
        if (img.loadFromData(rest) || img.loadFromData(rest.mid(4)))
            return img;
    }
    img.loadFromData(data);
    return img;
}

QByteArray encodePicture(const QImage &image)
{
    if (image.isNull())
        return QByteArray();
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    QByteArray out;
    const QByteArray cls("TPngImage");
    out.append(char(cls.size()));
    out.append(cls);
    out.append(png);
    return out;
}

}  // namespace report
