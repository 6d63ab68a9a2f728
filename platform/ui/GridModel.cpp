/*
 * Presents a db::Dataset as a Qt table model for a grid, with columns bound to dataset fields by
 * name. While no find text, sort or grouping is set, view rows are dataset rows handed to the view
 * in blocks. Otherwise buildRows keeps a map of view rows in m_rows, with group rows in front of
 * each group's data rows. Dataset signals update the fetched count or the map, and mark the lazily
 * computed footer summaries stale. Edits go through writeCell, which converts the value to the
 * field's type and moves and puts the dataset into edit before setting it; row-changing work is
 * bracketed by a Changing guard so changingRows() reports it.
 */
#include "GridModel.h"
#include "NumberTypes.h"

#include "Prompter.h"
#include "platform/db/Dataset.h"
#include "platform/os/ShortDateFormat.h"

#include <QDate>
#include <QDateTime>
#include <QWidget>
#include <algorithm>

namespace ui {

namespace {

// Order of two cell values: empty first, numbers by value, dates by time, the rest as text.
int compareValues(const QVariant &a, const QVariant &b)
{
    // Empty sorts before any value and two empties are equal, so nulls gather at the top in
    // ascending order.
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const int ta = a.typeId(), tb = b.typeId();
    // Any two number types compare as doubles, so an int 3 and a double 2.5 order as 2.5 before 3.
    if (isNumberType(ta) && isNumberType(tb)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A date taken as a date-time stands at midnight, so a date equals a date-time at 00:00 of
    // that day.
    if ((ta == QMetaType::QDate || ta == QMetaType::QDateTime)
        && (tb == QMetaType::QDate || tb == QMetaType::QDateTime)) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ta == QMetaType::Bool && tb == QMetaType::Bool)
        return int(a.toBool()) - int(b.toBool());
    // Mixed or other types fall back to text order, where "10" comes before "9".
    return a.toString().compare(b.toString());
}

}  // namespace

// Reads through the model, so a field that has no column still yields its value.
QVariant CellDrawArgs::value(const QString &field) const { return model->value(dsRow, field); }

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridModel::setDataset(db::Dataset *ds)
{
    // Drops every connection from the old dataset to this model, so its later signals no longer
    // reach it.
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    if (ds) {
        connect(ds, &db::Dataset::reset, this, &GridModel::onReset);
        connect(ds, &db::Dataset::rowChanged, this, &GridModel::onRowChanged);
        connect(ds, &db::Dataset::rowInserted, this, &GridModel::onRowInserted);
        connect(ds, &db::Dataset::rowRemoved, this, &GridModel::onRowRemoved);
        // a window's dataset goes before its grid: a cell editor still open then commits into nothing
        connect(ds, &QObject::destroyed, this, [this] { m_ds = nullptr; });
    }
    // Rebinds the columns to the new dataset's fields and rebuilds the rows, also when ds is null.
    onReset();
}

int GridModel::addColumn(const GridColumn &c)
{
    // A reset is used because the column count changes; field indexes are resolved before the view
    // asks for data.
    beginResetModel();
    m_cols.append(c);
    resolveFields();
    endResetModel();
    invalidateSummaries();
    return m_cols.size() - 1;
}

void GridModel::setColumns(const QVector<GridColumn> &cols)
{
    beginResetModel();
    m_cols = cols;
    resolveFields();
    endResetModel();
    invalidateSummaries();
}

// Has no reset, so it suits changes that keep the column count: captions, fields, editors or
// footers.
void GridModel::columnsChanged()
{
    resolveFields();
    invalidateSummaries();
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int GridModel::columnOf(const QString &keyOrField) const
{
    // Column keys are tried on all columns before any field name, and in each pass the first
    // case-insensitive match wins.
    for (int i = 0; i < m_cols.size(); ++i)
        if (m_cols[i].key().compare(keyOrField, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < m_cols.size(); ++i)
        if (m_cols[i].fieldName.compare(keyOrField, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int GridModel::fieldIndex(int column) const
{
    return column >= 0 && column < m_fieldIdx.size() ? m_fieldIdx[column] : -1;
}

void GridModel::resolveFields()
{
    // Every column starts unbound, so an inactive or absent dataset leaves all of them at -1.
    m_fieldIdx.fill(-1, m_cols.size());
    if (!m_ds || !m_ds->active())
        return;
    for (int i = 0; i < m_cols.size(); ++i)
        if (!m_cols[i].fieldName.isEmpty())
            if (db::Field *f = m_ds->findField(m_cols[i].fieldName))
                m_fieldIdx[i] = f->index();
}

QVariant GridModel::value(int dsRow, int column) const
{
    const int fi = fieldIndex(column);
    // Rows past loadedCount are not fetched yet and give an empty value, as unbound columns do.
    if (fi < 0 || !m_ds || dsRow < 0 || dsRow >= m_ds->loadedCount())
        return {};
    return m_ds->valueAt(dsRow, fi);
}

QVariant GridModel::value(int dsRow, const QString &field) const
{
    // Unlike the column form, this form checks that the dataset is active, because it looks the
    // field up by name.
    if (!m_ds || !m_ds->active() || dsRow < 0 || dsRow >= m_ds->loadedCount())
        return {};
    db::Field *f = m_ds->findField(field);
    return f ? m_ds->valueAt(dsRow, f->index()) : QVariant();
}

QString GridModel::formatValue(const QVariant &v, int decimals)
{
    // Null and invalid values both show as empty text.
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Without a decimal count, 15 significant digits hide binary noise: 0.1 + 0.2 shows as
        // "0.3".
        return decimals >= 0 ? QString::number(v.toDouble(), 'f', decimals) : QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate: return v.toDate().toString(os::shortDateFormat());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at midnight shows as a date only, so date-only values kept as date-times
        // show no time part.
        return dt.time() == QTime(0, 0) ? dt.toString(os::shortDateFormat())
                                        : dt.toString(os::shortDateFormat() + QStringLiteral(" hh:mm:ss"));
    }
    default:
        if (decimals >= 0 && isNumberType(v.typeId()))
            return QString::number(v.toDouble(), 'f', decimals);
        return v.toString();
    }
}

QString GridModel::cellText(int dsRow, int column) const
{
    const GridColumn &c = m_cols.at(column);
    const int fi = fieldIndex(column);
    // Only a button column with no field shows its fixed button text; other unbound columns are
    // blank.
    if (fi < 0)
        return c.editor == EditorKind::ButtonEdit && c.fieldName.isEmpty() ? c.buttonText : QString();
    const QVariant v = m_ds->valueAt(dsRow, fi);
    // Image columns show only the picture from DecorationRole, and check boxes only their check
    // state, so both give empty text.
    if (!c.images.isEmpty())
        return {};
    if (c.OnGetText)
        return c.OnGetText(v);
    if (c.editor == EditorKind::Password)
        return v.isNull() ? QString() : QString(v.toString().size(), QChar(0x25CF));
    if (c.editor == EditorKind::CheckBox)
        return {};
    // The field's decimal count decides the digits, so a field with 2 decimals shows 3.5 as
    // "3.50".
    return formatValue(v, m_ds->field(fi).decimals);
}

// ---- view rows

int GridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_ds)
        return 0;
    // Unmapped, only rows already handed to the view count, which may be fewer than the dataset
    // has loaded.
    return mapped() ? m_rows.size() : m_fetched;
}

int GridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_cols.size(); }

int GridModel::dsRow(int viewRow) const
{
    if (viewRow < 0 || viewRow >= rowCount())
        return -1;
    return mapped() ? m_rows[viewRow].dsRow : viewRow;
}

int GridModel::viewRow(int ds) const
{
    if (!m_ds || ds < 0)
        return -1;
    if (!mapped())
        return ds < m_fetched ? ds : -1;
    if (!m_viewOfValid) {
        // Rebuilds the inverse of m_rows in one pass after any change marked it invalid; collapsed
        // and filtered rows stay -1.
        m_viewOf.fill(-1, m_ds->recordCount());
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].dsRow >= 0 && m_rows[i].dsRow < m_viewOf.size())
                m_viewOf[m_rows[i].dsRow] = i;
        m_viewOfValid = true;
    }
    return ds < m_viewOf.size() ? m_viewOf[ds] : -1;
}

