/*
 * Combines a table view, its model and delegate with an optional find panel, group-by box, band
 * header and footer, stacked top to bottom. It keeps the view's current row and the dataset's
 * current row in step in both directions, and m_syncing stops each side from echoing the other.
 * Column widths and visibility live in the model's column entries: they are pushed to the
 * horizontal header after model resets and written back when the user resizes. Find, sort and
 * grouping first commit any open editor and do nothing if that fails. Export snapshots the
 * printable columns, in visual order, and rows, with group heading rows, into a GridSource, which
 * is then handed to the CSV, XLSX or XLS writer.
 */
#include "Grid.h"

#include "GridDelegate.h"
#include "GridExport.h"
#include "GridView.h"
#include "Prompter.h"
#include "Texts.h"
#include "platform/db/Dataset.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <stdexcept>

namespace ui {

Grid::Grid(QWidget *parent)
    : QWidget(parent),
      m_model(new GridModel(this)),
      m_view(new GridView(this)),
      m_delegate(new GridDelegate(this)),
      m_findPanel(new QWidget(this)),
      m_groupBox(new QPushButton(this)),
      m_findEdit(new QLineEdit(m_findPanel)),
      m_findButton(new QPushButton(widgetText(QStringLiteral("FindPanelFind"), QStringLiteral("查找")), m_findPanel)),
      m_clearButton(new QPushButton(widgetText(QStringLiteral("FindPanelClear"), QStringLiteral("清除")), m_findPanel)),
      m_bandBar(new BandHeader(this, m_view)),
      m_footer(new FooterBar(this, m_view)),
      m_emptyText(widgetText(QStringLiteral("GridNoData"), QStringLiteral("<没有数据>")))
{
    // One band always exists from the start; addBand renames this default band instead of adding
    // one when it is called before any column.
    m_bands.append(GridBand{});
    auto *fl = new QHBoxLayout(m_findPanel);
    fl->setContentsMargins(4, 3, 4, 3);
    m_findEdit->setObjectName(QStringLiteral("findEdit"));
    m_findEdit->setPlaceholderText(
        widgetText(QStringLiteral("FindPanelPrompt"), QStringLiteral("输入要查找的文本...")));
    m_findEdit->setClearButtonEnabled(true);
    fl->addWidget(m_findEdit, 1);
    fl->addWidget(m_findButton);
    fl->addWidget(m_clearButton);
    m_findPanel->hide();
    m_groupBox->setObjectName(QStringLiteral("groupBox"));
    m_groupBox->setFlat(true);
    m_groupBox->setMinimumHeight(34);
    m_groupBox->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; padding-left: 8px; color: #606060;"
                       " background: #e8e8e8; border: none; }"));
    m_groupBox->hide();
    // A click clears grouping; when nothing is grouped it does nothing, because grouping by
    // dragging a header is handled in eventFilter.
    connect(m_groupBox, &QPushButton::clicked, this, [this] {
        if (groupColumn() >= 0)
            setGroupColumn(-1);
    });
    updateGroupBox();
    m_bandBar->hide();
    m_footer->hide();

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(m_findPanel);
    l->addWidget(m_groupBox);
    l->addWidget(m_bandBar);
    l->addWidget(m_view, 1);
    l->addWidget(m_footer);

    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    // Editing stays off until setEditable turns it on.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusProxy(m_view);

    // Typing restarts a 500 ms single-shot timer, so the search runs once after typing pauses; the
    // Find button applies at once.
    m_findTimer.setSingleShot(true);
    m_findTimer.setInterval(500);
    connect(&m_findTimer, &QTimer::timeout, this, &Grid::applyFind);
    connect(m_findEdit, &QLineEdit::textChanged, this, [this] { m_findTimer.start(); });
    connect(m_findButton, &QPushButton::clicked, this, &Grid::applyFind);
    connect(m_clearButton, &QPushButton::clicked, this, [this] {
        m_findEdit->clear();
        applyFind();
    });

    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &Grid::onViewCurrentChanged);
    QHeaderView *h = m_view->horizontalHeader();
    // Header presses and releases go through eventFilter so that a section dropped on the group
    // box can group by that column.
    h->viewport()->installEventFilter(this);
    connect(h, &QHeaderView::sectionResized, this, [this](int c, int, int w) {
        // A hidden column reports width 0 and is skipped. In auto width the stored widths are the
        // weights fitAutoWidth scales from, so the sizes it sets are not written back.
        if (c >= 0 && c < columnCount() && !m_autoWidth && w > 0)  // hiding a column keeps its width
            m_model->column(c).width = w;
        updateBars();
    });
    connect(h, &QHeaderView::sectionMoved, this, [this] { updateBars(); });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateBars(); });
    connect(m_model, &GridModel::summariesChanged, m_footer, qOverload<>(&QWidget::update));
    // A reset loses the header's per-section state and the view's spans, so both are applied again
    // from the columns and the group rows.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // sections come back with the columns' widths and visibility; rows with their group spans
        QHeaderView *hh = m_view->horizontalHeader();
        for (int c = 0; c < columnCount(); ++c) {
            hh->setSectionHidden(c, !column(c).visible);
            if (!m_autoWidth)
                hh->resizeSection(c, column(c).width);
        }
        m_view->clearSpans();
        for (int r = 0; r < m_model->rowCount(); ++r)
            if (m_model->isGroupRow(r))
                m_view->setSpan(r, 0, 1, columnCount());
        syncCurrent();
        m_footer->update();
    });
    // Rows inserted without a reset get their group spans here.
    auto spans = [this](const QModelIndex &, int first, int last) {
        for (int r = first; r <= last; ++r)
            if (m_model->isGroupRow(r))
                m_view->setSpan(r, 0, 1, columnCount());
    };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, spans);

    h->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(h, &QWidget::customContextMenuRequested, this, [this, h](const QPoint &pos) {
        const int c = h->logicalIndexAt(pos);
        QMenu menu(this);
        auto t = [](const char *key, const char *fallback) {
            return widgetText(QString::fromLatin1(key), QString::fromUtf8(fallback));
        };
        // Sort and group items appear only over a section; the grouping items appear only while
        // grouped.
        if (c >= 0) {
            menu.addAction(t("HeaderSortAscending", "升序排序"), this, [this, c] { setSort(c, Qt::AscendingOrder); });
            menu.addAction(t("HeaderSortDescending", "降序排序"), this, [this, c] { setSort(c, Qt::DescendingOrder); });
            menu.addAction(t("HeaderClearSorting", "清除排序"), this, [this] { setSort(-1); });
            menu.addSeparator();
            menu.addAction(t("HeaderGroupByColumn", "按此列分组"), this, [this, c] { setGroupColumn(c); });
        }
        if (groupColumn() >= 0) {
            menu.addAction(t("HeaderClearGrouping", "取消分组"), this, [this] { setGroupColumn(-1); });
            menu.addAction(t("HeaderExpandAll", "全部展开"), this, &Grid::expandAll);
            menu.addAction(t("HeaderCollapseAll", "全部折叠"), this, &Grid::collapseAll);
        }
        menu.addSeparator();
        menu.addAction(t("HeaderBestFitAll", "最佳宽度（所有列）"), this, &Grid::bestFit);
        menu.exec(h->mapToGlobal(pos));
    });
}

