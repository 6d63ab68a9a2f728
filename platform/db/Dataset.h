#pragma once
// The data-aware record set that windows and grids bind to.
//
// A Dataset runs one query on a Connection and holds its rows. It has the states of classic desktop
// record sets (Inactive, Browse, Edit, Insert), a current row, fields by name, events and either
// immediate writes (each post goes to the server at once) or cached updates (a change log applied
// later inside the caller's transaction). Writes go to one update table, found from the result
// metadata (the org_table of the first column that has one); columns of other tables (joined display
// columns), calculated fields and in-memory fields are read, never written.
//
// Event handlers are plain functions; a handler stops the step by throwing db::Abort (after showing
// its own message) or any other exception. Either reaches the caller with the state as it was before
// the step; callers catch db::Abort and show nothing more.
// Observers (grids, data-aware editors) follow the Qt signals. The signals come after the change, so
// a model keeps its own row count and adjusts it in rowInserted/rowRemoved.

#include "Connection.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class Dataset;

class Field {
public:
    enum Kind { Data, Calculated, InMemory };

    const QString &name() const { return m_name; }
    Kind kind() const { return m_kind; }
    QMetaType::Type type() const { return m_type; }
    int index() const { return m_index; }
    Dataset &dataset() const { return *m_ds; }

    // Value in the current row (the edit buffer while editing).
    QVariant value() const;
    // Sets the value in the edit buffer, converted to the field's type (empty text is NULL for
    // non-text fields); runs OnValidate with the new value already in the buffer (a throw puts the
    // old value back and reaches the caller) and then OnChange.
    // Data fields need the Edit or Insert state (throws Error otherwise); calculated and
    // in-memory fields can be set at any time and never put the dataset into Edit.
    void setValue(const QVariant &v);
    void clear() { setValue(QVariant()); }

    bool isNull() const;
    QString asString() const;
    int asInteger() const;
    qlonglong asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    // Text shown in grids and editors: numbers with `decimals` places when set (>= 0), dates as
    // yyyy-MM-dd, Booleans as 0/1 are left to the editor.
    QString displayText() const;
    // The same for any row (grids).
    QString displayText(const QVariant &v) const;

    int decimals = -1;      // display decimals of a number, -1: as stored
    int maxChars = 0;       // the longest text its table column holds (0: no limit known)
    double maxNumber = 0;   // its table column's magnitudes, rounded to numberScale, stay below this (0: no limit)
    int numberScale = 0;    // decimals of that column
    bool readOnly = false;  // refused by setValue from editors (grid checks it)
    bool writable() const;  // column of the update table that a post writes
    QString originName;     // column name in the update table (empty: not a table column)
    const QString &originTable() const { return m_originTable; }

    std::function<QVariant(const QVariant &)> OnNormalize;  // the value set, as the field holds it (e.g. rounded)
    std::function<void(Field &, const QVariant &newValue)> OnValidate;  // throw to refuse
    std::function<void(Field &)> OnChange;

private:
    friend class Dataset;
    Dataset *m_ds = nullptr;
    QString m_name;
    Kind m_kind = Data;
    QMetaType::Type m_type = QMetaType::QString;
    int m_index = -1;
    QString m_originTable;
    bool m_declared = false;  // declared by addField before open: must be in the result
};

class Dataset : public QObject {
    Q_OBJECT
public:
    enum State { Inactive, Browse, Edit, Insert };

    explicit Dataset(Connection *connection = nullptr, QObject *parent = nullptr);
    ~Dataset() override;

    void setConnection(Connection *c) { m_conn = c; }
    Connection *connection() const { return m_conn; }

    // Query text with "?" placeholders and its parameters. A detail set (setMaster) binds the
    // master's value after these, as the query's last parameter.
    void setSql(const QString &sql, const QVariantList &params = {});
    const QString &sql() const { return m_sql; }
    const QVariantList &params() const { return m_params; }
    void setParams(const QVariantList &params) { m_params = params; }

    void open();
    void open(const QString &sql, const QVariantList &params = {});
    void close();
    // Runs the query again and keeps the current row by key when it still exists. A pending edit is
    // posted first; the change log of cached updates is dropped.
    void refresh();
    bool active() const { return m_state != Inactive; }
    State state() const { return m_state; }
    bool editing() const { return m_state == Edit || m_state == Insert; }

    // Rows come from the server in sets of FetchSet through a server-side cursor. recordCount() and
    // whatever needs every row (last, locate, sums, sorting, exports) read the rest first; opening,
    // moving on and the grid's visible rows need only the sets read so far.
    static constexpr int FetchSet = 5000;
    int loadedCount() const;
    bool hasMore() const;
    int fetchMore();  // reads the next set; returns how many rows came
    void fetchAll();