bool GridModel::isGroupRow(int viewRow) const
{
    return mapped() && viewRow >= 0 && viewRow < m_rows.size() && m_rows[viewRow].dsRow < 0;
}

int GridModel::rowNumber(int viewRow) const
{
    // Without groups the number is just the 1-based view position.
    if (!mapped() || viewRow < 0 || viewRow >= m_rows.size() || m_rows[viewRow].group < 0)
        return viewRow + 1;
    // one group row stands before the shown rows of each group up to this one
    return viewRow - m_rows[viewRow].group;
}

void GridModel::ensureFetched(int ds)
{
    // The guard also covers the early returns, so the count always goes back down.
    Changing guard(m_changing);
    if (!m_ds || mapped() || ds < m_fetched)
        return;
    // Always asks for at least a whole block: with 2000 rows handed over and ds 2500, want is
    // max(2501, 4000) = 4000.
    const int want = std::max(ds + 1, m_fetched + FetchBlock);
    // Stops early when the server has no more, so fewer rows than asked may be handed over.
    while (m_ds->loadedCount() < want && m_ds->hasMore())
        m_ds->fetchMore();  // the next set from the server
    const int to = std::min(m_ds->loadedCount(), want);
    if (to <= m_fetched)
        return;
    beginInsertRows({}, m_fetched, to - 1);
    m_fetched = to;
    endInsertRows();
}