Grid::~Grid() = default;

QTableView *Grid::view() const { return m_view; }

void Grid::setDataset(db::Dataset *ds)
{
    // Drops every connection from the old dataset to this grid, so its row and state signals stop
    // arriving.
    if (db::Dataset *old = m_model->dataset())
        disconnect(old, nullptr, this, nullptr);
    m_model->setDataset(ds);
    if (ds) {
        connect(ds, &db::Dataset::currentChanged, this, &Grid::onDatasetCurrentChanged);
        connect(ds, &db::Dataset::stateChanged, this, &Grid::onDatasetStateChanged);
    }
    syncCurrent();
}

db::Dataset *Grid::dataset() const { return m_model->dataset(); }

// ---- columns

int Grid::addColumn(const GridColumn &c)
{
    const int i = m_model->addColumn(c);
    return i;
}

int Grid::addColumn(const QString &caption, const QString &field, int width)
{
    GridColumn c;
    c.caption = caption;
    c.fieldName = field;
    c.width = width;
    return addColumn(c);
}

void Grid::setColumnVisible(int c, bool visible)
{
    m_model->column(c).visible = visible;
    m_view->horizontalHeader()->setSectionHidden(c, !visible);
    updateBars();
}

void Grid::setColumnWidth(int c, int width)
{
    m_model->column(c).width = width;
    m_view->horizontalHeader()->resizeSection(c, width);
}