    // Navigation. Rows are 0-based; recNo() is 1-based (0 when empty).
    int recordCount() const;
    bool isEmpty() const { return loadedCount() == 0; }
    int row() const { return m_row; }
    int recNo() const { return isEmpty() ? 0 : m_row + 1; }
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void prior();
    void next();
    void last();
    void moveTo(int row);  // posts a pending edit first, like every move
    bool locate(const QString &field, const QVariant &value, Qt::CaseSensitivity cs = Qt::CaseSensitive);
    // Leaves Edit/Insert as a move does: posts a modified row, drops an unmodified one.
    void checkBrowseMode();

    // Editing.
    void append();                                // new row at the end, state Insert, OnNewRecord runs
    void insert();                                // new row before the current one
    void edit();                                  // state Edit; BeforeEdit may refuse (on an empty set: append)
    void post();                                  // BeforePost, write (immediate mode) or log (cached), AfterPost
    void cancel();                                // drops the edit buffer (a new row disappears)
    void remove();                                // BeforeDelete, delete (or log), AfterDelete; on a new row: cancel
    bool modified() const { return m_modified; }  // edit buffer changed since edit/append

    // Fields.
    int fieldCount() const { return int(m_fields.size()); }
    Field &field(int i) const { return *m_fields.at(size_t(i)); }
    Field &field(const QString &name) const;      // throws Error when absent
    Field *findField(const QString &name) const;  // case-insensitive
    Field &operator[](const QString &name) const { return field(name); }
    // Field names written as UTF-8 literals in code: ds["goods_name"].
    Field &operator[](const char *name) const { return field(QString::fromUtf8(name)); }
    QVariant value(const QString &name) const { return field(name).value(); }
    void setValue(const QString &name, const QVariant &v) { field(name).setValue(v); }
    // A data field declared before open, so that handlers and display settings can be attached
    // early; open binds it to the result column of that name (an error when there is none).
    // Fields keep their settings and handlers across reopening.
    Field &addField(const QString &name);
    // Fields that never reach the server: declare before open().
    void addCalculatedField(const QString &name, QMetaType::Type type);
    void addInMemoryField(const QString &name, QMetaType::Type type);

    // Value of any row without moving (grids read through this).
    QVariant valueAt(int row, int fieldIndex) const;
    // Sets an in-memory field of any row without editing, checks or events (a picker's tick).
    void setInMemoryValue(int row, const QString &field, const QVariant &v);

    // Update target: defaults to the result's first org_table and its primary key (else "id").
    void setUpdateTable(const QString &table);
    QString updateTable() const { return m_updateTable; }
    void setKeyField(const QString &name);
    QString keyField() const { return m_keyField; }
    bool readOnly = false;  // no edit, append or remove at all
    // Reads the whole result at open without a server-side cursor: a round trip fewer for the
    // small look-ups that run many times (one goods by its barcode, say).
    bool fetchWhole = false;

    // Cached updates.
    void setCachedUpdates(bool on) { m_cached = on; }
    bool cachedUpdates() const { return m_cached; }
    // Writes the change log in the order the changes were made. Stops at the first failing change
    // and returns the number of errors (0 on success); the log and the rows stay as they were
    // either way until commitUpdates/cancelUpdates. Run it inside a Transaction so that a failure
    // half way leaves the database untouched (without one it runs in a transaction of its own).
    // New rows get their auto-increment key; a later apply of a row whose apply was not committed
    // inserts it afresh.
    int applyUpdates();
    QString lastApplyError() const { return m_applyError; }
    int lastApplyErrorCode() const { return m_applyErrorCode; }  // the server's code of that error
    // Value of a data field in the current row as last read from the server: the value before the
    // pending change or edit; NULL for a row not stored yet.
    QVariant oldValue(const QString &name) const;
    void commitUpdates();  // forgets the log after a successful apply (and commit)
    void cancelUpdates();  // undoes every logged change in the rows
    bool updatesPending() const;
    int pendingCount() const;  // rows with a logged change
    // The change log for a caller that writes it by other means (a stored procedure, say). One
    // entry per logged change, in its order (a pending edit is posted first): values are the row's
    // now, one per pendingColumns() (Insert, Modify); key is the stored row's key (Modify, Delete).
    struct PendingChange {
        enum Kind { Insert, Modify, Delete };
        Kind kind = Insert;
        QVariant key;
        QVariantList values;
    };
    QStringList pendingColumns() const;  // the update table's columns a post writes, the key left out
    std::vector<PendingChange> pendingChanges();
    // The caller wrote them in its transaction: the keys the server gave the inserts, one per Insert
    // of pendingChanges() in its order. As after applyUpdates, commitUpdates follows the commit and a
    // later write of these inserts takes new keys.
    void markApplied(const QVariantList &insertKeys);

    // Master/detail: this set's rows are those whose detailField equals the master's masterField;
    // it reopens when the master's value changes (scroll, reopen, a new master row) and new rows take
    // the master's value. The query binds the master's value as its last parameter
    // ("... where guid=?"); an active detail drops its pending edit and change log when it reopens.
    void setMaster(Dataset *master, const QString &masterField, const QString &detailField);
    Dataset *master() const { return m_master; }