QVector<int> GridModel::allRows() const
{
    QVector<int> out;
    if (!m_ds || !m_ds->active())
        return out;
    // With groups the ordered rows of every group are returned, whether the groups are expanded or
    // not.
    if (m_groupCol >= 0)
        return m_grouped;
    if (!mapped()) {
        // Unmapped, every record counts, including rows not yet handed to the view.
        out.resize(m_ds->recordCount());
        for (int i = 0; i < out.size(); ++i)
            out[i] = i;
        return out;
    }
    out.reserve(m_rows.size());
    for (const Entry &e : m_rows)
        out.append(e.dsRow);
    return out;
}

bool GridModel::canFetchMore(const QModelIndex &parent) const
{
    // Mapped mode lists all matching rows at once, so there is nothing to fetch in blocks.
    return !parent.isValid() && m_ds && !mapped() && (m_fetched < m_ds->loadedCount() || m_ds->hasMore());
}

void GridModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        ensureFetched(m_fetched);
}

// ---- find, sort, groups

void GridModel::setFindText(const QString &text)
{
    // Same text: no parse and no rebuild, so typing a repeat key costs nothing.
    if (text == m_findText)
        return;
    m_findText = text;
    QStringList captions;
    for (const GridColumn &c : m_cols)
        captions << c.caption;
    // Captions are passed so the query can refer to columns by caption; column positions in the
    // query follow m_cols.
    m_find = FindQuery::parse(text, captions);
    rebuild();
}

bool GridModel::rowMatches(int ds) const
{
    if (m_find.isEmpty())
        return true;
    // The lambda gets a column index from m_searched and returns the text to match in that column.
    return m_find.matchesRow(m_searched, [&](int c) {
        const QVariant v = m_ds->valueAt(ds, m_fieldIdx[c]);
        // Plain strings are matched raw, so their formatting is skipped; any OnGetText hook still
        // gives the shown text.
        if (v.typeId() == QMetaType::QString && !m_cols[c].OnGetText)
            return v.toString();
        return cellText(ds, c);
    });
}

