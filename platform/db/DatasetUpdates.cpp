// Writes of a Dataset: immediate posts and deletes, and the change log of cached updates.
#include "DatasetImpl.h"

namespace db {

// Doubles any backtick inside the name before wrapping it, so the name cannot close the quote
// early; for example a`b becomes `a``b`.
QString quoteName(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + q + QLatin1Char('`');
}

// Calculated and in-memory fields never match, because writable() requires a Data field with an
// origin name; the first match wins and -1 means the result has no key column.
int Dataset::keyIndex() const
{
    const int n = d->columnCount();
    for (int i = 0; i < n; ++i) {
        const Field &f = *m_fields[size_t(i)];
        if (f.writable() && f.m_name.compare(m_keyField, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void Dataset::requireTable() const
{
    if (!m_conn)
        throw Error(QStringLiteral("数据集没有连接数据库"));
    if (m_updateTable.isEmpty())
        throw Error(QStringLiteral("无法保存: 查询结果没有可更新的表"));
}

// Anything that finds a row by its key (update, delete, a logged Modify or Delete) needs this,
// while an insert only needs requireTable.
void Dataset::requireKey() const
{
    requireTable();
    if (keyIndex() < 0)
        throw Error(QStringLiteral("无法保存: 查询结果中没有表 %1 的主键字段 %2").arg(m_updateTable, m_keyField));
}

QVariant Dataset::keyOf(const QVector<QVariant> &values) const
{
    // values.value(-1) gives an invalid QVariant, which counts as null, so a missing key column
    // and an empty key both end in the same Error.
    const QVariant k = values.value(keyIndex());
    if (k.isNull())
        throw Error(QStringLiteral("无法保存: 表 %1 的主键字段 %2 为空").arg(m_updateTable, m_keyField));
    return k;
}

// The columns an insert of a row writes: the writable ones with a value, without a key the server fills.
QVector<int> Dataset::insertColumns(int row, bool fillKey) const
{
    const int n = d->columnCount();
    const int k = keyIndex();
    const QVector<QVariant> &values = d->rows[row];
    QVector<int> cols;
    for (int i = 0; i < n; ++i) {
        // A NULL value is left out so the server's column default applies, and with fillKey the
        // key is left out so the server supplies it; the result is in column order, which
        // insertRun compares between rows.
        if (!m_fields[size_t(i)]->writable() || values[i].isNull() || (i == k && fillKey))
            continue;
        cols << i;
    }
    return cols;
}

// Inserts one row; fills an empty auto-increment key (or, with skipKey, replaces it) from the server.
bool Dataset::runInsert(int row, bool skipKey)
{
    requireTable();
    const int k = keyIndex();
    QVector<QVariant> &values = d->rows[row];
    // skipKey drops a key even when the row holds one; applyUpdates passes keyAssigned, so a key
    // written by an earlier apply that was never committed is asked for again instead of reused.
    const bool fillKey = k >= 0 && (skipKey || values[k].isNull());
    QStringList cols, marks;
    QVariantList params;
    for (int i : insertColumns(row, fillKey)) {
        cols << quoteName(m_fields[size_t(i)]->originName);
        marks << QStringLiteral("?");
        params << values[i];
    }
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(quoteName(m_updateTable), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    const Result r = m_conn->query(sql, params);
    // The returned id is converted to the key field's type so it compares like values read by a
    // query; true tells the caller that the row's key changed.
    if (fillKey && r.insertId) {
        values[k] = convertValue(QVariant(qulonglong(r.insertId)), m_fields[size_t(k)]->m_type, m_keyField);
        return true;
    }
    return false;
}

// Rows that write the same columns, in one statement and in their order; with fillKey each row's key
// is the one the server gave that row, read back with the insert (the ids of a multi-row insert
// need not follow each other: interleaved auto-increment locks, an increment other than 1).
void Dataset::runInsertRows(const std::vector<int> &rows, const QVector<int> &cols, bool fillKey)
{
    requireTable();
    QStringList names, marks;
    for (int i : cols) {
        names << quoteName(m_fields[size_t(i)]->originName);
        marks << QStringLiteral("?");
    }
    const QString tuple = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList tuples;
    QVariantList params;
    // params is filled row by row in the order of cols, matching the tuples; for example 3 rows of
    // 2 columns give "(?,?),(?,?),(?,?)" and 6 parameters.
    params.reserve(int(rows.size()) * cols.size());
    for (int row : rows) {
        tuples << tuple;
        const QVector<QVariant> &values = d->rows[row];
        for (int i : cols)
            params << values[i];
    }
    const int k = keyIndex();
    QString sql = QStringLiteral("insert into %1 (%2) values %3")
                      .arg(quoteName(m_updateTable), names.join(QLatin1Char(',')), tuples.join(QLatin1Char(',')));
    if (fillKey)
        sql += QStringLiteral(" returning ") + quoteName(m_fields[size_t(k)]->originName);
    const Result r = m_conn->query(sql, params);
    if (!fillKey)
        return;
    // RETURNING yields one row per inserted row, mapped back by position below; a different count
    // throws before any key is written into the rows.
    if (r.rowCount() != int(rows.size()))
        throw Error(QStringLiteral("无法保存: 表 %1 写入 %2 行, 服务器返回 %3 个主键")
                        .arg(m_updateTable)
                        .arg(rows.size())
                        .arg(r.rowCount()));
    for (size_t j = 0; j < rows.size(); ++j)
        d->rows[rows[j]][k] = convertValue(r.value(int(j), 0), m_fields[size_t(k)]->m_type, m_keyField);
}

// Updates the columns that differ from `before`, found by the key as it was.
void Dataset::runUpdate(const QVector<QVariant> &now, const QVector<QVariant> &before)
{
    requireKey();
    const int n = d->columnCount();
    QStringList sets;
    QVariantList params;
    for (int i = 0; i < n; ++i) {
        const Field &f = *m_fields[size_t(i)];
        // sameValue treats two NULLs as equal, so only writable columns that really changed go
        // into the SET list.
        if (!f.writable() || sameValue(now[i], before[i]))
            continue;
        sets << quoteName(f.originName) + QStringLiteral("=?");
        params << now[i];
    }
    // With nothing changed no statement runs, so no RowGone check happens either.
    if (sets.isEmpty())
        return;
    // The key comes from the values as read, so a row whose key column was edited is still found
    // under its old key.
    params << keyOf(before);
    // the connection counts matched rows: none means another client deleted the row
    if (m_conn->exec(QStringLiteral("update %1 set %2 where %3=?")
                         .arg(quoteName(m_updateTable), sets.join(QLatin1Char(',')),
                              quoteName(m_fields[size_t(keyIndex())]->originName)),
                     params)
        == 0)
        throw Error(QStringLiteral("要修改的记录已不存在，可能已被其他用户删除，请刷新后再修改!"), Error::RowGone);
}

void Dataset::runDelete(const QVector<QVariant> &values)
{
    requireKey();
    if (m_conn->exec(QStringLiteral("delete from %1 where %2=?")
                         .arg(quoteName(m_updateTable), quoteName(m_fields[size_t(keyIndex())]->originName)),
                     {keyOf(values)})
        == 0)
        throw Error(QStringLiteral("要删除的记录已不存在，可能已被其他用户删除，请刷新!"), Error::RowGone);
}

// ---- immediate mode ----

void Dataset::writePost()
{
    // rowTouched runs only when the server filled the key, so views show the new key; an update is
    // compared against the values saved when Edit began.
    if (m_state == Insert) {
        if (runInsert(m_row, false))
            rowTouched(m_row);
    } else {
        runUpdate(d->rows[m_row], d->saved);
    }
}

void Dataset::writeRemove(const QVector<QVariant> &original) { runDelete(original); }

// ---- cached updates ----

void Dataset::logPost()
{
    // An insert is logged once, when it is posted; the log keeps the row index rather than the
    // values, so later edits to that row are picked up at apply time without another entry.
    if (m_state == Insert) {
        requireTable();
        Change c;
        c.kind = Change::Insert;
        c.row = m_row;
        d->log.push_back(std::move(c));
        return;
    }
    if (d->findChange(m_row) >= 0)
        return;  // a logged insert or modify already carries the row
    const QVector<QVariant> &now = d->rows[m_row];
    bool changed = false;
    // A Modify is logged only when some writable column differs from the values saved at Edit;
    // those saved values become original, which serves as the base for the update and as the
    // values that cancelUpdates restores.
    for (int i = 0; i < d->columnCount() && !changed; ++i)
        changed = m_fields[size_t(i)]->writable() && !sameValue(now[i], d->saved[i]);
    if (!changed)
        return;
    // The key is checked here, so the Error comes at post time instead of at apply.
    requireKey();
    Change c;
    c.kind = Change::Modify;
    c.row = m_row;
    c.original = d->saved;
    d->log.push_back(std::move(c));
}

void Dataset::logRemove(const QVector<QVariant> &original)
{
    // A logged Insert is simply dropped. Otherwise a Delete is appended; it takes over an earlier
    // Modify's original, so the delete finds the row by the key as read and a cancel restores the
    // values as read.
    const int i = d->findChange(m_row);
    if (i >= 0 && d->log[size_t(i)].kind == Change::Insert) {
        d->log.erase(d->log.begin() + i);  // never reached the server
        return;
    }
    requireKey();
    // Called only for its throw: an empty key is rejected now, before anything is logged.
    keyOf(original);
    Change c;
    c.kind = Change::Delete;
    c.row = m_row;
    c.original = i >= 0 ? d->log[size_t(i)].original : original;
    if (i >= 0)
        d->log.erase(d->log.begin() + i);
    d->log.push_back(std::move(c));
}

// ---- cached inserts in multi-row statements

namespace {
constexpr size_t kRowsPerInsert = 1000;
constexpr int kParamsPerInsert = 65535;      // the protocol's limit of placeholders
constexpr qint64 kBytesPerInsert = 1 << 20;  // far below any server's packet limit

// A rough size for a value's share of the statement, with 16 bytes for each value's overhead; for
// example a string of 10 UTF-16 units counts 46.
qint64 valueBytes(const QVariant &v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray().size() + 16;
    if (v.typeId() == QMetaType::QString)
        return v.toString().size() * 3 + 16;  // at most three UTF-8 bytes per UTF-16 unit
    return 16;
}
}  // namespace

// An insert the server gives the key: the key is empty, or was given by an apply not committed.
bool Dataset::fillsKey(const Change &c) const
{
    const int k = keyIndex();
    return k >= 0 && (c.keyAssigned || d->rows[c.row][k].isNull());
}

// The end of the run of logged inserts from `first` that go in one statement: the same columns,
// the same key rule, within the statement's limits. A key read back needs INSERT ... RETURNING
// (MariaDB 10.5); without it every such row goes alone.
size_t Dataset::insertRun(size_t first) const
{
    // For example, 2500 logged inserts of the same 3 columns run as 1000, 1000 and 500 rows
    // because of the row cap, while with 100 columns the placeholder cap stops a run at 655 rows
    // (65,500 placeholders).
    const Change &c = d->log[first];
    const bool fillKey = fillsKey(c);
    if (fillKey && !m_conn->mariadbAtLeast(100500))
        return first + 1;
    const QVector<int> cols = insertColumns(c.row, fillKey);
    // With no column to write, the row goes through runInsert on its own.
    if (cols.isEmpty())
        return first + 1;
    auto bytesOf = [this, &cols](int row) {
        qint64 b = 4;
        for (int i : cols)
            b += valueBytes(d->rows[row][i]);
        return b;
    };
    // 256 bytes cover the statement text outside the tuples, and each tuple adds 4 for its
    // parentheses and comma.
    qint64 bytes = 256 + bytesOf(c.row);
    int params = cols.size();
    size_t end = first + 1;
    while (end < d->log.size() && end - first < kRowsPerInsert) {
        const Change &e = d->log[end];
        // The run stops at the first change that differs, and the log order is kept, so a Modify
        // or Delete of an inserted row still comes after its insert.
        if (e.kind != Change::Insert || fillsKey(e) != fillKey || insertColumns(e.row, fillKey) != cols)
            break;
        const qint64 b = bytesOf(e.row);
        if (params + cols.size() > kParamsPerInsert || bytes + b > kBytesPerInsert)
            break;
        params += cols.size();
        bytes += b;
        ++end;
    }
    return end;
}

// Returns 0 when everything was applied or there was nothing to do, and 1 on an Error, which is
// then kept in m_applyError and m_applyErrorCode; the log is kept either way until commitUpdates,
// so a failed apply can be run again.
int Dataset::applyUpdates()
{
    m_applyError.clear();
    m_applyErrorCode = 0;
    if (!active())
        return 0;
    checkBrowseMode();
    if (d->log.empty())
        return 0;
    if (!m_conn)
        throw Error(QStringLiteral("数据集没有连接数据库"));
    // Records each change whose key the server filled, together with its key and keyAssigned flag
    // from before, so that a failure can put both back.
    struct Assigned {
        size_t change;
        QVariant key;
        bool flag;
    };
    std::vector<Assigned> assigned;
    const int k = keyIndex();
    // inside the caller's transaction this joins it, and a failure rolls the caller's back too
    std::unique_ptr<Transaction> own;
    try {
        own = std::make_unique<Transaction>(*m_conn);
        for (size_t i = 0; i < d->log.size(); ++i) {
            Change &c = d->log[i];
            switch (c.kind) {
            case Change::Insert: {
                const size_t end = insertRun(i);
                if (end - i > 1) {
                    const bool fillKey = fillsKey(c);
                    std::vector<int> rows;
                    std::vector<Assigned> keys;
                    for (size_t j = i; j < end; ++j) {
                        const Change &e = d->log[j];
                        rows.push_back(e.row);
                        if (fillKey)
                            keys.push_back({j, d->rows[e.row][k], e.keyAssigned});
                    }
                    runInsertRows(rows, insertColumns(c.row, fillKey), fillKey);
                    for (const Assigned &a : keys) {
                        assigned.push_back(a);
                        d->log[a.change].keyAssigned = true;
                    }
                    // The loop's ++i then moves to the first change after the run.
                    i = end - 1;
                    break;
                }
                const QVariant before = k >= 0 ? d->rows[c.row][k] : QVariant();
                if (runInsert(c.row, c.keyAssigned)) {
                    assigned.push_back({i, before, c.keyAssigned});
                    c.keyAssigned = true;
                }
                break;
            }
            case Change::Modify: runUpdate(d->rows[c.row], c.original); break;
            case Change::Delete: runDelete(c.original); break;
            }
        }
        own->commit();
    } catch (const Error &e) {
        // Keys and flags are restored, so the rows do not keep keys from statements whose
        // transaction was not committed.
        for (const Assigned &a : assigned) {
            Change &c = d->log[a.change];
            d->rows[c.row][k] = a.key;
            c.keyAssigned = a.flag;
        }
        m_applyError = e.text();
        m_applyErrorCode = e.code();
        // Destroys the uncommitted transaction before returning.
        own.reset();
        return 1;
    }
    // Views are told of the new keys only after the commit has gone through.
    for (const Assigned &a : assigned)
        rowTouched(d->log[a.change].row);
    return 0;
}

// Neither applyUpdates nor markApplied clears the log, so the caller clears it once its own commit
// is done; the keyAssigned flags go with the log.
void Dataset::commitUpdates() { d->log.clear(); }

// Changes are undone newest first; quiet holds back per-row signals, so a single reset and
// currentChanged are emitted at the end.
void Dataset::cancelUpdates()
{
    if (!active())
        return;
    d->quiet = true;
    discardEdit();
    while (!d->log.empty()) {
        Change c = std::move(d->log.back());
        d->log.pop_back();
        switch (c.kind) {
        case Change::Insert: removeRowAt(c.row); break;
        case Change::Modify: d->rows[c.row] = c.original; break;
        // The place the row had when it was deleted is clamped into the rows now loaded.
        case Change::Delete: insertRowAt(qBound(0, c.row, loadedCount()), c.original); break;
        }
    }
    d->quiet = false;
    m_row = isEmpty() ? -1 : qBound(0, m_row, loadedCount() - 1);
    m_bof = m_eof = isEmpty();
    calcAll();
    emit reset();
    emit currentChanged(m_row);
    syncDetails();
}

// Returns the value as it was read: a logged change's original, NULL for a logged insert or an
// insert in progress, the saved values during Edit, or else the row itself; non-Data fields and
// columns past the result give NULL.
QVariant Dataset::oldValue(const QString &name) const
{
    const Field &f = field(name);
    if (m_row < 0 || f.kind() != Field::Data || f.index() >= d->columnCount())
        return nullOf(f.type());
    const int i = d->findChange(m_row);
    if (i >= 0) {
        const Change &c = d->log[size_t(i)];
        return c.kind == Change::Insert ? nullOf(f.type()) : c.original.value(f.index());
    }
    if (m_state == Insert)
        return nullOf(f.type());
    return m_state == Edit ? d->saved.value(f.index()) : d->rows[m_row].value(f.index());
}

// The names come in the same order as the values that pendingChanges fills in.
QStringList Dataset::pendingColumns() const
{
    QStringList names;
    const int k = keyIndex();
    for (int i = 0; i < d->columnCount(); ++i)
        if (i != k && m_fields[size_t(i)]->writable())
            names << m_fields[size_t(i)]->originName;
    return names;
}

// For each logged change in order: the key from original for a Modify or Delete, and the current
// values for an Insert or Modify; requireKey throws if any change needs a key and there is none.
std::vector<Dataset::PendingChange> Dataset::pendingChanges()
{
    std::vector<PendingChange> out;
    if (!active())
        return out;
    checkBrowseMode();
    const int k = keyIndex();
    QVector<int> cols;
    for (int i = 0; i < d->columnCount(); ++i)
        if (i != k && m_fields[size_t(i)]->writable())
            cols << i;
    out.reserve(d->log.size());
    for (const Change &c : d->log) {
        PendingChange p;
        p.kind = c.kind == Change::Insert   ? PendingChange::Insert
                 : c.kind == Change::Modify ? PendingChange::Modify
                                            : PendingChange::Delete;
        if (c.kind != Change::Insert) {
            requireKey();
            p.key = keyOf(c.original);
        }
        if (c.kind != Change::Delete) {
            p.values.reserve(cols.size());
            for (int i : cols)
                p.values << d->rows[c.row][i];
        }
        out.push_back(std::move(p));
    }
    return out;
}

// Takes keys that were applied by other means, one per logged Insert in log order; the count and
// the NULL check both run before any row is written, so a bad list changes nothing.
void Dataset::markApplied(const QVariantList &insertKeys)
{
    std::vector<size_t> inserts;
    for (size_t i = 0; i < d->log.size(); ++i)
        if (d->log[i].kind == Change::Insert)
            inserts.push_back(i);
    if (inserts.size() != size_t(insertKeys.size()))
        throw Error(QStringLiteral("无法保存: 表 %1 写入 %2 行, 服务器返回 %3 个主键")
                        .arg(m_updateTable)
                        .arg(inserts.size())
                        .arg(insertKeys.size()));
    const int k = keyIndex();
    // With no inserts the method returns before requireKey, so k may be -1 at that point.
    if (inserts.empty())
        return;
    requireKey();
    for (size_t j = 0; j < inserts.size(); ++j) {
        if (insertKeys[int(j)].isNull())
            throw Error(QStringLiteral("无法保存: 表 %1 的主键字段 %2 为空").arg(m_updateTable, m_keyField));
    }
    for (size_t j = 0; j < inserts.size(); ++j) {
        Change &c = d->log[inserts[j]];
        d->rows[c.row][k] = convertValue(insertKeys[int(j)], m_fields[size_t(k)]->m_type, m_keyField);
        c.keyAssigned = true;
    }
    for (size_t i : inserts)
        rowTouched(d->log[i].row);
}

bool Dataset::updatesPending() const { return !d->log.empty(); }

int Dataset::pendingCount() const { return int(d->log.size()); }

}  // namespace db
