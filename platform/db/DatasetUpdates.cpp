// Writes of a Dataset: immediate posts and deletes, and the change log of cached updates.
#include "DatasetImpl.h"

namespace db {

QString quoteName(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + q + QLatin1Char('`');
}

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

void Dataset::requireKey() const
{
    requireTable();
    if (keyIndex() < 0)
        throw Error(QStringLiteral("无法保存: 查询结果中没有表 %1 的主键字段 %2").arg(m_updateTable, m_keyField));
}

QVariant Dataset::keyOf(const QVector<QVariant> &values) const
{
    const QVariant k = values.value(keyIndex());
    if (k.isNull())
        throw Error(QStringLiteral("无法保存: 表 %1 的主键字段 %2 为空").arg(m_updateTable, m_keyField));
    return k;
}

// Inserts one row; fills an empty auto-increment key (or, with skipKey, replaces it) from the server.
bool Dataset::runInsert(int row, bool skipKey)
{
    requireTable();
    const int n = d->columnCount();
    const int k = keyIndex();
    QVector<QVariant> &values = d->rows[row];
    const bool fillKey = k >= 0 && (skipKey || values[k].isNull());
    QStringList cols, marks;
    QVariantList params;
    for (int i = 0; i < n; ++i) {
        const Field &f = *m_fields[size_t(i)];
        if (!f.writable() || values[i].isNull() || (i == k && fillKey))
            continue;
        cols << quoteName(f.originName);
        marks << QStringLiteral("?");
        params << values[i];
    }
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(quoteName(m_updateTable), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    const Result r = m_conn->query(sql, params);
    if (fillKey && r.insertId) {
        values[k] = convertValue(QVariant(qulonglong(r.insertId)), m_fields[size_t(k)]->m_type, m_keyField);
        return true;
    }
    return false;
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
        if (!f.writable() || sameValue(now[i], before[i]))
            continue;
        sets << quoteName(f.originName) + QStringLiteral("=?");
        params << now[i];
    }
    if (sets.isEmpty())
        return;
    params << keyOf(before);
    m_conn->exec(QStringLiteral("update %1 set %2 where %3=?")
                     .arg(quoteName(m_updateTable), sets.join(QLatin1Char(',')),
                          quoteName(m_fields[size_t(keyIndex())]->originName)),
                 params);
}

void Dataset::runDelete(const QVector<QVariant> &values)
{
    requireKey();
    m_conn->exec(QStringLiteral("delete from %1 where %2=?")
                     .arg(quoteName(m_updateTable), quoteName(m_fields[size_t(keyIndex())]->originName)),
                 {keyOf(values)});
}

// ---- immediate mode ----

void Dataset::writePost()
{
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
    for (int i = 0; i < d->columnCount() && !changed; ++i)
        changed = m_fields[size_t(i)]->writable() && !sameValue(now[i], d->saved[i]);
    if (!changed)
        return;
    requireKey();
    Change c;
    c.kind = Change::Modify;
    c.row = m_row;
    c.original = d->saved;
    d->log.push_back(std::move(c));
}

void Dataset::logRemove(const QVector<QVariant> &original)
{
    const int i = d->findChange(m_row);
    if (i >= 0 && d->log[size_t(i)].kind == Change::Insert) {
        d->log.erase(d->log.begin() + i);  // never reached the server
        return;
    }
    requireKey();
    keyOf(original);
    Change c;
    c.kind = Change::Delete;
    c.row = m_row;
    c.original = i >= 0 ? d->log[size_t(i)].original : original;
    if (i >= 0)
        d->log.erase(d->log.begin() + i);
    d->log.push_back(std::move(c));
}

int Dataset::applyUpdates()
{
    m_applyError.clear();
    if (!active())
        return 0;
    checkBrowseMode();
    if (d->log.empty())
        return 0;
    if (!m_conn)
        throw Error(QStringLiteral("数据集没有连接数据库"));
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
                const QVariant before = k >= 0 ? d->rows[c.row][k] : QVariant();
                if (runInsert(c.row, c.keyAssigned)) {
                    assigned.push_back({i, before, c.keyAssigned});
                    c.keyAssigned = true;
                }
                break;
            }
            case Change::Modify:
                runUpdate(d->rows[c.row], c.original);
                break;
            case Change::Delete:
                runDelete(c.original);
                break;
            }
        }
        own->commit();
    } catch (const Error &e) {
        for (const Assigned &a : assigned) {
            Change &c = d->log[a.change];
            d->rows[c.row][k] = a.key;
            c.keyAssigned = a.flag;
        }
        m_applyError = e.text();
        own.reset();
        return 1;
    }
    for (const Assigned &a : assigned)
        rowTouched(d->log[a.change].row);
    return 0;
}

void Dataset::commitUpdates() { d->log.clear(); }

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
        case Change::Insert:
            removeRowAt(c.row);
            break;
        case Change::Modify:
            d->rows[c.row] = c.original;
            break;
        case Change::Delete:
            insertRowAt(qBound(0, c.row, loadedCount()), c.original);
            break;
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

bool Dataset::updatesPending() const { return !d->log.empty(); }

int Dataset::pendingCount() const { return int(d->log.size()); }

}  // namespace db
