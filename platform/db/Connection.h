#pragma once
// One client connection to a MariaDB/MySQL server over Connector/C.
// Values always travel as bound parameters ("?" placeholders, server-side prepared statements).

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

struct st_mysql;
struct st_mysql_stmt;

namespace db {

// A server or client error, carrying the server's own text.
class Error : public std::runtime_error {
public:
    // Codes of our own, beside the server's and the client library's.
    enum : int {
        TransactionRolledBack = -2,  // a statement in a transaction that an inner failure or a lost connection ended
        PacketTooLarge = -3,         // a statement larger than the server accepts, refused before sending
        LostInTransaction = -4,  // the connection was found broken in an open transaction: the server rolled it back
        CommitUnknown = -5,  // COMMIT went out, its answer was lost and whether it is stored could not be asked
        RowGone = -6,        // an update or delete of a row by its key found no row
    };
    Error(const QString &text, int code = 0);
    QString text() const { return m_text; }
    int code() const { return m_code; }
    // The connection to the server broke (the server went away or ended the session), or the server
    // refused the statement because it is a cluster node not ready for use (1047): either way the
    // statement did not go through and the next one goes to a server again.
    bool connectionLost() const;
    // The server refused a row whose values a unique key already holds.
    bool duplicateKey() const;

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
    int charLength = 0;    // the longest text the column holds, in characters; 0: no text column
    double maxNumber = 0;  // decimal or integer column: its values, rounded to `decimals`, stay below this; 0: other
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

class Connection;

// A read-only server-side cursor over one query: the server keeps the result and hands it over in
// sets, while the connection stays free for other statements.
class Cursor {
public:
    ~Cursor();
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;
    const QVector<Column> &columns() const;
    // Appends up to n more rows; returns how many came. Throws Error.
    int fetch(int n, QVector<QVector<QVariant>> &rows);
    bool atEnd() const;

private:
    friend class Connection;
    Cursor();
    struct Impl;
    std::unique_ptr<Impl> d;
};

struct ConnectOptions {
    // Empty with a socket: local socket. Several servers separated by commas, each with an optional
    // ":port" (else port), are tried in turn: the first that answers and is ready for use takes the
    // connection, and one that goes away hands it to the next, round the list.
    QString host;
    int port = 3306;
    QString socket;
    QString user;
    QString password;
    QString database;
    QString charset = QStringLiteral("utf8mb4");
    int connectTimeout = 10;  // seconds
};

// One server of ConnectOptions::host.
struct ServerAddress {
    QString host;
    int port = 3306;
};
// The servers of o.host in the order given; one with an empty host for a socket. Throws Error for a
// port that is not a number from 1 to 65535.
QVector<ServerAddress> serverList(const ConnectOptions &o);

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void open(const ConnectOptions &options);  // throws Error
    void close();
    // Open, or lost and connected again at the next statement.
    bool isOpen() const { return m_mysql != nullptr || m_reconnect; }
    const ConnectOptions &options() const { return m_options; }
    // The server of the host list that the connection is on, or was on when it was lost.
    ServerAddress server() const;

    // Runs one statement; returns the number of affected rows (an UPDATE counts the rows it matched,
    // also those whose values it left as they were).
    quint64 exec(const QString &sql, const QVariantList &params = {});
    // Runs one statement and reads its (first) result set whole.
    Result query(const QString &sql, const QVariantList &params = {});
    // Opens a query as a server-side cursor that sends setSize rows per round; nullptr when the
    // statement gives no result set (then run it with query()).
    std::unique_ptr<Cursor> openCursor(const QString &sql, const QVariantList &params = {},
                                       unsigned long setSize = 5000);
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // call proc(in..., @out...) and returns the OUT values in order.
    QVariantList call(const QString &procedure, const QVariantList &in, int outCount = 0);

    quint64 lastInsertId() const { return m_lastInsertId; }

