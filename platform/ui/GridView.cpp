/*
 * Builds the table view behind Grid, with a row-indicator column, a caption header that caches its
 * size, and the band header and footer strips drawn above and below it. GridView sends navigation
 * keys and mouse presses through commitCurrentEditor first. A value the delegate refuses keeps its
 * editor open and blocks the input, and closeEditor holds to the same rule when Qt closes an
 * editor itself. Tab and Enter go through moveCursor, which skips cells the model marks
 * non-editable and stops at the grid's ends. BandHeader and FooterBar share cellsOf, which places
 * the visible columns at the view's current horizontal scroll, and scrollContentsBy calls the
 * grid's updateBars on sideways scrolls.
 */
#include "GridView.h"

#include "Grid.h"
#include "GridDelegate.h"
#include "platform/db/Dataset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>

namespace ui {

// ---- indicator column

IndicatorHeader::IndicatorHeader(Grid *grid, QWidget *parent) : QHeaderView(Qt::Vertical, parent), m_grid(grid)
{
    setSectionResizeMode(QHeaderView::Fixed);
    // Every row is 22 pixels tall; FooterBar takes its height from this value plus 4, which gives
    // 26.
    setDefaultSectionSize(22);
    setSectionsClickable(false);
    setHighlightSections(false);
}

// indicatorWidth starts at 30, the same width the view pins the column to in its constructor.
QSize IndicatorHeader::sizeHint() const
{
    // the view reads only the width; the base would measure 200 sections after every row added
    return QSize(indicatorWidth, defaultSectionSize());
}

// Draws the plain section background first, then the grid's indicator text for that row, in red on
// the grid's current view row.
void IndicatorHeader::paintSection(QPainter *p, const QRect &rect, int logicalIndex) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.position = QStyleOptionHeader::Middle;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, p, this);
    const QString text = m_grid->indicatorText(logicalIndex);
    const bool current = logicalIndex == m_grid->currentViewRow();
    // save and restore keep the pen change from reaching later sections painted with the same
    // painter.
    p->save();
    p->setPen(current ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    p->drawText(rect.adjusted(1, 1, -1, -1), Qt::AlignCenter, text);
    p->restore();
}

// ---- caption header

CaptionHeader::CaptionHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) { setSectionsClickable(true); }

QSize CaptionHeader::sizeHint() const
{
    // One byte per section, '1' shown and '0' hidden; three sections with the middle one hidden
    // give "101". Hiding a column sends no model signal, so comparing with m_shown is what catches
    // it.
    QByteArray shown(count(), '1');
    for (int i = 0; i < count(); ++i)
        if (isSectionHidden(i))
            shown[i] = '0';
    // An invalid m_hint, after invalidate, or a changed pattern forces the base measurement;
    // otherwise the cached size is returned.
    if (!m_hint.isValid() || shown != m_shown) {
        m_hint = QHeaderView::sizeHint();
        m_shown = shown;
    }
    return m_hint;
}