bool GridModel::cellMatches(int ds, int column) const
{
    // A cell matches only when the query finds something to highlight in its shown text for that
    // column.
    return !m_find.isEmpty() && !m_find.highlights(cellText(ds, column), column).isEmpty();
}

void GridModel::setSort(int column, Qt::SortOrder order)
{
    // Same column and order: no rebuild, so a view repeating its sort request keeps groups and
    // scroll state.
    if (column == m_sortCol && order == m_sortOrder)
        return;
    m_sortCol = column;
    m_sortOrder = order;
    rebuild();
}

void GridModel::setGroupColumn(int column)
{
    if (column == m_groupCol)
        return;
    m_groupCol = column;
    rebuild();
}

void GridModel::rebuild()
{
    Changing guard(m_changing);
    // A full reset because find, sort or grouping can change every view row at once.
    beginResetModel();
    buildRows();
    endResetModel();
    invalidateSummaries();
    emit layoutOfRowsChanged();
}

void GridModel::buildRows()
{
    m_rows.clear();
    m_grouped.clear();
    m_viewOfValid = false;
    // Kept so that groups with the same value after the rebuild keep their expanded state.
    const QVector<Group> oldGroups = m_groups;
    m_groups.clear();
    if (!m_ds || !m_ds->active()) {
        m_fetched = 0;
        return;
    }
    if (!mapped()) {
        // Unmapped, the view starts again with at most one block of rows.
        m_fetched = std::min(m_ds->loadedCount(), FetchBlock);
        return;
    }
    m_searched.clear();
    // Only visible, bound columns are searched; password and check box columns are left out so
    // their hidden or empty text never matches.
    for (int c = 0; c < m_cols.size(); ++c)
        if (m_cols[c].visible && m_fieldIdx[c] >= 0 && m_cols[c].editor != EditorKind::Password
            && m_cols[c].editor != EditorKind::CheckBox)
            m_searched.append(c);
    QVector<int> rows;
    rows.reserve(m_ds->recordCount());
    // Every record is tested, so mapped mode works on all loaded records rather than a fetched
    // block.
    for (int r = 0; r < m_ds->recordCount(); ++r)
        if (rowMatches(r))
            rows.append(r);
    if (m_sortCol >= 0 && m_sortCol < m_cols.size() && fieldIndex(m_sortCol) >= 0) {
        const int fi = fieldIndex(m_sortCol);
        const bool desc = m_sortOrder == Qt::DescendingOrder;
        // Stable so rows with equal keys keep dataset order, and so the group sort below keeps
        // this order inside each group.
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            const int c = compareValues(m_ds->valueAt(a, fi), m_ds->valueAt(b, fi));
            return desc ? c > 0 : c < 0;
        });
    }
    if (m_groupCol < 0 || fieldIndex(m_groupCol) < 0) {
        m_rows.reserve(rows.size());
        for (int r : rows)
            m_rows.append({r, -1});
        return;
    }
    // groups ordered by their value (descending when sorted so on the group column)
    const int fi = fieldIndex(m_groupCol);
    const bool desc = m_sortCol == m_groupCol && m_sortOrder == Qt::DescendingOrder;
    // A group value that equals a sort value keeps the earlier sort inside its group, thanks to
    // stable_sort.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const int c = compareValues(m_ds->valueAt(a, fi), m_ds->valueAt(b, fi));
        return desc ? c > 0 : c < 0;
    });
    m_grouped = rows;
    for (int i = 0; i < rows.size(); ++i) {
        const QVariant v = m_ds->valueAt(rows[i], fi);
        // The rows are sorted by group value, so a new group starts each time the value changes
        // from the last group's.
        if (m_groups.isEmpty() || compareValues(m_groups.last().value, v) != 0) {
            Group g;
            g.value = v;
            g.first = i;
            // A value seen in no old group leaves the group collapsed, as Group starts with
            // expanded false.
            for (const Group &o : oldGroups)
                if (compareValues(o.value, v) == 0 && o.value.isNull() == v.isNull())
                    g.expanded = o.expanded;
            m_groups.append(g);
        }
        ++m_groups.last().count;
    }
    for (int g = 0; g < m_groups.size(); ++g) {
        // Each group gets a header row; its data rows follow only when it is expanded, so a
        // collapsed group takes one view row.
        m_rows.append({-1, g});
        if (m_groups[g].expanded)
            for (int i = 0; i < m_groups[g].count; ++i)
                m_rows.append({m_grouped[m_groups[g].first + i], g});
    }
}

