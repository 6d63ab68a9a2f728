#pragma once
// Private state of db::Dataset, shared by its source files.

#include "Dataset.h"

#include <vector>

namespace db {

// One row's entry in the change log of cached updates.
struct Dataset::Change {
    enum Kind { Insert, Modify, Delete };
    Kind kind = Insert;
    int row = -1;                // current row of an Insert/Modify; the row's place when it was deleted
    QVector<QVariant> original;  // values as read (Modify, Delete)
    bool keyAssigned = false;    // key filled in by an apply that has not been committed yet
};

struct Dataset::Impl {
    QVector<Column> columns;
    QVector<QVector<QVariant>> rows;       // the Result's rows, kept as they came
    std::vector<QVector<QVariant>> extra;  // one column per calculated / in-memory field
    QVector<QVariant> saved;               // the current row as it was when Edit began
    std::vector<Change> log;
    int calcRow = -1;    // row whose calculated fields are being set
    bool quiet = false;  // no per-row signals (a reset follows)
    bool inNewRecord = false;
    bool updateExplicit = false, keyExplicit = false;
    QString updateAlias;  // table alias of the update table in the query
    QString masterField, detailField;
    QVariant lastMasterValue;
    bool followed = false;  // lastMasterValue holds the value the rows were read for
    std::vector<Dataset *> details;
    std::unique_ptr<Cursor> cursor;  // the rest of the rows, while the server has more

    int columnCount() const { return columns.size(); }
    int findChange(int row) const
    {
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].kind != Change::Delete && log[i].row == row)
                return int(i);
        return -1;
    }
};

// Value converted to a field's type; empty text is NULL for non-text types. Throws Error when it
// cannot be read as that type.
QVariant convertValue(const QVariant &v, QMetaType::Type type, const QString &fieldName);
bool sameValue(const QVariant &a, const QVariant &b);
inline QVariant nullOf(QMetaType::Type t) { return QVariant(QMetaType(t)); }
// Starting value of a calculated or in-memory field: a tick is false, anything else NULL.
inline QVariant initialOf(const Field &f)
{
    return f.type() == QMetaType::Bool && f.kind() == Field::InMemory ? QVariant(false) : nullOf(f.type());
}

}  // namespace db