void CaptionHeader::setModel(QAbstractItemModel *model)
{
    // Drops every connection from the previous model, so its signals no longer clear the cache.
    if (QAbstractItemModel *old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QHeaderView::setModel(model);
    invalidate();
    if (!model)
        return;
    // Each of these model changes can alter the captions or the set of columns, and so the
    // measured size.
    connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { invalidate(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { invalidate(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { invalidate(); });
    connect(model, &QAbstractItemModel::columnsInserted, this, [this] { invalidate(); });
    connect(model, &QAbstractItemModel::columnsRemoved, this, [this] { invalidate(); });
}

bool CaptionHeader::event(QEvent *e)
{
    // A new font or style changes how large the captions measure.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        invalidate();
    return QHeaderView::event(e);
}

// ---- view

GridView::GridView(Grid *grid) : QTableView(grid), m_grid(grid)
{
    setHorizontalHeader(new CaptionHeader(this));
    setVerticalHeader(new IndicatorHeader(grid, this));
    verticalHeader()->setMinimumWidth(30);
    verticalHeader()->setMaximumWidth(30);
    // With Tab navigation on, Tab and Backtab reach moveCursor as MoveNext and MovePrevious.
    setTabKeyNavigation(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(false);
    // the corner cell is the indicator's header: "≡"
    if (auto *corner = findChild<QAbstractButton *>())
        corner->installEventFilter(this);
}

// Only the corner button is filtered, as installed in the constructor. Its paint is replaced by a
// raised header section with the grid's indicator header text, and returning true skips the
// button's own painting.
bool GridView::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::Paint && qobject_cast<QAbstractButton *>(o)) {
        auto *w = static_cast<QWidget *>(o);
        QPainter p(w);
        QStyleOptionHeader opt;
        opt.initFrom(w);
        opt.rect = w->rect();
        opt.position = QStyleOptionHeader::OnlyOneSection;
        opt.state |= QStyle::State_Raised;
        w->style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, w);
        p.setPen(w->palette().color(QPalette::WindowText));
        p.drawText(w->rect().adjusted(1, 1, -1, -1), Qt::AlignCenter, Grid::indicatorHeaderText());
        return true;
    }
    return QTableView::eventFilter(o, e);
}

// Returns true when there is nothing to commit: not editing, no open editor, or no valid index.
// Otherwise it writes through the delegate and reports the delegate's verdict.
bool GridView::commitCurrentEditor()
{
    if (state() != EditingState)
        return true;
    QWidget *editor = m_grid->m_delegate->openEditor();
    if (!editor)
        return true;
    const QModelIndex index = m_grid->m_delegate->openIndex();
    if (!index.isValid())
        return true;
    m_grid->m_delegate->setModelData(editor, model(), index);
    // Refused: focus returns to the editor and false tells the caller to drop the key or click.
    if (!m_grid->m_delegate->lastCommitOk()) {
        editor->setFocus();
        return false;
    }
    // Calls the base class directly, so the override's check and resetCommit do not run on this
    // path.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void GridView::cancelCurrentEditor()
{
    if (state() != EditingState)
        return;
    // RevertModelCache closes the editor without writing its text.
    if (QWidget *editor = m_grid->m_delegate->openEditor())
        QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void GridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // a value refused by the field's check keeps the cell in edit
    if (hint != QAbstractItemDelegate::RevertModelCache && !m_grid->m_delegate->lastCommitOk()) {
        editor->setFocus();
        return;
    }
    // Clears the delegate's commit result before the base closes the editor.
    m_grid->m_delegate->resetCommit();
    QTableView::closeEditor(editor, hint);
}

// the viewport's own size, which can change after the grid's (a first showing, a scroll bar)
void GridView::resizeEvent(QResizeEvent *e)
{
    QTableView::resizeEvent(e);
    // The grid refits its auto-width columns to the new viewport size.
    if (m_grid->m_autoWidth)
        m_grid->fitAutoWidth();
}

// Tab, Enter and a Tab out of an editor step over the cells that cannot be edited, in the order
// the columns are shown, on to the next row when the row has none left; at the last (first) row's
// end they go no further, instead of round to the first (last) row, whose cells they would open.
QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // The base picks the candidate cell first; the rest only narrows or replaces it.
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    if (action != MoveNext && action != MovePrevious)
        return next;
    const QModelIndex from = currentIndex();
    // At the end of the last row the base wraps to row 0, so the row goes down on MoveNext. An
    // invalid index leaves the cursor where it is.
    if (from.isValid() && next.isValid() && (action == MoveNext ? next.row() < from.row() : next.row() > from.row()))
        return {};
    // A non-editable grid, or an editable target, takes the base's choice unchanged.
    if (!m_grid->editable() || !next.isValid() || (model()->flags(next) & Qt::ItemIsEditable))
        return next;
    const int step = action == MoveNext ? 1 : -1;
    const int columns = model()->columnCount(), rows = model()->rowCount();
    int row = next.row(), visual = horizontalHeader()->visualIndex(next.column());
    // At most 2 × columns steps: the rest of this row and the whole next row. If both have no
    // editable visible cell, the result is invalid.
    for (int n = 0; n < 2 * columns; ++n) {
        visual += step;
        // Crossing an edge moves one row and wraps to the first or last visual column. With 4
        // columns, Tab past visual 3 on row 5 lands on row 6, visual 0.
        if (visual < 0 || visual >= columns) {
            row += step;
            // Stops at the model's first or last row instead of wrapping round.
            if (row < 0 || row >= rows)
                return {};
            visual = step > 0 ? 0 : columns - 1;
        }
        // Columns can be moved, so the visual position is mapped back to the model's column.
        const int logical = horizontalHeader()->logicalIndex(visual);
        const QModelIndex i = model()->index(row, logical);
        if (!isColumnHidden(logical) && !isRowHidden(row) && (model()->flags(i) & Qt::ItemIsEditable))
            return i;
    }
    return {};
}

void GridView::keyPressEvent(QKeyEvent *e)
{
    const int k = e->key();
    // Navigation keys commit the open editor first; a refused value swallows the key.
    const bool nav = k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown
                     || k == Qt::Key_Home || k == Qt::Key_End || k == Qt::Key_Tab || k == Qt::Key_Backtab
                     || k == Qt::Key_Return || k == Qt::Key_Enter;
    if (nav && !commitCurrentEditor())
        return;
    GridModel *m = m_grid->model();
    const int row = currentIndex().row();
    // Enter, Return or Space on a group row opens or closes the group instead of moving.
    if ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) && m->isGroupRow(row)) {
        m->toggleGroup(row);
        return;
    }
    // The synthetic Tab keeps only the Shift modifier from the original key.
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        // Enter moves on like Tab
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab,
                      e->modifiers() & Qt::ShiftModifier ? Qt::ShiftModifier : Qt::NoModifier);
        QTableView::keyPressEvent(&tab);
        return;
    }
    db::Dataset *ds = m_grid->dataset();
    // Appending needs an active, writable dataset and a grid that is editable and allows appends.
    const bool canAppend = ds && ds->active() && m_grid->editable() && m_grid->allowAppend() && !ds->readOnly;
    // Insert always appends. Down appends only on the last model row and only while the dataset is
    // not already editing; otherwise Down falls through to normal handling.
    if (canAppend && (k == Qt::Key_Insert || (k == Qt::Key_Down && row == m->rowCount() - 1 && !ds->editing()))) {
        // Any exception from append is swallowed; the key is consumed either way.
        try {
            ds->append();
        } catch (...) {
        }
        return;
    }
    // Space on a checkbox column flips the check state directly, without opening an editor.
    if (k == Qt::Key_Space && currentIndex().isValid() && !m->isGroupRow(row)
        && m_grid->column(currentIndex().column()).editor == EditorKind::CheckBox) {
        const QModelIndex i = currentIndex();
        // On a non-editable cell the key is still consumed, with no change.
        if (m->flags(i) & Qt::ItemIsEditable)
            m->setData(i, i.data(Qt::CheckStateRole).toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked,
                       Qt::CheckStateRole);
        return;
    }
    QTableView::keyPressEvent(e);
}

