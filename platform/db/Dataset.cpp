/*
 * Loads a query's rows through a Connection and serves them as fields, working out which table and
 * key writes go to, and keeps calculated and in-memory fields in side columns beside the query's
 * own. open and refresh both go through load, which takes a select's first set through a
 * server-side cursor; fetchMore reads later sets on demand. Query columns live in d->rows and the
 * other fields in d->extra, indexed by field position minus the column count. Every loaded row
 * gets its calculated fields filled by OnCalcFields. A detail dataset passes its master's value as
 * an extra parameter, and destruction unhooks the link on both sides.
 */
#include "DatasetImpl.h"

#include <algorithm>

namespace db {

namespace {
// Field, column and table names all compare without regard to case.
bool nameIs(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

void fire(const std::function<void(Dataset &)> &handler, Dataset &ds)
{
    if (handler)
        handler(ds);
}
}  // namespace

Dataset::Dataset(Connection *connection, QObject *parent) : QObject(parent), d(new Impl), m_conn(connection) {}

Dataset::~Dataset()
{
    // Take this dataset out of its master's detail list, and clear each detail's master pointer,
    // so neither side keeps a pointer to a destroyed dataset.
    if (m_master) {
        auto &v = m_master->d->details;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    for (Dataset *det : d->details)
        det->m_master = nullptr;
}

void Dataset::setSql(const QString &sql, const QVariantList &params)
{
    m_sql = sql;
    m_params = params;
}

void Dataset::setUpdateTable(const QString &table)
{
    m_updateTable = table;
    d->updateExplicit = !table.isEmpty();
    // An open dataset re-resolves at once so writable columns and the key follow the new table; a
    // closed one resolves at its next load.
    if (active())
        resolveTarget();
}

void Dataset::setKeyField(const QString &name)
{
    m_keyField = name;
    d->keyExplicit = !name.isEmpty();
    if (active())
        resolveTarget();
}

// ---- opening ----

void Dataset::open(const QString &sql, const QVariantList &params)
{
    setSql(sql, params);
    open();
}

void Dataset::open()
{
    if (!m_conn)
        throw Error(QStringLiteral("数据集没有连接数据库"));
    fire(BeforeOpen, *this);
    // If load throws, an already open dataset is emptied to Inactive and the error goes on to the
    // caller.
    try {
        load();
    } catch (...) {
        if (active())
            dropRows();
        throw;
    }
    // The current row is the first one, or -1 when empty; bof is always set after open, eof only
    // when there are no rows.
    m_row = d->rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = d->rows.isEmpty();
    setState(Browse);
    emit reset();
    emit currentChanged(m_row);
    syncDetails();
    fire(AfterOpen, *this);
    fire(AfterScroll, *this);
}

// Runs the query and replaces rows, fields and log; the state is left to the caller.
void Dataset::load()
{
    QVariantList params = m_params;
    QVariant mv;
    if (m_master) {
        // The master's value goes after m_params, so a detail's SQL needs one more placeholder
        // than m_params fills.
        mv = masterValue();
        params << mv;
    }
    // a select comes through a cursor, its first set now and the rest as it is needed
    std::unique_ptr<Cursor> cursor;
    // Only text starting with "select" (after trimming) tries a cursor; openCursor gives nullptr
    // for a statement without a result set, which then runs through query().
    if (!fetchWhole && m_sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
        cursor = m_conn->openCursor(m_sql, params, FetchSet);
    Result r;
    if (cursor) {
        r.columns = cursor->columns();
        cursor->fetch(FetchSet, r.rows);
        // A cursor that finished within its first set is dropped, so hasMore() reports false.
        if (cursor->atEnd())
            cursor.reset();
    } else {
        r = m_conn->query(m_sql, params);
    }
    // Fields declared by addField before opening must appear in the result; this is checked before
    // any state is replaced.
    for (const auto &f : m_fields) {
        if (f->m_kind == Field::Data && f->m_declared) {
            if (r.indexOf(f->m_name) < 0)
                throw Error(QStringLiteral("字段不存在: %1").arg(f->m_name));
        }
    }
    d->columns = std::move(r.columns);
    d->rows = std::move(r.rows);
    d->cursor = std::move(cursor);
    d->log.clear();
    d->saved.clear();
    d->lastMasterValue = mv;
    d->followed = m_master != nullptr;
    m_modified = false;
    // The order matters: resolveTarget writes into the freshly bound fields, and allocateExtras
    // and calcAll need the full field list.
    bindFields();
    resolveTarget();
    allocateExtras();
    calcAll();
}

void Dataset::bindFields()
{
    // Data fields already present are reused by name, so they stay the same objects; old Data
    // fields with no matching column are destroyed. Non-Data fields move after the columns in
    // their old order. Example: old fields name and total (calculated), new columns id and name:
    // id is new at 0, name is reused at 1, and total gets index 2.
    std::vector<std::unique_ptr<Field>> old = std::move(m_fields);
    m_fields.clear();
    const int n = d->columnCount();
    m_fields.reserve(size_t(n) + old.size());
    for (int i = 0; i < n; ++i) {
        const Column &c = d->columns[i];
        std::unique_ptr<Field> f;
        for (auto &o : old) {
            if (o && o->m_kind == Field::Data && nameIs(o->m_name, c.name)) {
                f = std::move(o);
                break;
            }
        }
        if (!f)
            f = std::make_unique<Field>();
        f->m_ds = this;
        f->m_name = c.name;
        f->m_kind = Field::Data;
        f->m_type = c.metaType;
        f->m_index = i;
        f->m_originTable = c.orgTable;
        f->maxChars = c.charLength;
        f->maxNumber = c.maxNumber;
        f->numberScale = c.decimals;
        m_fields.push_back(std::move(f));
    }
    for (auto &o : old) {
        if (o && o->m_kind != Field::Data) {
            o->m_index = int(m_fields.size());
            m_fields.push_back(std::move(o));
        }
    }
}

// The update table, its alias in the query, the writable columns and the key.
void Dataset::resolveTarget()
{
    const int n = d->columnCount();
    d->updateAlias.clear();
    if (!d->updateExplicit)
        m_updateTable.clear();
    for (int i = 0; i < n; ++i) {
        const Column &c = d->columns[i];
        if (c.orgTable.isEmpty())
            continue;
        // Without an explicit table, the first column from a real table chooses it; either way
        // that column's alias becomes the update alias.
        if (d->updateExplicit ? nameIs(c.orgTable, m_updateTable) : true) {
            if (!d->updateExplicit)
                m_updateTable = c.orgTable;
            d->updateAlias = c.table;
            break;
        }
    }
    QString pk;
    for (int i = 0; i < n; ++i) {
        const Column &c = d->columns[i];
        // A column is writable only if it has the update table and the same alias, so a second
        // alias of that table in a self-join stays read-only.
        const bool mine = !m_updateTable.isEmpty() && !c.orgName.isEmpty() && nameIs(c.orgTable, m_updateTable)
                          && c.table == d->updateAlias;
        m_fields[size_t(i)]->originName = mine ? c.orgName : QString();
        if (mine && pk.isEmpty() && c.primaryKey())
            pk = c.name;
    }
    // The key is the first primary-key column among the writable ones, else "id", unless one was
    // set explicitly.
    if (!d->keyExplicit)
        m_keyField = pk.isEmpty() ? QStringLiteral("id") : pk;
}

void Dataset::allocateExtras()
{
    const int n = d->columnCount();
    const int rows = d->rows.size();
    d->extra.clear();
    // One vector per non-Data field, each one row count long, filled with the field's initial
    // value.
    for (size_t i = size_t(n); i < m_fields.size(); ++i)
        d->extra.emplace_back(rows, initialOf(*m_fields[i]));
}

void Dataset::calcRow(int row)
{
    if (!OnCalcFields || row < 0 || row >= d->rows.size())
        return;
    bool any = false;
    for (size_t i = size_t(d->columnCount()); i < m_fields.size(); ++i) {
        if (m_fields[i]->m_kind == Field::Calculated) {
            // Calculated values of the row are reset to their type's null before the handler runs;
            // in-memory values are kept.
            d->extra[i - size_t(d->columnCount())][row] = nullOf(m_fields[i]->m_type);
            any = true;
        }
    }
    if (!any)
        return;
    // While the handler runs, d->calcRow points reads at this row and stops events and
    // recalculation. It is restored afterwards, so calls can nest; Abort is swallowed and any
    // other exception restores it, then rethrows.
    const int saved = d->calcRow;
    d->calcRow = row;
    try {
        OnCalcFields(*this);
    } catch (const Abort &) {
    } catch (...) {
        d->calcRow = saved;
        throw;
    }
    d->calcRow = saved;
}

void Dataset::calcAll()
{
    if (!OnCalcFields)
        return;
    for (int r = 0; r < d->rows.size(); ++r)
        calcRow(r);
}

void Dataset::close()
{
    if (!active())
        return;
    fire(BeforeClose, *this);
    dropRows();
    syncDetails();
    fire(AfterClose, *this);
}

// Back to Inactive without events: rows, edit and change log are gone.
void Dataset::dropRows()
{
    d->cursor.reset();
    d->rows.clear();
    d->extra.clear();
    d->log.clear();
    d->saved.clear();
    m_row = -1;
    m_bof = m_eof = true;
    m_modified = false;
    setState(Inactive);
    emit reset();
    emit currentChanged(-1);
}

void Dataset::refresh()
{
    if (!active()) {
        open();
        return;
    }
    checkBrowseMode();
    const int k = keyIndex();
    // The current row's key is remembered so the same record can be found again after reloading.
    const QVariant key = (k >= 0 && m_row >= 0) ? d->rows[m_row][k] : QVariant();
    const int oldRow = m_row;
    load();
    int row = -1;
    if (k >= 0 && !key.isNull()) {
        // The key index is asked again because the reloaded columns may be in other places.
        const int nk = keyIndex();
        for (int r = 0; nk >= 0 && r < d->rows.size(); ++r) {
            if (sameValue(d->rows[r][nk], key)) {
                row = r;
                break;
            }
        }
    }
    if (row < 0)
        row = d->rows.isEmpty() ? -1 : qBound(0, oldRow, d->rows.size() - 1);
    m_row = row;
    // Unlike open, a refresh that has rows clears both bof and eof.
    m_bof = m_eof = d->rows.isEmpty();
    emit reset();
    emit currentChanged(m_row);
    syncDetails();
    fire(AfterScroll, *this);
}

void Dataset::setState(State s)
{
    // An unchanged state emits no signal.
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

// ---- fields ----

Field &Dataset::field(const QString &name) const
{
    Field *f = findField(name);
    if (!f)
        throw Error(QStringLiteral("字段不存在: %1").arg(name));
    return *f;
}

Field *Dataset::findField(const QString &name) const
{
    for (const auto &f : m_fields)
        if (nameIs(f->m_name, name))
            return f.get();
    return nullptr;
}

Field &Dataset::addField(const QString &name)
{
    // Any existing field is returned whatever its kind; a new one can only be declared while the
    // dataset is closed, and load then requires its column.
    if (Field *f = findField(name))
        return *f;
    if (active())
        throw Error(QStringLiteral("字段不存在: %1").arg(name));
    auto f = std::make_unique<Field>();
    f->m_ds = this;
    f->m_name = name;
    f->m_kind = Field::Data;
    f->m_declared = true;
    f->m_index = int(m_fields.size());
    m_fields.push_back(std::move(f));
    return *m_fields.back();
}

void Dataset::addCalculatedField(const QString &name, QMetaType::Type type)
{
    addExtraField(name, type, Field::Calculated);
}

void Dataset::addInMemoryField(const QString &name, QMetaType::Type type)
{
    addExtraField(name, type, Field::InMemory);
}

void Dataset::addExtraField(const QString &name, QMetaType::Type type, int kind)
{
    if (findField(name))
        throw Error(QStringLiteral("字段重复: %1").arg(name));
    auto f = std::make_unique<Field>();
    f->m_ds = this;
    f->m_name = name;
    f->m_kind = Field::Kind(kind);
    f->m_type = type;
    f->m_index = int(m_fields.size());
    m_fields.push_back(std::move(f));
    // On an open dataset the side column is made now, and a calculated field is computed at once
    // for every loaded row.
    if (active()) {
        d->extra.emplace_back(d->rows.size(), initialOf(*m_fields.back()));
        if (kind == Field::Calculated)
            calcAll();
    }
}

int Dataset::recordCount() const
{
    // Counts the whole result by fetching all remaining sets first; loadedCount counts only rows
    // read so far.
    const_cast<Dataset *>(this)->fetchAll();
    return d->rows.size();
}

int Dataset::loadedCount() const { return d->rows.size(); }
bool Dataset::hasMore() const { return d->cursor != nullptr; }

int Dataset::fetchMore()
{
    if (!d->cursor)
        return 0;
    const int first = d->rows.size();
    int got = 0;
    try {
        got = d->cursor->fetch(FetchSet, d->rows);
    } catch (...) {
        // A failed fetch drops the cursor, so no further sets are asked for.
        d->cursor.reset();
        throw;
    }
    if (d->cursor->atEnd())
        d->cursor.reset();
    if (!got)
        return 0;
    const int n = d->columnCount();
    // Side columns grow to the new row count before the new rows are calculated.
    for (size_t i = size_t(n); i < m_fields.size(); ++i)
        d->extra[i - size_t(n)].resize(size_t(d->rows.size()), initialOf(*m_fields[i]));
    for (int r = first; r < d->rows.size(); ++r)
        calcRow(r);
    // If the current row was the last one loaded, new rows mean eof no longer holds: with 5000
    // rows loaded and the current row at 4999 at eof, another set clears eof.
    if (m_eof && m_row == first - 1 && !isEmpty())
        m_eof = false;
    emit rowsAppended(first, got);
    return got;
}

void Dataset::fetchAll()
{
    while (d->cursor)
        fetchMore();
}

int Dataset::rowForRead() const
{
    // During OnCalcFields, reads go to the row being calculated instead of the current row.
    if (d->calcRow >= 0)
        return d->calcRow;
    return (m_row >= 0 && m_row < d->rows.size()) ? m_row : -1;
}

QVariant Dataset::valueAt(int row, int fieldIndex) const
{
    // A row or field out of range reads as an invalid QVariant.
    if (row < 0 || row >= d->rows.size() || fieldIndex < 0 || size_t(fieldIndex) >= m_fields.size())
        return QVariant();
    const int n = d->columnCount();
    if (fieldIndex < n)
        return d->rows[row][fieldIndex];
    const size_t e = size_t(fieldIndex - n);
    return e < d->extra.size() ? d->extra[e][row] : QVariant();
}

// There is no range check here; callers pass valid indexes.
void Dataset::storeAt(int row, int fieldIndex, const QVariant &v)
{
    const int n = d->columnCount();
    if (fieldIndex < n)
        d->rows[row][fieldIndex] = v;
    else
        d->extra[size_t(fieldIndex - n)][row] = v;
}

void Dataset::rowTouched(int row)
{
    // No rowChanged is emitted while quiet or during calculation.
    if (!d->quiet && d->calcRow < 0)
        emit rowChanged(row);
}

void Dataset::fieldStored(Field &f, int row)
{
    // Stores made inside OnCalcFields trigger nothing further. Data stores recalculate the row and
    // resync details, except while inNewRecord.
    if (d->calcRow >= 0)
        return;
    if (f.m_kind == Field::Data)
        calcRow(row);
    rowTouched(row);
    if (f.m_kind == Field::Data && !d->inNewRecord)
        syncDetails();
}

void Dataset::setInMemoryValue(int row, const QString &name, const QVariant &v)
{
    Field &f = field(name);
    if (f.m_kind != Field::InMemory)
        throw Error(QStringLiteral("字段 %1 不是内存字段").arg(name));
    if (row < 0 || row >= d->rows.size())
        throw Error(QStringLiteral("行号超出范围: %1").arg(row));
    // The value is converted to the field's type. Only rowChanged follows: no recalculation and no
    // detail sync, unlike fieldStored.
    storeAt(row, f.m_index, convertValue(v, f.m_type, f.m_name));
    rowTouched(row);
}

}  // namespace db