    // Events.
    std::function<void(Dataset &)> BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    std::function<void(Dataset &)> BeforeInsert, OnNewRecord, AfterInsert;
    std::function<void(Dataset &)> BeforeEdit, AfterEdit;
    std::function<void(Dataset &)> BeforePost, AfterPost;
    std::function<void(Dataset &)> BeforeCancel, AfterCancel;
    std::function<void(Dataset &)> BeforeDelete, AfterDelete;
    std::function<void(Dataset &)> BeforeScroll, AfterScroll;
    std::function<void(Dataset &)> OnCalcFields;  // set calculated fields of the current row
    // Immediate mode: a post (after BeforePost) whose row the handler writes itself returns true,
    // and the dataset writes nothing; false lets the dataset write the row. A throw stops the post
    // with the row still in editing. A new row's key is set by the handler when it needs one.
    std::function<bool(Dataset &)> OnUpdateRecord;
    // Immediate mode: the server refused the row of a post. The handler may throw in place of the
    // server's error (db::Abort after its own message); when it returns, that error goes on. Either
    // way the row stays in editing with its values.
    std::function<void(Dataset &, const Error &)> OnPostError;

signals:
    void stateChanged(db::Dataset::State state);
    void reset();                  // opened, closed, refreshed: everything may differ
    void currentChanged(int row);  // the current row moved
    void rowChanged(int row);      // values of one row changed (edit buffer, post, tick)
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowsAppended(int first, int count);  // a further set of rows arrived from the server

private:
    struct Change;
    struct Impl;
    std::unique_ptr<Impl> d;
    Connection *m_conn = nullptr;
    QString m_sql;
    QVariantList m_params;
    State m_state = Inactive;
    int m_row = -1;
    bool m_bof = true, m_eof = true, m_modified = false, m_cached = false;
    std::vector<std::unique_ptr<Field>> m_fields;
    QString m_updateTable, m_keyField;
    QString m_applyError;
    int m_applyErrorCode = 0;
    Dataset *m_master = nullptr;
    friend class Field;

    // Dataset.cpp
    void load();
    void dropRows();
    void setState(State s);
    void bindFields();
    void resolveTarget();
    void allocateExtras();
    void addExtraField(const QString &name, QMetaType::Type type, int kind);
    void calcRow(int row);
    void calcAll();
    void moveCurrent(int row, bool bof, bool eof);
    void requireWritable() const;
    void newRow(bool atEnd);
    void discardEdit();
    void insertRowAt(int at, QVector<QVariant> values);
    void removeRowAt(int at);
    void syncDetails();
    void masterChanged();
    QVariant masterValue() const;
    int rowForRead() const;
    void storeAt(int row, int fieldIndex, const QVariant &v);
    void rowTouched(int row);
    void fieldStored(Field &f, int row);
    // DatasetUpdates.cpp
    int keyIndex() const;
    void requireTable() const;
    void requireKey() const;
    QVariant keyOf(const QVector<QVariant> &values) const;
    QVector<int> insertColumns(int row, bool fillKey) const;
    bool runInsert(int row, bool skipKey);
    void runInsertRows(const std::vector<int> &rows, const QVector<int> &cols, bool fillKey);
    bool fillsKey(const Change &c) const;
    size_t insertRun(size_t first) const;
    void runUpdate(const QVector<QVariant> &now, const QVector<QVariant> &before);
    void runDelete(const QVector<QVariant> &values);
    void writePost();
    void checkTextLengths() const;
    void checkNumberRanges() const;
    void writeRemove(const QVector<QVariant> &original);
    void logPost();
    void logRemove(const QVector<QVariant> &original);
};

// A statement that returns no rows, and a stored procedure with IN and OUT parameters, on a connection.
class Command {
public:
    explicit Command(Connection *c = nullptr) : m_conn(c) {}
    void setConnection(Connection *c) { m_conn = c; }
    quint64 execute(const QString &sql, const QVariantList &params = {});

private:
    Connection *m_conn;
};

class StoredProc {
public:
    explicit StoredProc(Connection *c = nullptr) : m_conn(c) {}
    void setConnection(Connection *c) { m_conn = c; }
    void setName(const QString &name) { m_name = name; }
    const QString &name() const { return m_name; }
    // Declares the parameters afresh: inputs in order, then outputs in order.
    void clearParams();
    void addInput(const QString &name, const QVariant &value = {});
    void addOutput(const QString &name);
    void setParam(const QString &name, const QVariant &value);
    // call name(?,...) with the inputs bound; the outputs come back in the same round trip.
    void execute();
    QVariant param(const QString &name) const;  // an output after execute, or an input

private:
    struct Param {
        QString name;
        bool out;
        QVariant value;
    };
    int indexOf(const QString &name) const;
    Connection *m_conn;
    QString m_name;
    QVector<Param> m_params;
};

// An identifier (table or column name) in backticks.
QString quoteName(const QString &name);

}  // namespace db