void GridView::mousePressEvent(QMouseEvent *e)
{
    // A refused value also blocks the click, so the cursor stays on the cell being edited.
    if (!commitCurrentEditor())
        return;
    QTableView::mousePressEvent(e);
}

void GridView::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    // A double click on a group row toggles it instead of starting an edit.
    if (i.isValid() && m_grid->model()->isGroupRow(i.row())) {
        m_grid->model()->toggleGroup(i.row());
        return;
    }
    QTableView::mouseDoubleClickEvent(e);
    // The signal carries the dataset row from dsRow, not the view row.
    if (i.isValid() && e->button() == Qt::LeftButton)
        emit m_grid->cellDoubleClicked(m_grid->model()->dsRow(i.row()), i.column());
}

void GridView::paintEvent(QPaintEvent *e)
{
    QTableView::paintEvent(e);
    // An empty model with a non-empty emptyText draws that hint near the top, in the disabled text
    // colour.
    if (model() && model()->rowCount() == 0 && !m_grid->emptyText().isEmpty()) {
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        p.drawText(viewport()->rect().adjusted(4, 8, -4, -4), Qt::AlignHCenter | Qt::AlignTop, m_grid->emptyText());
    }
}

void GridView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Only a horizontal scroll shifts the band and footer columns.
    if (dx)
        m_grid->updateBars();
}