int Grid::columnWidth(int c) const { return m_view->horizontalHeader()->sectionSize(c); }

int Grid::visualIndex(int c) const { return m_view->horizontalHeader()->visualIndex(c); }

void Grid::moveColumn(int c, int toVisual)
{
    QHeaderView *h = m_view->horizontalHeader();
    h->moveSection(h->visualIndex(c), toVisual);
}

void Grid::columnsChanged()
{
    m_model->columnsChanged();
    for (int c = 0; c < columnCount(); ++c)
        m_view->horizontalHeader()->setSectionHidden(c, !column(c).visible);
    updateBars();
}

int Grid::addBand(const QString &caption)
{
    // The first addBand call, made before any column exists, names the default band 0.
    if (m_bands.size() == 1 && m_bands[0].caption.isEmpty() && columnCount() == 0) {
        m_bands[0].caption = caption;
        return 0;
    }
    m_bands.append(GridBand{caption, true});
    return m_bands.size() - 1;
}

void Grid::setBandHeadersVisible(bool on)
{
    m_bandHeaders = on;
    m_bandBar->setVisible(on);
}

// ---- options

void Grid::setEditable(bool on)
{
    m_model->editable = on;
    m_view->setEditTriggers(on ? QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked
                                     | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                               : QAbstractItemView::NoEditTriggers);
}

void Grid::setFindPanelVisible(bool on) { m_findPanel->setVisible(on); }
// isHidden reflects this widget's own setting, so the answer holds even while the grid itself is
// not shown.
bool Grid::findPanelVisible() const { return !m_findPanel->isHidden(); }
void Grid::setFindPrompt(const QString &prompt) { m_findEdit->setPlaceholderText(prompt); }
QString Grid::findPrompt() const { return m_findEdit->placeholderText(); }
void Grid::setFindText(const QString &text) { m_findEdit->setText(text); }
QString Grid::findText() const { return m_model->findText(); }

void Grid::applyFind()
{
    // Stopping the timer keeps a pending timeout from applying the same text again.
    m_findTimer.stop();
    // If the open editor cannot commit, the model keeps its old find text and the typed text stays
    // in the edit.
    if (!commitEditor())
        return;
    m_model->setFindText(m_findEdit->text().trimmed());
    m_view->viewport()->update();
}

void Grid::setIndicatorVisible(bool on) { m_view->verticalHeader()->setVisible(on); }
bool Grid::indicatorVisible() const { return !m_view->verticalHeader()->isHidden(); }

void Grid::setIndicatorWidth(int w)
{
    // The vertical header is used here as an IndicatorHeader; min and max are both set, which
    // fixes its width.
    auto *h = static_cast<IndicatorHeader *>(m_view->verticalHeader());
    h->indicatorWidth = w;
    h->setMinimumWidth(w);
    h->setMaximumWidth(w);
}

void Grid::setOddRowColor(const QColor &c) { m_model->oddRowColor = c; }
void Grid::setFooterVisible(bool on) { m_footer->setVisible(on); }
bool Grid::footerVisible() const { return !m_footer->isHidden(); }

QString Grid::indicatorHeaderText() { return QStringLiteral("≡"); }

QString Grid::indicatorText(int viewRow) const
{
    if (m_model->isGroupRow(viewRow))
        return {};
    // Group rows show nothing, the current row shows an arrow, and other rows show their number
    // from the model.
    return viewRow == currentViewRow() ? QStringLiteral("➤") : QString::number(m_model->rowNumber(viewRow));
}

int Grid::currentViewRow() const
{
    db::Dataset *ds = dataset();
    // Returns -1 when there is no dataset, it is inactive or it has no rows.
    if (!ds || !ds->active() || ds->isEmpty())
        return -1;
    return m_model->viewRow(ds->row());
}

void Grid::setCustomDrawCell(std::function<void(CellDrawArgs &)> hook)
{
    m_model->OnCustomDrawCell = std::move(hook);
    m_view->viewport()->update();
}