    // Transactions nest: an inner one joins the outer; only the outermost sends COMMIT. A rollback at any
    // depth undoes the whole at once, and the transaction then refuses statements and its commit until
    // the outermost has ended.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

    // When the connection breaks, the statement that was under way fails with the server's text and is
    // never sent again; the next statement outside a transaction connects again first. After that new
    // connection onReconnect runs (the owner's session set-up) before the statement.
    void setReconnectHandler(std::function<void()> onReconnect) { m_onReconnect = std::move(onReconnect); }
    // On a Galera node that kept a trigger's table unreadable after aborting a statement of this
    // session, run before the next statement outside a transaction (the owner opens its tables anew).
    void setRepairHandler(std::function<void()> onRepair) { m_onRepair = std::move(onRepair); }
    // Called with the error whenever a break is found or connecting again fails.
    void setLostHandler(std::function<void(const Error &)> onLost) { m_onLost = std::move(onLost); }
    const std::function<void(const Error &)> &lostHandler() const { return m_onLost; }
    // Connections made so far, the first one included: a number that changes with each new session.
    quint64 sessionCount() const { return m_sessions; }

    // The largest statement the server accepts (its max_allowed_packet), asked once per connection.
    quint64 maxPacket();
    st_mysql *handle() const { return m_mysql; }
    // Statements run so far (tests and benchmarks look at traffic).
    quint64 statementCount() const { return m_statements; }
    // Statements prepared on the server so far; a kept one run again is not prepared anew.
    quint64 prepareCount() const { return m_prepares; }
    // The server is MariaDB of at least this version (e.g. 100500 for 10.5).
    bool mariadbAtLeast(unsigned long version) const { return m_mariadb && m_serverVersion >= version; }

private:
    friend class Cursor;
    enum class Rows { None, First, OutParams };  // which result set a statement reads
    Result run(const QString &sql, const QVariantList &params, Rows rows);
    Result runText(const QByteArray &sql, bool wantRows);
    Result runPrepared(const QByteArray &sql, const QVariantList &params, Rows rows);
    [[noreturn]] void fail();
    [[noreturn]] void raise(const Error &e);
    void ensureLive();
    void connectHandle();
    st_mysql *connectTo(const ServerAddress &a, bool needReady);
    void checkSize(const QByteArray &sql, const QVariantList &params);
    void dropLost();

    // Writes (insert, update, delete) prepared once and run again with new values: a document's
    // lines go in by one statement text over and over. Newest first; closed with the connection.
    st_mysql_stmt *takePrepared(const QByteArray &sql);
    void keepPrepared(const QByteArray &sql, st_mysql_stmt *stmt);
    void dropPrepared();
    std::vector<std::pair<QByteArray, st_mysql_stmt *>> m_prepared;

    st_mysql *m_mysql = nullptr;
    ConnectOptions m_options;
    QVector<ServerAddress> m_servers;
    int m_server = 0;  // index in m_servers
    quint64 m_lastInsertId = 0;
    quint64 m_statements = 0;
    quint64 m_prepares = 0;
    quint64 m_sessions = 0;
    quint64 m_maxPacket = 0;
    unsigned long m_serverVersion = 0;  // e.g. 101106
    bool m_mariadb = false;
    bool m_galera = false;  // a node of a Galera cluster
    bool m_renew = false;   // take a new session at the next statement outside a transaction
    bool m_repair = false;  // run onRepair at the next statement outside a transaction
    int m_depth = 0;
    bool m_failed = false;     // the open transaction was rolled back or lost
    bool m_reconnect = false;  // lost; connect again at the next statement
    std::function<void()> m_onReconnect;
    std::function<void()> m_onRepair;
    std::function<void(const Error &)> m_onLost;
};

// Scoped transaction: rolls back unless committed. Inside another it joins that one.
class Transaction {
public:
    explicit Transaction(Connection &c);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Connection &m_c;
    bool m_done = false;
};

}  // namespace db