// ---- band header and footer

namespace {

// A column's rectangle in bar coordinates together with its logical index.
struct Cell {
    QRect rect;
    int column;
};

// Visible columns in visual order with their rectangles in a bar as wide as the view.
QVector<Cell> cellsOf(Grid *grid, GridView *view, int height)
{
    QVector<Cell> out;
    QHeaderView *h = view->horizontalHeader();
    // The viewport's x inside the view, the indicator column plus the frame, lines the bar's cells
    // up with the table's columns.
    const int offset = view->viewport()->mapTo(view, QPoint(0, 0)).x();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (h->isSectionHidden(c))
            continue;
        // sectionViewportPosition already includes the horizontal scroll, so cells can lie partly
        // or wholly outside; the painters clip them.
        out.append({QRect(offset + h->sectionViewportPosition(c), 0, h->sectionSize(c), height), c});
    }
    return out;
}

void drawHeaderCell(QWidget *w, QPainter &p, const QRect &r, const QString &text, Qt::Alignment align)
{
    QStyleOptionHeader opt;
    opt.initFrom(w);
    opt.rect = r;
    opt.text = text;
    opt.textAlignment = align;
    opt.position = QStyleOptionHeader::Middle;
    // CE_Header draws both the section and its label.
    w->style()->drawControl(QStyle::CE_Header, &opt, &p, w);
}

}  // namespace

BandHeader::BandHeader(Grid *grid, GridView *view) : QWidget(grid), m_grid(grid), m_view(view) {}

// The height follows the caption header, so band and caption rows match.
QSize BandHeader::sizeHint() const { return {100, m_view->horizontalHeader()->sizeHint().height()}; }

void BandHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int offset = m_view->viewport()->mapTo(m_view, QPoint(0, 0)).x();
    // Clipping to the viewport's span keeps cells scrolled off to the left from drawing over the
    // indicator column's area.
    p.setClipRect(QRect(offset, 0, m_view->viewport()->width(), height()));
    const QVector<Cell> cells = cellsOf(m_grid, m_view, height());
    const auto &bands = m_grid->bands();
    // Runs of adjacent visible columns with the same band merge into one cell. Bands 0, 0, 1 give
    // two cells: the first two columns united, then the third. A band split by another band's
    // column draws twice.
    for (int i = 0; i < cells.size();) {
        const int band = m_grid->column(cells[i].column).band;
        QRect r = cells[i].rect;
        int j = i + 1;
        while (j < cells.size() && m_grid->column(cells[j].column).band == band)
            r = r.united(cells[j++].rect);
        // A band index out of range, such as -1, draws a cell with no caption.
        const QString caption = band >= 0 && band < bands.size() ? bands[band].caption : QString();
        drawHeaderCell(this, p, r, caption, Qt::AlignCenter);
        i = j;
    }
}

FooterBar::FooterBar(Grid *grid, GridView *view) : QWidget(grid), m_grid(grid), m_view(view) {}

// One row's height plus 4 pixels.
QSize FooterBar::sizeHint() const { return {100, m_view->verticalHeader()->defaultSectionSize() + 4}; }

void FooterBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    const int offset = m_view->viewport()->mapTo(m_view, QPoint(0, 0)).x();
    p.setClipRect(QRect(offset, 0, m_view->viewport()->width(), height()));
    for (const Cell &c : cellsOf(m_grid, m_view, height())) {
        const QString text = m_grid->footerText(c.column);
        // Columns with no footer text leave only the button-coloured background.
        if (text.isEmpty())
            continue;
        const QRect r = c.rect.adjusted(1, 2, -1, -2);
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::WindowText));
        // Only the column's horizontal alignment is kept; the text is always centred vertically.
        Qt::Alignment a = m_grid->column(c.column).alignment & Qt::AlignHorizontal_Mask;
        // too wide: cut at the end with "…", never the leading digits of a sum
        const QRect t = r.adjusted(3, 0, -3, 0);
        p.drawText(t, int(a | Qt::AlignVCenter), p.fontMetrics().elidedText(text, Qt::ElideRight, t.width()));
    }
}

}  // namespace ui