QColor Grid::cellTextColor(int viewRow, int c) const
{
    const QVariant v = m_model->data(m_model->index(viewRow, c), Qt::ForegroundRole);
    // With no foreground from the model, the palette's text colour is used.
    return v.isValid() ? v.value<QColor>() : palette().color(QPalette::Text);
}

// ---- sort and groups

void Grid::setSort(int c, Qt::SortOrder order)
{
    if (!commitEditor())
        return;
    m_model->setSort(c, order);
}

void Grid::setGroupColumn(int c)
{
    if (!commitEditor())
        return;
    m_model->setGroupColumn(c);
    updateGroupBox();
}

void Grid::setGroupBoxVisible(bool on) { m_groupBox->setVisible(on); }
bool Grid::groupBoxVisible() const { return !m_groupBox->isHidden(); }
QString Grid::groupBoxText() const { return m_groupBox->text(); }

void Grid::updateGroupBox()
{
    const int c = groupColumn();
    // Only a group column inside the column range shows its caption; otherwise the drag prompt is
    // shown.
    if (c >= 0 && c < columnCount())
        m_groupBox->setText(QStringLiteral("【%1】  ✕").arg(column(c).caption));
    else
        m_groupBox->setText(
            widgetText(QStringLiteral("GridGroupByBox"), QStringLiteral("拖动列标题到此处以按该列分组")));
}

