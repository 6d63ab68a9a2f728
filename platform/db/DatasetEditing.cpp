// Navigation, editing steps, row bookkeeping and master/detail of db::Dataset.
#include "DatasetImpl.h"

#include <algorithm>
#include <cmath>

namespace db {

namespace {
void fire(const std::function<void(Dataset &)> &handler, Dataset &ds)
{
    if (handler)
        handler(ds);
}
}  // namespace

// ---- navigation ----

void Dataset::moveCurrent(int row, bool bof, bool eof)
{
    // BeforeScroll runs before anything changes, so a throw from it leaves the row and flags as
    // they were. The bof/eof flags are set even when the row stays, but details follow only a real
    // move.
    fire(BeforeScroll, *this);
    const bool moved = row != m_row;
    m_row = row;
    m_bof = bof;
    m_eof = eof;
    if (moved) {
        emit currentChanged(m_row);
        syncDetails();
    }
    fire(AfterScroll, *this);
}

void Dataset::first()
{
    if (!active())
        return;
    checkBrowseMode();
    if (isEmpty()) {
        m_bof = m_eof = true;
        return;
    }
    moveCurrent(0, true, false);
}

void Dataset::last()
{
    if (!active())
        return;
    checkBrowseMode();
    if (isEmpty()) {
        m_bof = m_eof = true;
        return;
    }
    // recordCount() reads every remaining set first, so this is the true last row rather than the
    // last one loaded so far.
    moveCurrent(recordCount() - 1, false, true);
}

void Dataset::next()
{
    if (!active())
        return;
    checkBrowseMode();
    // On the last loaded row with more rows on the server, the next set is read before deciding on
    // eof. For example, with 5000 loaded and row 4999 current, fetchMore brings the next set and
    // the move goes to row 5000.
    if (m_row == loadedCount() - 1 && hasMore())
        fetchMore();
    if (m_row < loadedCount() - 1)
        moveCurrent(m_row + 1, false, false);
    else {
        // Past the end the row stays put; bof is also set only when there are no rows at all.
        m_eof = true;
        m_bof = isEmpty();
    }
}

void Dataset::prior()
{
    if (!active())
        return;
    checkBrowseMode();
    if (m_row > 0)
        moveCurrent(m_row - 1, false, false);
    else {
        m_bof = true;
        m_eof = isEmpty();
    }
}

void Dataset::moveTo(int row)
{
    if (!active() || isEmpty())
        return;
    row = qBound(0, row, loadedCount() - 1);
    if (row == m_row)
        return;  // staying on the row being edited keeps the edit
    // An unmodified new row is dropped by checkBrowseMode, and every row after it shifts up by
    // one. For example, with a new row at 3 and a target of 7, the target becomes 6.
    const bool droppedNew = m_state == Insert && !m_modified;
    const int newRow = m_row;
    checkBrowseMode();
    if (droppedNew && newRow < row)
        --row;
    // Dropping the new row may have emptied the set, and the count may have shrunk, hence the
    // second clamp below.
    if (isEmpty())
        return;
    moveCurrent(qBound(0, row, loadedCount() - 1), false, false);
}

bool Dataset::locate(const QString &name, const QVariant &value, Qt::CaseSensitivity cs)
{
    if (!active())
        return false;
    checkBrowseMode();
    const Field &f = field(name);
    const bool text = f.m_type == QMetaType::QString;
    QVariant want;
    // A value that cannot take the field's type matches no row, so locate returns false instead of
    // throwing.
    try {
        want = text ? QVariant(value.toString()) : convertValue(value, f.m_type, f.m_name);
    } catch (const Error &) {
        return false;
    }
    const QString wantText = want.toString();
    // recordCount() reads all remaining sets, so the search covers every row on the server.
    for (int r = 0; r < recordCount(); ++r) {
        const QVariant v = valueAt(r, f.m_index);
        // Text compares with the given case sensitivity and never matches NULL; other types
        // compare through sameValue.
        const bool hit = text ? (!v.isNull() && v.toString().compare(wantText, cs) == 0) : sameValue(v, want);
        if (hit) {
            if (r != m_row)
                moveCurrent(r, false, false);
            return true;
        }
    }
    return false;
}

void Dataset::checkBrowseMode()
{
    if (!editing())
        return;
    if (m_modified)
        post();
    else
        cancel();
}

// ---- editing ----

void Dataset::append() { newRow(true); }

void Dataset::insert() { newRow(false); }

void Dataset::requireWritable() const
{
    if (!active())
        throw Error(QStringLiteral("数据集未打开"));
    if (readOnly)
        throw Error(QStringLiteral("数据集是只读的，不能修改"));
}

void Dataset::newRow(bool atEnd)
{
    requireWritable();
    checkBrowseMode();
    fire(BeforeInsert, *this);
    fire(BeforeScroll, *this);
    // Append, or no current row, puts the new row at the end; otherwise it goes before the current
    // row and pushes that row down.
    const int at = atEnd || m_row < 0 ? recordCount() : m_row;
    const int n = d->columnCount();
    QVector<QVariant> values(n);
    for (int i = 0; i < n; ++i)
        values[i] = nullOf(d->columns[i].metaType);
    // A detail's new row starts with the master's current value in its detail field.
    if (m_master) {
        if (Field *df = findField(d->detailField); df && df->m_kind == Field::Data)
            values[df->m_index] = convertValue(masterValue(), df->m_type, df->m_name);
    }
    const int before = m_row;
    insertRowAt(at, std::move(values));
    m_row = at;
    m_bof = m_eof = false;
    m_modified = false;
    setState(Insert);
    emit currentChanged(m_row);
    d->inNewRecord = true;
    try {
        if (OnNewRecord)
            OnNewRecord(*this);
    } catch (...) {
        d->inNewRecord = false;
        removeRowAt(at);
        m_row = before;
        m_modified = false;
        setState(Browse);
        emit currentChanged(m_row);
        throw;
    }
    d->inNewRecord = false;
    // Values that OnNewRecord set do not count as modified, so a move with no user change drops
    // the new row instead of posting it.
    m_modified = false;
    calcRow(m_row);
    syncDetails();
    fire(AfterInsert, *this);
    fire(AfterScroll, *this);
}

void Dataset::edit()
{
    requireWritable();
    if (editing())
        return;
    if (isEmpty()) {
        append();
        return;
    }
    fire(BeforeEdit, *this);
    // This copy of the row is what cancel restores and what remove uses as the stored values.
    d->saved = d->rows[m_row];
    m_modified = false;
    setState(Edit);
    fire(AfterEdit, *this);
}

void Dataset::post()
{
    if (!editing())
        return;
    fire(BeforePost, *this);
    // The checks run after BeforePost, so values it sets are checked too. A throw here leaves the
    // row in editing.
    checkTextLengths();
    checkNumberRanges();
    if (m_cached)
        logPost();
    else if (!(OnUpdateRecord && OnUpdateRecord(*this))) {
        try {
            writePost();
        } catch (const Error &e) {
            // OnPostError may throw its own error; otherwise the server's error is rethrown.
            // Either way the state stays Edit or Insert.
            if (OnPostError)
                OnPostError(*this, e);
            throw;
        }
    }
    d->saved.clear();
    m_modified = false;
    setState(Browse);
    calcRow(m_row);
    rowTouched(m_row);
    syncDetails();
    fire(AfterPost, *this);
}

// A text longer than its table column is refused here, with the row kept as typed, rather than by
// the server when the row is written (or, for cached updates, at the save).
void Dataset::checkTextLengths() const
{
    for (const auto &f : m_fields) {
        if (f->maxChars <= 0 || !f->writable())
            continue;
        const QVariant v = valueAt(m_row, f->m_index);
        if (v.typeId() != QMetaType::QString)
            continue;
        const QString text = v.toString();
        // Characters are counted as code points, so a surrogate pair (two UTF-16 units) counts as
        // one.
        const qsizetype chars = text.size()
                                - std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
        if (chars > f->maxChars) {
            const QString shown = chars > 12 ? text.left(10) + QStringLiteral("…") : text;
            throw Error(QStringLiteral("“%1”太长：最多%2个字符，现有%3个字符，请修改后再保存!")
                            .arg(shown)
                            .arg(f->maxChars)
                            .arg(chars));
        }
    }
}

// A number beyond what its table column holds is refused here too, instead of by the server's
// "Out of range" at the write.
void Dataset::checkNumberRanges() const
{
    for (const auto &f : m_fields) {
        if (f->maxNumber <= 0 || !f->writable())
            continue;
        const QVariant v = valueAt(m_row, f->m_index);
        if (!v.isValid() || v.isNull())
            continue;
        bool ok = false;
        const double d = v.toDouble(&ok);
        // NaN and infinities are refused outright, since no column holds them.
        if (ok && !std::isfinite(d))
            throw Error(QStringLiteral("“%1”不是数字，请修改后再保存!").arg(v.toString()));
        // as the column stores it: rounded to its decimals
        if (!ok || std::floor(std::fabs(d) + 0.5 * std::pow(10.0, -f->numberScale)) < f->maxNumber)
            continue;
        // With scale 0 the message shows the largest allowed value (maxNumber 1000 shows 999).
        // Otherwise it shows the count of integer digits (log10 of 1000 is 3).
        const QString limit = f->numberScale == 0
                                  ? QStringLiteral("最大为%1").arg(QString::number(f->maxNumber - 1, 'f', 0))
                                  : QStringLiteral("整数部分最多%1位").arg(qRound(std::log10(f->maxNumber)));
        throw Error(QStringLiteral("“%1”超出范围：%2，请修改后再保存!").arg(QString::number(d, 'g', 15), limit));
    }
}

void Dataset::cancel()
{
    if (!editing())
        return;
    fire(BeforeCancel, *this);
    discardEdit();
    syncDetails();
    fire(AfterCancel, *this);
}

// Leaves Edit/Insert without events or writes.
void Dataset::discardEdit()
{
    // After a new row is dropped, the current row keeps its index, clamped to the rows left, or
    // becomes -1 when none are left. For example, dropping index 4 of 5 rows makes 3 current.
    if (m_state == Insert) {
        const int r = m_row;
        removeRowAt(r);
        m_row = isEmpty() ? -1 : qMin(r, loadedCount() - 1);
        m_bof = m_eof = isEmpty();
        m_modified = false;
        setState(Browse);
        emit currentChanged(m_row);
    } else if (m_state == Edit) {
        d->rows[m_row] = d->saved;
        d->saved.clear();
        m_modified = false;
        setState(Browse);
        calcRow(m_row);
        rowTouched(m_row);
    }
}

void Dataset::remove()
{
    requireWritable();
    if (m_state == Insert) {
        cancel();
        return;
    }
    if (isEmpty())
        throw Error(QStringLiteral("没有可删除的记录"));
    fire(BeforeDelete, *this);
    // In Edit the delete uses the saved row, so the key and values are those last read, not the
    // unposted edits.
    const QVector<QVariant> original = m_state == Edit ? d->saved : d->rows[m_row];
    if (m_cached)
        logRemove(original);
    else
        writeRemove(original);
    const int r = m_row;
    d->saved.clear();
    m_modified = false;
    removeRowAt(r);
    m_row = isEmpty() ? -1 : qMin(r, loadedCount() - 1);
    m_bof = m_eof = isEmpty();
    setState(Browse);
    emit currentChanged(m_row);
    syncDetails();
    fire(AfterDelete, *this);
    fire(AfterScroll, *this);
}

void Dataset::insertRowAt(int at, QVector<QVariant> values)
{
    // Extra columns hold calculated and in-memory fields. Field n+e owns extra column e, where n
    // is the number of data columns.
    d->rows.insert(at, std::move(values));
    const int n = d->columnCount();
    for (size_t e = 0; e < d->extra.size(); ++e)
        d->extra[e].insert(at, initialOf(*m_fields[size_t(n) + e]));
    // Logged changes keep pointing at their rows as indices shift. Delete entries are skipped
    // because their rows are no longer in the set.
    for (Change &c : d->log)
        if (c.kind != Change::Delete && c.row >= at)
            ++c.row;
    // While quiet is set, no row signal is emitted.
    if (!d->quiet)
        emit rowInserted(at);
}

void Dataset::removeRowAt(int at)
{
    d->rows.remove(at);
    for (auto &col : d->extra)
        col.remove(at);
    for (Change &c : d->log)
        if (c.kind != Change::Delete && c.row > at)
            --c.row;
    if (!d->quiet)
        emit rowRemoved(at);
}

// ---- master/detail ----

void Dataset::setMaster(Dataset *master, const QString &masterField, const QString &detailField)
{
    if (m_master) {
        // This set leaves the old master's list of details, so that master no longer reopens it.
        auto &v = m_master->d->details;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    m_master = master;
    d->masterField = masterField;
    d->detailField = detailField;
    // Clearing followed makes the next masterChanged reopen even when the master's value is
    // unchanged.
    d->followed = false;
    if (master)
        master->d->details.push_back(this);
}

QVariant Dataset::masterValue() const
{
    // With no master, an inactive master or no readable master row, the detail binds NULL.
    if (!m_master || !m_master->active() || m_master->rowForRead() < 0)
        return QVariant();
    return m_master->field(d->masterField).value();
}

void Dataset::syncDetails()
{
    // Iterates over a copy because a detail's reopen may change this list.
    for (Dataset *det : std::vector<Dataset *>(d->details))
        det->masterChanged();
}

void Dataset::masterChanged()
{
    if (!active())
        return;
    // The reopen is skipped when the master's value equals the one already followed.
    if (d->followed && sameValue(masterValue(), d->lastMasterValue))
        return;
    d->quiet = false;
    // The pending edit is dropped without events or writes, and open then replaces the rows.
    if (editing())
        discardEdit();
    open();
}

}  // namespace db
