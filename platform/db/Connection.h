#pragma once
// One client connection to a MariaDB/MySQL server over Connector/C.
// Values always travel as bound parameters ("?" placeholders, server-side prepared statements).

#include <QString>
#include <QVariant>
#include <QVector>
#include <stdexcept>

struct st_mysql;

namespace db {

// A server or client error, carrying the server's own text.
class Error : public std::runtime_error {
public:
    Error(const QString &text, int code = 0);
    QString text() const { return m_text; }
    int code() const { return m_code; }

private:
    QString m_text;
    int m_code;
};

// Thrown by an event handler to stop a step silently (it has shown its own message).
class Abort : public std::exception {
public:
    const char *what() const noexcept override { return "aborted"; }
};

struct Column {
    QString name;      // label in the result
    QString orgName;   // column name in its table
    QString table;     // table alias
    QString orgTable;  // real table name, empty for computed columns
    int type = 0;      // enum_field_types
    int decimals = 0;
    unsigned flags = 0;
    unsigned long length = 0;
    QMetaType::Type metaType = QMetaType::QString;
    bool primaryKey() const;
    bool autoIncrement() const;
    bool notNull() const;
    bool numeric() const;
};

class Result {
public:
    QVector<Column> columns;
    QVector<QVector<QVariant>> rows;
    quint64 affectedRows = 0;
    quint64 insertId = 0;

    int indexOf(const QString &name) const;  // case-insensitive, -1 when absent
    int rowCount() const { return rows.size(); }
    bool isEmpty() const { return rows.isEmpty(); }
    QVariant value(int row, const QString &column) const;
    QVariant value(int row, int column) const { return rows.at(row).at(column); }
};

struct ConnectOptions {
    QString host;  // empty with a socket: local socket
    int port = 3306;
    QString socket;
    QString user;
    QString password;
    QString database;
    QString charset = QStringLiteral("utf8mb4");
    int connectTimeout = 10;  // seconds
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void open(const ConnectOptions &options);  // throws Error
    void close();
    bool isOpen() const { return m_mysql != nullptr; }
    const ConnectOptions &options() const { return m_options; }

    // Runs one statement; returns the number of affected rows.
    quint64 exec(const QString &sql, const QVariantList &params = {});
    // Runs one statement and reads its (first) result set whole.
    Result query(const QString &sql, const QVariantList &params = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // call proc(in..., @out...) and returns the OUT values in order.
    QVariantList call(const QString &procedure, const QVariantList &in, int outCount = 0);

    quint64 lastInsertId() const { return m_lastInsertId; }

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    st_mysql *handle() const { return m_mysql; }
    // Statements run so far (tests and benchmarks look at traffic).
    quint64 statementCount() const { return m_statements; }

private:
    Result run(const QString &sql, const QVariantList &params, bool wantRows);
    Result runText(const QByteArray &sql, bool wantRows);
    Result runPrepared(const QByteArray &sql, const QVariantList &params, bool wantRows);
    [[noreturn]] void fail();

    st_mysql *m_mysql = nullptr;
    ConnectOptions m_options;
    quint64 m_lastInsertId = 0;
    quint64 m_statements = 0;
    bool m_inTransaction = false;
};

// Scoped transaction: rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Connection &c);
    ~Transaction();
    void commit();

private:
    Connection &m_c;
    bool m_done = false;
};

}  // namespace db