QString GridModel::groupText(int viewRow) const
{
    if (!isGroupRow(viewRow))
        return {};
    const Group &g = m_groups[m_rows[viewRow].group];
    const GridColumn &c = m_cols[m_groupCol];
    // Shows as "Caption : value", with the group column's own text hook when it has one.
    const QString text = c.OnGetText ? c.OnGetText(g.value)
                                     : formatValue(g.value, m_ds->field(fieldIndex(m_groupCol)).decimals);
    return QStringLiteral("%1 : %2").arg(c.caption, text);
}

void GridModel::setGroupExpanded(int viewRow, bool expanded)
{
    // The guard makes changingRows() true while the view shifts its current index over the new or
    // removed rows.
    Changing guard(m_changing);
    if (!isGroupRow(viewRow))
        return;
    Group &g = m_groups[m_rows[viewRow].group];
    if (g.expanded == expanded)
        return;
    g.expanded = expanded;
    // Rows after this group move, so the dataset-to-view map is rebuilt on next use.
    m_viewOfValid = false;
    if (expanded) {
        beginInsertRows({}, viewRow + 1, viewRow + g.count);
        QVector<Entry> add;
        for (int i = 0; i < g.count; ++i)
            add.append({m_grouped[g.first + i], m_rows[viewRow].group});
        // Opens count empty entries after the header, then fills them with the group's rows from
        // m_grouped.
        m_rows.insert(viewRow + 1, g.count, Entry{});
        std::copy(add.begin(), add.end(), m_rows.begin() + viewRow + 1);
        endInsertRows();
    } else {
        beginRemoveRows({}, viewRow + 1, viewRow + g.count);
        // The group's rows sit right after its header while it is expanded, so count entries from
        // there are exactly its rows.
        m_rows.remove(viewRow + 1, g.count);
        endRemoveRows();
    }
}

void GridModel::toggleGroup(int viewRow)
{
    if (isGroupRow(viewRow))
        setGroupExpanded(viewRow, !m_groups[m_rows[viewRow].group].expanded);
}

void GridModel::expandAll(bool expanded)
{
    if (m_groups.isEmpty())
        return;
    // The flags are set first and then carried over by buildRows, since every group value matches
    // itself.
    for (Group &g : m_groups)
        g.expanded = expanded;
    rebuild();
}

// ---- dataset signals

void GridModel::onReset()
{
    Changing guard(m_changing);
    // The dataset's fields may have changed, so fields are resolved again before the rows are
    // built.
    beginResetModel();
    resolveFields();
    buildRows();
    endResetModel();
    invalidateSummaries();
}

void GridModel::onRowChanged(int row)
{
    invalidateSummaries();
    // A changed row that is filtered out, collapsed or not yet fetched gets no view update.
    const int v = viewRow(row);
    if (v >= 0)
        emit dataChanged(index(v, 0), index(v, columnCount() - 1));
}

