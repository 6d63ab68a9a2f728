#pragma once
// The designer's drawing of one page: bands at their positions, their objects, the selection; objects are
// moved by dragging them and sized by dragging their lower right corner.

#include "platform/report/Template.h"

#include <QWidget>

namespace report {

class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignCanvas(QWidget *parent = nullptr);

    void setPage(Page *page);
    Page *page() const { return m_page; }
    Band *selectedBand() const { return m_band; }
    ReportObject *selectedObject() const { return m_object; }
    void select(Band *band, ReportObject *object);
    void updateSize();

    // Where a band and an object lie on the canvas.
    QRectF bandRect(const Band &band) const;
    QRectF objectRect(const Band &band, const ReportObject &object) const;

signals:
    void selectionChanged();
    void changed();  // an object was moved or sized with the mouse

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    Page *m_page = nullptr;
    Band *m_band = nullptr;
    ReportObject *m_object = nullptr;
    enum class Drag { None, Move, Size } m_drag = Drag::None;
    QPointF m_start;
    QRectF m_startRect;
    bool m_moved = false;
    QPointF origin() const { return QPointF(20, 20); }
};

}  // namespace report
