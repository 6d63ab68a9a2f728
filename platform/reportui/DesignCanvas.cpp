/*
 * Draws the current page on a grey background 20 pixels in from the widget's corner, each band as
 * a strip across the content width below the top margin, and its objects through paintObject. The
 * selection is a pair of raw pointers into the page's band and object deques, so callers must
 * reset it through select or setPage before erasing what it points at. A left press grabs the
 * selected object's corner handle, else picks the topmost object under the pointer, else a band;
 * moves then edit the object's fields directly, and a release after movement emits changed.
 */
#include "platform/reportui/DesignCanvas.h"

#include "platform/report/Render.h"

#include <QMouseEvent>
#include <QPainter>

namespace report {

namespace {

// Side of the square resize handle, and also the grab radius around the selected object's lower
// right corner.
const double kHandle = 6;

PreparedObject asPrepared(const ReportObject &o, const QRectF &rect)
{
    // A barcode with an expression shows the expression text instead of its sample data, so
    // nothing is evaluated while designing.
    return PreparedObject(ObjectStyle::of(o), rect,
                          o.kind == ObjectKind::Barcode && !o.expression.isEmpty() ? o.expression : o.text);
}

}  // namespace

DesignCanvas::DesignCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("designCanvas"));
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

void DesignCanvas::setPage(Page *page)
{
    m_page = page;
    m_band = nullptr;
    m_object = nullptr;
    updateSize();
    emit selectionChanged();
}

void DesignCanvas::updateSize()
{
    // Width is the paper plus 40 (20 on each side). Height is the paper or the lowest band bottom,
    // whichever is larger, plus 40, so bands below the paper can still be scrolled to. Without a
    // page the canvas is 240 square.
    QSizeF s = m_page ? QSizeF(m_page->widthPx(), m_page->heightPx()) : QSizeF(200, 200);
    double bottom = 0;
    if (m_page)
        for (const auto &b : m_page->bands)
            bottom = qMax(bottom, bandRect(b).bottom());
    setFixedSize(int(s.width() + 40), int(qMax(s.height(), bottom) + 40));
    update();
}

void DesignCanvas::select(Band *band, ReportObject *object)
{
    m_band = band;
    m_object = object;
    update();
    emit selectionChanged();
}

QRectF DesignCanvas::bandRect(const Band &band) const
{
    // Needs a page. Band tops count from the top margin: with a 10 mm margin (about 37.8 px) a
    // band at top 50 starts near y = 20 + 37.8 + 50 = 107.8.
    QPointF o = origin() + QPointF(m_page->leftMargin * pixelsPerMm, m_page->topMargin * pixelsPerMm);
    return QRectF(o.x(), o.y() + band.top, m_page->contentWidthPx(), band.height);
}

QRectF DesignCanvas::objectRect(const Band &band, const ReportObject &object) const
{
    QRectF b = bandRect(band);
    return QRectF(b.left() + object.left, b.top() + object.top, object.width, object.height);
}

void DesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    if (!m_page)
        return;
    p.fillRect(QRectF(origin(), QSizeF(m_page->widthPx(), m_page->heightPx())), Qt::white);
    for (const auto &b : m_page->bands) {
        QRectF r = bandRect(b);
        // A band is highlighted only when it is selected with no object.
        p.fillRect(r, &b == m_band && !m_object ? QColor(255, 240, 200) : QColor(245, 245, 245));
        p.setPen(QColor(180, 180, 180));
        p.drawRect(r);
        p.setPen(QColor(150, 150, 150));
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(10);
        p.setFont(f);
        QString caption = bandCaption(b.kind);
        if (!b.dataSetName.isEmpty())
            caption += QStringLiteral("：") + b.dataSetName;
        // An unknown band shows its element name after the caption so it can be told apart.
        if (b.kind == BandKind::Unknown)
            caption += QStringLiteral(" ") + b.node.tag;
        p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignTop, caption);
        for (const auto &o : b.objects) {
            QRectF orc = objectRect(b, o);
            // Unknown objects are only outlined, not painted.
            if (o.kind == ObjectKind::Unknown) {
                p.setPen(Qt::DashLine);
                p.drawRect(orc);
                continue;
            }
            paintObject(p, asPrepared(o, orc));
            // Frameless text objects get a dotted outline, which keeps empty ones visible and
            // clickable.
            if (o.kind == ObjectKind::Text && !o.frame) {
                p.setPen(QPen(QColor(200, 200, 200), 0, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(orc);
            }
        }
    }
    if (m_band && m_object) {
        QRectF r = objectRect(*m_band, *m_object);
        p.setPen(QPen(Qt::blue, 0, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        // The handle is centred on the lower right corner, matching the hit test in
        // mousePressEvent.
        p.fillRect(QRectF(r.bottomRight() - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle)), Qt::blue);
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent *e)
{
    if (!m_page || e->button() != Qt::LeftButton)
        return;
    const QPointF pos = e->position();
    m_drag = Drag::None;
    m_moved = false;
    // The handle is tested first, so a press on the selected object's corner sizes it even where
    // another object overlaps.
    if (m_band && m_object) {
        QRectF r = objectRect(*m_band, *m_object);
        if (QLineF(pos, r.bottomRight()).length() <= kHandle) {
            m_drag = Drag::Size;
            m_start = pos;
            m_startRect = QRectF(m_object->left, m_object->top, m_object->width, m_object->height);
            return;
        }
    }
    // Bands and objects are searched in reverse of paint order so the topmost object wins; each
    // hit area is widened by 2 pixels so zero-height lines can still be grabbed.
    for (auto b = m_page->bands.rbegin(); b != m_page->bands.rend(); ++b) {
        for (auto o = b->objects.rbegin(); o != b->objects.rend(); ++o) {
            if (objectRect(*b, *o).adjusted(-2, -2, 2, 2).contains(pos)) {
                select(&*b, &*o);
                m_drag = Drag::Move;
                m_start = pos;
                m_startRect = QRectF(o->left, o->top, o->width, o->height);
                return;
            }
        }
    }
    // A press on no object selects the band under the pointer, or clears the selection.
    for (auto &b : m_page->bands)
        if (bandRect(b).contains(pos))
            return select(&b, nullptr);
    select(nullptr, nullptr);
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_object || m_drag == Drag::None)
        return;
    QPointF d = e->position() - m_start;
    if (m_drag == Drag::Move) {
        // Each move starts from the rectangle saved at the press plus the total offset, so
        // rounding to whole pixels never accumulates over a drag.
        m_object->left = qRound(m_startRect.left() + d.x());
        m_object->top = qRound(m_startRect.top() + d.y());
    } else {
        // Sizes are clamped at zero when the handle is dragged past the object's top left corner.
        m_object->width = qMax(0.0, double(qRound(m_startRect.width() + d.x())));
        m_object->height = qMax(0.0, double(qRound(m_startRect.height() + d.y())));
    }
    m_moved = true;
    update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *)
{
    // changed fires once per drag and only after movement, so a plain click does not mark the
    // report modified.
    if (m_moved)
        emit changed();
    m_drag = Drag::None;
    m_moved = false;
}

}  // namespace report