void GridModel::onRowInserted(int row)
{
    Changing guard(m_changing);
    invalidateSummaries();
    if (!mapped()) {
        // A row beyond the fetched part is left for fetching; one at m_fetched is handed over at
        // once as the next row.
        if (row > m_fetched)
            return;
        beginInsertRows({}, row, row);
        ++m_fetched;
        endInsertRows();
        return;
    }
    // A new row may belong to any group or start a new one, so the whole grouping is built again.
    if (m_groupCol >= 0) {
        rebuild();
        return;
    }
    // a new row stays in view, after the row that was before it in the dataset
    int at = m_rows.size();
    // Entries from the new position on refer to rows that moved down one, so they are shifted
    // before the neighbour is searched.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].dsRow >= row)
            ++m_rows[i].dsRow;
        if (m_rows[i].dsRow == row - 1)
            at = i + 1;
    }
    // A new first row goes to the top, since there is no row before it to follow.
    if (row == 0)
        at = 0;
    beginInsertRows({}, at, at);
    // The new row is not tested against the find text, so it stays shown until the next rebuild.
    m_rows.insert(at, Entry{row, -1});
    m_viewOfValid = false;
    endInsertRows();
}

void GridModel::onRowRemoved(int row)
{
    Changing guard(m_changing);
    invalidateSummaries();
    if (!mapped()) {
        if (row >= m_fetched)
            return;
        beginRemoveRows({}, row, row);
        --m_fetched;
        endRemoveRows();
        return;
    }
    if (m_groupCol >= 0) {
        rebuild();
        return;
    }
    // The view row is looked up before the shift below, while entries still hold the old dataset
    // numbers.
    const int v = viewRow(row);
    if (v >= 0) {
        beginRemoveRows({}, v, v);
        m_rows.remove(v);
        endRemoveRows();
    }
    // Rows after the removed one move up one in the dataset, so their entries follow.
    for (Entry &e : m_rows)
        if (e.dsRow > row)
            --e.dsRow;
    m_viewOfValid = false;
}

// ---- footer

void GridModel::invalidateSummaries()
{
    // Signals only on the first change after a computation, so a burst of row changes emits one
    // summariesChanged.
    if (m_summariesValid) {
        m_summariesValid = false;
        emit summariesChanged();
    }
}

QVariant GridModel::summary(int column) const
{
    // Computed lazily on the first call after invalidation, for all columns at once, over allRows.
    if (!m_summariesValid) {
        m_summaries.fill(QVariant(), m_cols.size());
        bool any = false;
        for (const GridColumn &c : m_cols)
            any = any || c.footer != FooterKind::None;
        if (any && m_ds && m_ds->active()) {
            const QVector<int> rows = allRows();
            for (int c = 0; c < m_cols.size(); ++c) {
                const FooterKind k = m_cols[c].footer;
                const int fi = m_fieldIdx[c];
                if (k == FooterKind::None)
                    continue;
                if (k == FooterKind::Count) {
                    // Counts rows even in columns without a field or with null values.
                    m_summaries[c] = int(rows.size());
                    continue;
                }
                if (fi < 0)
                    continue;
                double sum = 0, mn = 0, mx = 0;
                int n = 0;
                for (int r : rows) {
                    const QVariant v = m_ds->valueAt(r, fi);
                    // Null values are skipped, so Average divides by non-null values only: 2,
                    // null, 4 gives 3.
                    if (v.isNull())
                        continue;
                    const double d = v.toDouble();
                    mn = n ? std::min(mn, d) : d;
                    mx = n ? std::max(mx, d) : d;
                    sum += d;
                    ++n;
                }
                switch (k) {
                case FooterKind::Sum: m_summaries[c] = sum; break;
                // Min, Max and Average are empty when there are no non-null values, while Sum is
                // then 0.
                case FooterKind::Min: m_summaries[c] = n ? QVariant(mn) : QVariant(); break;
                case FooterKind::Max: m_summaries[c] = n ? QVariant(mx) : QVariant(); break;
                case FooterKind::Average: m_summaries[c] = n ? QVariant(sum / n) : QVariant(); break;
                default: break;
                }
            }
        }
        m_summariesValid = true;
    }
    return column >= 0 && column < m_summaries.size() ? m_summaries[column] : QVariant();
}

