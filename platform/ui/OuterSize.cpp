/*
 * Sizes a window so that its frame-inclusive size matches a requested value. The frame is known
 * only once the window is shown, so a helper object filters the window's Show and Move events and
 * reapplies the size when the frame changes.
 */
#include "OuterSize.h"

#include <QEvent>
#include <QWidget>

namespace ui {

namespace {

class OuterSizer : public QObject {
public:
    explicit OuterSizer(QWidget *w) : QObject(w), m_window(w)
    {
        setObjectName(QStringLiteral("outerSizer"));
        w->installEventFilter(this);
    }

    void set(const QSize &outer)
    {
        m_outer = outer;
        // (-1, -1) never equals a real frame, so the next apply always resizes.
        m_frame = QSize(-1, -1);
        apply();
    }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_window && (e->type() == QEvent::Show || e->type() == QEvent::Move))
            apply();
        // Returning false lets the window handle its own events as usual.
        return false;
    }

private:
    void apply()
    {
        // only when the frame changed: a size the user gives the window afterwards stays
        const QSize frame = m_window->frameGeometry().size() - m_window->geometry().size();
        if (frame == m_frame)
            return;
        m_frame = frame;
        // Outer 800×600 with a 16×39 frame gives a client size of 784×561.
        m_window->resize(m_outer - frame);
    }

    QWidget *m_window;
    QSize m_outer;
    QSize m_frame;
};

}  // namespace

void setOuterSize(QWidget *window, const QSize &outer)
{
    // One sizer per window, found by object name and reused on later calls.
    auto *sizer = static_cast<OuterSizer *>(
        window->findChild<QObject *>(QStringLiteral("outerSizer"), Qt::FindDirectChildrenOnly));
    if (!sizer)
        sizer = new OuterSizer(window);
    sizer->set(outer);
}

}  // namespace ui