bool Grid::eventFilter(QObject *o, QEvent *e)
{
    QHeaderView *h = m_view->horizontalHeader();
    if (o == h->viewport() && groupBoxVisible()) {
        auto *me = static_cast<QMouseEvent *>(e);
        // A press on a resize boundary (split cursor) is not a drag. A release after a recorded
        // press always clears the record, and it groups and swallows the event only when it ends
        // over the group box.
        if (e->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton
            && h->cursor().shape() != Qt::SplitHCursor)
            m_dragSection = h->logicalIndexAt(me->position().toPoint());
        else if (e->type() == QEvent::MouseButtonRelease && m_dragSection >= 0) {
            const int section = m_dragSection;
            m_dragSection = -1;
            const QPoint at = m_groupBox->mapFromGlobal(me->globalPosition().toPoint());
            if (m_groupBox->rect().contains(at)) {
                setGroupColumn(section);
                return true;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

void Grid::expandAll() { m_model->expandAll(true); }
void Grid::collapseAll() { m_model->expandAll(false); }

// ---- widths

void Grid::setColumnAutoWidth(bool on)
{
    // Turning auto width off puts back the stored widths.
    m_autoWidth = on;
    if (on)
        fitAutoWidth();
    else
        for (int c = 0; c < columnCount(); ++c)
            m_view->horizontalHeader()->resizeSection(c, column(c).width);
}

void Grid::bestFit()
{
    QHeaderView *h = m_view->horizontalHeader();
    const QFontMetrics fm(m_view->font());
    const QFontMetrics hfm(h->font());
    // Samples at most the first 500 view rows, skipping group rows.
    const int rows = std::min(m_model->rowCount(), 500);
    for (int c = 0; c < columnCount(); ++c) {
        int w = hfm.horizontalAdvance(column(c).caption) + 16;
        // a cell with a picker button keeps its text clear of the button
        const int pad = column(c).editor == EditorKind::ButtonEdit && !column(c).fieldName.isEmpty() ? 12 + 18 : 12;
        for (int r = 0; r < rows; ++r)
            if (!m_model->isGroupRow(r))
                w = std::max(w, fm.horizontalAdvance(m_model->data(m_model->index(r, c), Qt::DisplayRole).toString())
                                    + pad);
        if (column(c).editor == EditorKind::CheckBox)
            w = std::max(w, 24);
        // Each stored width is capped at 400 pixels and takes effect through fitAutoWidth or
        // directly.
        m_model->column(c).width = std::min(w, 400);
    }
    if (m_autoWidth)
        fitAutoWidth();
    else
        for (int c = 0; c < columnCount(); ++c)
            h->resizeSection(c, column(c).width);
}

// Spreads visible columns over the viewport in proportion to their stored widths. For example, 100
// and 300 in a 800-pixel viewport become 200 and 600. Each column is at least 16 pixels, and a
// stored width of 0 or less counts as 1.
void Grid::fitAutoWidth()
{
    QHeaderView *h = m_view->horizontalHeader();
    int total = 0;
    for (int c = 0; c < columnCount(); ++c)
        if (column(c).visible)
            total += std::max(1, column(c).width);
    const int room = m_view->viewport()->width();
    // Nothing happens before the viewport has a width or when no column is visible.
    if (total <= 0 || room <= 0)
        return;
    for (int c = 0; c < columnCount(); ++c)
        if (column(c).visible)
            h->resizeSection(c, std::max(16, std::max(1, column(c).width) * room / total));
}

void Grid::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    updateBars();  // the columns fit again at the view's own resize
}

void Grid::updateBars()
{
    m_bandBar->update();
    m_footer->update();
}

// ---- editing and current row

bool Grid::isEditing() const { return m_view->editingNow(); }

bool Grid::commitEditor() { return m_view->commitCurrentEditor(); }

void Grid::cancelEditor() { m_view->cancelCurrentEditor(); }

// Starts the editor in the current row's first visible, editable, non-checkbox cell in visual
// order. Returns false when there is no current row or no such cell.
bool Grid::editFirstCell()
{
    const int row = currentViewRow();
    if (row < 0)
        return false;
    QHeaderView *h = m_view->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (h->isSectionHidden(c) || column(c).editor == EditorKind::CheckBox)
            continue;
        const QModelIndex i = m_model->index(row, c);
        if (!(m_model->flags(i) & Qt::ItemIsEditable))
            continue;
        m_view->setFocus(Qt::OtherFocusReason);
        m_view->setCurrentIndex(i);
        m_view->edit(i);
        return true;
    }
    return false;
}

void Grid::onViewCurrentChanged(const QModelIndex &cur, const QModelIndex &prev)
{
    m_view->verticalHeader()->viewport()->update();
    // rows coming and going move the view's current index; the dataset moves itself
    if (m_syncing || !cur.isValid() || m_model->changingRows())
        return;
    db::Dataset *ds = dataset();
    const int r = m_model->dsRow(cur.row());
    // r < 0 means no dataset row lies behind the view row.
    if (!ds || r < 0 || ds->row() == r)
        return;
    // If the move fails, syncCurrent puts the view back on the dataset's row. An Abort is silent;
    // other errors are shown first.
    try {
        ds->moveTo(r);  // posts a row left in edit, with the dataset's checks
    } catch (const db::Abort &) {
        syncCurrent();
        return;
    } catch (const db::Error &e) {
        Prompter::instance().error(this, QStringLiteral("错误"), e.text());
        syncCurrent();
        return;
    } catch (const std::exception &e) {
        Prompter::instance().error(this, QStringLiteral("错误"), QString::fromUtf8(e.what()));
        syncCurrent();
        return;
    }
    Q_UNUSED(prev);
    // The signal is emitted only after the dataset has really moved.
    emit currentRowChanged(r);
}

void Grid::onDatasetCurrentChanged(int row)
{
    // Fetching up to the row first makes it present in the model, so syncCurrent can find its view
    // row.
    m_model->ensureFetched(row);
    syncCurrent();
    emit currentRowChanged(row);
}

void Grid::onDatasetStateChanged() { m_view->verticalHeader()->viewport()->update(); }

void Grid::syncCurrent()
{
    // Guards against re-entry from the currentChanged signal emitted while the index is being set.
    if (m_syncing)
        return;
    db::Dataset *ds = dataset();
    m_view->verticalHeader()->viewport()->update();
    if (!ds || !ds->active() || ds->isEmpty())
        return;
    m_model->ensureFetched(ds->row());
    const int vr = m_model->viewRow(ds->row());
    if (vr < 0)
        return;
    // Keeps the current column when moving rows, or column 0 when there is none.
    const int col = std::max(0, m_view->currentIndex().column());
    // When the view is already on the row, nothing is selected or scrolled.
    if (m_view->currentIndex().row() == vr)
        return;
    m_syncing = true;
    // many rows appended in one step scroll the view once, not once each
    const bool autoScroll = m_view->hasAutoScroll();
    m_view->setAutoScroll(false);
    m_view->selectionModel()->setCurrentIndex(m_model->index(vr, col),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->setAutoScroll(autoScroll);
    m_syncing = false;
    // Only one queued scroll is pending at a time. It scrolls to whatever index is current when it
    // runs, so a burst of moves scrolls once, to the last row.
    if (autoScroll && !m_scrollPending) {
        m_scrollPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_scrollPending = false;
                if (m_view->currentIndex().isValid())
                    m_view->scrollTo(m_view->currentIndex());
            },
            Qt::QueuedConnection);
    }
}

// ---- export

namespace {

class GridSource : public ExportSource {
public:
    // Snapshots the row order at construction and inserts a -1 heading row wherever the group
    // value differs from the previous row. For example, values A, A, B give -1, r0, r1, -1, r2. No
    // heading rows are added when the group column has no field.
    GridSource(const Grid &g) : m_g(g), m_cols(g.printableColumns())
    {
        const GridModel *m = g.model();
        const QVector<int> rows = m->allRows();
        const int gc = m->groupColumn();
        const int gfi = m->fieldIndex(gc);
        QVariant last;
        bool first = true;
        for (int r : rows) {
            if (gc >= 0 && gfi >= 0) {
                const QVariant v = m->value(r, gc);
                if (first || v != last) {
                    m_rows.append(-1);
                    // Heading texts are keyed by their position in m_rows, the same index rowCount
                    // and isGroupRow use.
                    m_groupTexts.insert(m_rows.size() - 1,
                                        QStringLiteral("%1 : %2").arg(m->column(gc).caption, m->cellText(r, gc)));
                    last = v;
                    first = false;
                }
            }
            m_rows.append(r);
        }
    }
    int columnCount() const override { return m_cols.size(); }
    QString caption(int c) const override { return m_g.column(m_cols[c]).caption; }
    QString band(int c) const override
    {
        const int b = m_g.column(m_cols[c]).band;
        // The band caption is given only while band headers are shown and the band index is in
        // range.
        return m_g.bandHeadersVisible() && b >= 0 && b < m_g.bands().size() ? m_g.bands()[b].caption : QString();
    }
    int width(int c) const override { return m_g.columnWidth(m_cols[c]); }
    int rowCount() const override { return m_rows.size(); }
    bool isGroupRow(int r) const override { return m_rows[r] < 0; }
    QString groupText(int r) const override { return m_groupTexts.value(r); }
    QVariant value(int r, int c) const override
    {
        const GridColumn &col = m_g.column(m_cols[c]);
        const QVariant v = m_g.model()->value(m_rows[r], m_cols[c]);
        // Checkbox columns export as a bool or null; their text is "1", "0" or empty.
        if (col.editor == EditorKind::CheckBox)
            return v.isNull() ? QVariant() : QVariant(v.toBool());
        return v;
    }
    QString text(int r, int c) const override
    {
        const GridColumn &col = m_g.column(m_cols[c]);
        if (col.editor == EditorKind::CheckBox) {
            const QVariant v = m_g.model()->value(m_rows[r], m_cols[c]);
            return v.isNull() ? QString() : (v.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        }
        return m_g.model()->cellText(m_rows[r], m_cols[c]);
    }

private:
    const Grid &m_g;
    QVector<int> m_cols;
    QVector<int> m_rows;  // -1: group row
    QHash<int, QString> m_groupTexts;
};

}  // namespace

// Lists exportable columns in the header's visual order, so exports follow columns the user has
// moved.
QVector<int> Grid::printableColumns() const
{
    QVector<int> out;
    QHeaderView *h = m_view->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (column(c).exportable())
            out.append(c);
    }
    return out;
}

void Grid::exportToFile(const QString &path, const QString &kind) const
{
    // The snapshot is built before the kind is checked, and an unknown kind throws
    // std::runtime_error.
    const GridSource src(*this);
    if (kind == QLatin1String("csv"))
        writeCsv(src, path);
    else if (kind == QLatin1String("xlsx"))
        writeXlsx(src, path);
    else if (kind == QLatin1String("xls"))
        writeXls(src, path);
    else
        throw std::runtime_error("unknown export kind");
}

}  // namespace ui