QString GridModel::summaryText(int column) const
{
    const QVariant v = summary(column);
    if (!v.isValid())
        return {};
    const GridColumn &c = m_cols.at(column);
    // A mask formats every summary kind, Count included.
    if (!c.footerFormat.isEmpty())
        return formatByMask(v.toDouble(), c.footerFormat);
    const int fi = fieldIndex(column);
    // Counts have no decimals; other summaries use their field's decimal count.
    const int dec = c.footer == FooterKind::Count || fi < 0 ? -1 : m_ds->field(fi).decimals;
    return formatValue(v, dec);
}

QString formatByMask(double v, const QString &mask)
{
    int start = -1, end = -1;
    // Finds the first run of pattern characters: in "Sum #,##0.00 kg" it is "#,##0.00" from 4 to
    // 12.
    for (int i = 0; i < mask.size(); ++i) {
        const QChar ch = mask.at(i);
        const bool part = ch == QLatin1Char('0') || ch == QLatin1Char('#') || ch == QLatin1Char('.')
                          || ch == QLatin1Char(',');
        if (part && start < 0)
            start = i;
        if (!part && start >= 0) {
            end = i;
            break;
        }
    }
    // A mask with no pattern characters is returned as it stands, without the number.
    if (start < 0)
        return mask;
    if (end < 0)
        end = mask.size();
    const QString pattern = mask.mid(start, end - start);
    const int dot = pattern.indexOf(QLatin1Char('.'));
    // The digits after the dot give the decimals: "#,##0.00" has the dot at 5 in 8 characters, so
    // 2.
    const int decimals = dot < 0 ? 0 : int(pattern.size()) - dot - 1;
    QString num = QString::number(v, 'f', decimals);
    if (pattern.contains(QLatin1Char(','))) {
        const int sign = num.startsWith(QLatin1Char('-')) ? 1 : 0;
        int intEnd = num.indexOf(QLatin1Char('.'));
        if (intEnd < 0)
            intEnd = num.size();
        // Commas go every three digits left of the dot and never before a minus sign: "1234567.89"
        // becomes "1,234,567.89", so the example gives "Sum 1,234,567.89 kg".
        for (int i = intEnd - 3; i > sign; i -= 3)
            num.insert(i, QLatin1Char(','));
    }
    return mask.left(start) + num + mask.mid(end);
}

// ---- item data

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_ds)
        return {};
    const int vr = index.row(), c = index.column();
    // Group rows show their text only in the first column, and their expanded state through
    // GroupRole.
    if (isGroupRow(vr)) {
        if (role == Qt::DisplayRole && c == 0)
            return groupText(vr);
        if (role == GroupRole)
            return m_groups[m_rows[vr].group].expanded;
        return {};
    }
    const int r = dsRow(vr);
    // Guards against view rows whose dataset row is gone or not loaded.
    if (r < 0 || r >= m_ds->loadedCount())
        return {};
    const GridColumn &col = m_cols.at(c);
    switch (role) {
    case Qt::DisplayRole: return cellText(r, c);
    case Qt::EditRole: return value(r, c);
    case Qt::DecorationRole: {
        if (col.images.isEmpty())
            return {};
        const QVariant v = value(r, c);
        bool ok = false;
        const int i = v.toInt(&ok);
        // The field value picks a picture by index; nulls, non-integers and indexes out of range
        // show none.
        return !v.isNull() && ok && i >= 0 && i < col.images.size() ? QVariant(col.images.at(i)) : QVariant();
    }
    case Qt::CheckStateRole:
        if (col.editor != EditorKind::CheckBox || fieldIndex(c) < 0)
            return {};
        return value(r, c).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: return int(col.alignment);
    case Qt::BackgroundRole:
        // odd rows by their 0-based position: the second, fourth, ... row
        return vr % 2 == 1 ? QVariant(oddRowColor) : QVariant();
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        // The hook runs once for each of the two roles, so it must give the same answer both
        // times.
        if (!OnCustomDrawCell)
            return {};
        CellDrawArgs a{this, r, c, &col, QColor()};
        OnCustomDrawCell(a);
        if (role == Qt::FontRole) {
            if (!a.bold)
                return {};
            QFont f;
            f.setBold(true);
            return f;
        }
        return a.textColor.isValid() ? QVariant(a.textColor) : QVariant();
    }
    case DsRowRole: return r;
    case MatchRole: return cellMatches(r, c);
    default: return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && section >= 0 && section < m_cols.size()) {
        if (role == Qt::DisplayRole)
            return m_cols[section].caption;
        if (role == Qt::TextAlignmentRole)
            return int(m_cols[section].headerAlignment);
    }
    if (o == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Group rows can be selected but never edited.
    if (isGroupRow(index.row()))
        return f;
    const GridColumn &c = m_cols.at(index.column());
    const int fi = fieldIndex(index.column());
    // Every level must allow editing: the model, the column, the dataset and the field, and the
    // column must be bound.
    if (editable && !c.readOnly && fi >= 0 && m_ds && !m_ds->readOnly && !m_ds->field(fi).readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant GridModel::convertForField(int column, const QVariant &v, bool *ok) const
{
    *ok = true;
    const db::Field &f = m_ds->field(fieldIndex(column));
    const int t = f.type();
    // Empty input clears the field whatever its type.
    if (!v.isValid() || v.isNull())
        return {};
    if (isNumberType(t)) {
        if (isNumberType(v.typeId()))
            return v;
        // True and false become 1 and 0.
        if (v.typeId() == QMetaType::Bool)  // a check box over a tinyint column
            return qlonglong(v.toBool());
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return {};
        // Text that is not a number sets ok to false so writeCell can warn; "12.7" into an integer
        // field is stored as 12.
        const double d = s.toDouble(ok);
        if (!*ok)
            return {};
        if (t == QMetaType::Double || t == QMetaType::Float)
            return d;
        return qlonglong(d);
    }
    if (t == QMetaType::QDateTime && v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (t == QMetaType::QDate && v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // A check box over a field of another type writes true or false as they are.
    if (t == QMetaType::Bool || (m_cols[column].editor == EditorKind::CheckBox && v.typeId() == QMetaType::Bool))
        return v.toBool();
    if (t == QMetaType::QString)
        return v.toString();
    return v;
}

bool GridModel::writeCell(int ds, int column, const QVariant &v)
{
    const int fi = fieldIndex(column);
    if (!m_ds || fi < 0)
        return false;
    QWidget *owner = qobject_cast<QWidget *>(QObject::parent());
    bool ok = true;
    const QVariant conv = convertForField(column, v, &ok);
    if (!ok) {
        Prompter::instance().warning(owner, QStringLiteral("错误"),
                                     QStringLiteral("“%1”不是有效的数值").arg(v.toString()));
        return false;
    }
    db::Field &f = m_ds->field(fi);
    const QVariant old = m_ds->valueAt(ds, fi);
    // An unchanged value returns true without moving the dataset or starting an edit.
    if (old.isNull() == conv.isNull() && (conv.isNull() || compareValues(old, conv) == 0))
        return true;  // unchanged: no edit begins
    try {
        // The dataset is moved first, because the field is set on the current row.
        if (m_ds->row() != ds)
            m_ds->moveTo(ds);
        // Only data fields start an edit; other field kinds are set as they are.
        if (f.kind() == db::Field::Data && !m_ds->editing())
            m_ds->edit();
        f.setValue(conv);
    } catch (const db::Abort &) {
        return false;
    } catch (const db::Error &e) {
        Prompter::instance().error(owner, QStringLiteral("错误"), e.text());
        return false;
    } catch (const std::exception &e) {
        Prompter::instance().error(owner, QStringLiteral("错误"), QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Checks flags again so a delegate cannot write where the model forbids it.
    if (!index.isValid() || isGroupRow(index.row()) || !(flags(index) & Qt::ItemIsEditable))
        return false;
    QVariant v = value;
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    return writeCell(dsRow(index.row()), index.column(), v);
}

}  // namespace ui
