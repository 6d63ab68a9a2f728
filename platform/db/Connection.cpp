/*
 * Wraps the MariaDB/MySQL client C API. Connection opens a session to the first usable server of a
 * comma-separated host list. It runs parameterless statements as plain text and the others as
 * prepared statements, and it converts each cell to a QVariant by its column type. Each statement
 * first passes ensureLive, which reconnects after a lost session, opens a new session when a
 * Galera error asked for one and refuses work inside a transaction the server rolled back. Errors
 * go through raise, which sorts them and marks lost sessions. Transactions nest by a depth
 * counter, and Cursor reads large results in batches.
 */
#include "Connection.h"

#include <errmsg.h>
#include <mariadb_ctype.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <cmath>

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <memory>
#include <vector>

namespace db {

// The QString text is kept beside the std::string held for what(), so text() returns it without
// converting back.
Error::Error(const QString &text, int code) : std::runtime_error(text.toStdString()), m_text(text), m_code(code) {}

bool Error::duplicateKey() const { return m_code == 1062; }  // ER_DUP_ENTRY

// A code listed here makes raise drop the session. The next statement then reconnects, starting at
// the next server of the list.
bool Error::connectionLost() const
{
    switch (m_code) {
    case 2006:  // CR_SERVER_GONE_ERROR
    case 2013:  // CR_SERVER_LOST
    case 2055:  // CR_SERVER_LOST_EXTENDED
    case 1053:  // ER_SERVER_SHUTDOWN
    case 1927:  // ER_CONNECTION_KILLED
    case 4031:  // ER_CLIENT_INTERACTION_TIMEOUT
    case 1047:  // ER_UNKNOWN_COM_ERROR: a cluster node that is not ready for use
        return true;
    default: return false;
    }
}

bool Column::primaryKey() const { return flags & PRI_KEY_FLAG; }
bool Column::autoIncrement() const { return flags & AUTO_INCREMENT_FLAG; }
bool Column::notNull() const { return flags & NOT_NULL_FLAG; }
// BIT columns map to ULongLong, so they count as numeric here too.
bool Column::numeric() const
{
    return metaType == QMetaType::LongLong || metaType == QMetaType::ULongLong || metaType == QMetaType::Double;
}

// The name match ignores case; with duplicate column names the first one wins.
int Result::indexOf(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An unknown column throws; row must lie between 0 and rows.size() - 1.
QVariant Result::value(int row, const QString &column) const
{
    const int c = indexOf(column);
    if (c < 0)
        throw Error(QStringLiteral("字段不存在: %1").arg(column));
    return rows.at(row).at(c);
}

namespace {

QMetaType::Type metaTypeOf(const MYSQL_FIELD &f)
{
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        // Only an unsigned BIGINT needs ULongLong; every smaller unsigned integer fits in
        // LongLong.
        return (f.flags & UNSIGNED_FLAG) && f.type == MYSQL_TYPE_LONGLONG ? QMetaType::ULongLong : QMetaType::LongLong;
    case MYSQL_TYPE_BIT: return QMetaType::ULongLong;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: return QMetaType::Double;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE: return QMetaType::QDate;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: return QMetaType::QDateTime;
    case MYSQL_TYPE_TIME: return QMetaType::QTime;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR: return f.charsetnr == 63 ? QMetaType::QByteArray : QMetaType::QString;
    default: return QMetaType::QString;
    }
}

// The bound a decimal or integer column's magnitudes stay below (0: another kind of column).
double maxNumberOf(const MYSQL_FIELD &f)
{
    const bool isUnsigned = (f.flags & UNSIGNED_FLAG) != 0;
    switch (f.type) {
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_DECIMAL: {
        // the reported length counts the digits, the point and the sign
        const int digits = int(f.length) - (f.decimals > 0 ? 1 : 0) - (isUnsigned ? 0 : 1);
        const int whole = digits - int(f.decimals);
        return digits > 0 && whole >= 0 ? std::pow(10.0, whole) : 0;
    }
    // The bound is 2^bits for unsigned and 2^(bits-1) for signed; BIGINT falls to the default and
    // gets 0.
    case MYSQL_TYPE_TINY: return isUnsigned ? 256 : 128;
    case MYSQL_TYPE_SHORT: return isUnsigned ? 65536 : 32768;
    case MYSQL_TYPE_INT24: return isUnsigned ? 16777216 : 8388608;
    case MYSQL_TYPE_LONG: return isUnsigned ? 4294967296.0 : 2147483648.0;
    default: return 0;
    }
}

Column columnOf(const MYSQL_FIELD &f)
{
    Column c;
    c.name = QString::fromUtf8(f.name, int(f.name_length));
    c.orgName = QString::fromUtf8(f.org_name, int(f.org_name_length));
    c.table = QString::fromUtf8(f.table, int(f.table_length));
    c.orgTable = QString::fromUtf8(f.org_table, int(f.org_table_length));
    c.type = f.type;
    c.decimals = int(f.decimals);
    c.flags = f.flags;
    c.length = f.length;
    c.metaType = metaTypeOf(f);
    c.maxNumber = maxNumberOf(f);
    // For example, a VARCHAR(50) in a four-byte charset reports 200 bytes; divided by char_maxlen
    // 4 this gives 50. A LONGTEXT in a one-byte charset would exceed INT_MAX, so it is clamped.
    if (c.metaType == QMetaType::QString) {
        // the length is in bytes of the result's character set
        const MARIADB_CHARSET_INFO *cs = mariadb_get_charset_by_nr(f.charsetnr);
        if (cs && cs->char_maxlen > 0)
            c.charLength = int(std::min<unsigned long>(f.length / cs->char_maxlen, INT_MAX));
    }
    return c;
}

// Value of n decimal digits at p; -1 when one is not a digit.
int digits(const char *p, int n)
{
    // For example, "12" gives 12 and "1a" gives -1; a -1 makes the QDate or QTime built from it
    // invalid.
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// Text of one cell (text protocol, or a string-bound cell) to its typed value.
QVariant fromText(const Column &c, const char *data, unsigned long len)
{
    // A null data pointer is SQL NULL. It comes back as a null QVariant that still carries the
    // column's type.
    if (!data)
        return QVariant(QMetaType(c.metaType));
    switch (c.metaType) {
    case QMetaType::LongLong: return QByteArray::fromRawData(data, int(len)).toLongLong();
    case QMetaType::ULongLong:
        // BIT values arrive as big-endian bytes; for example, 0x01 0x02 gives 258.
        if (c.type == MYSQL_TYPE_BIT) {
            quint64 v = 0;
            for (unsigned long i = 0; i < len; ++i)
                v = (v << 8) | quint8(data[i]);
            return v;
        }
        return QByteArray::fromRawData(data, int(len)).toULongLong();
    case QMetaType::Double: return QByteArray::fromRawData(data, int(len)).toDouble();
    case QMetaType::QDate: {
        // Text shorter than ten characters, or a zero date that QDate rejects, gives a null date.
        const QDate d = len >= 10 ? QDate(digits(data, 4), digits(data + 5, 2), digits(data + 8, 2)) : QDate();
        return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
    }
    case QMetaType::QDateTime: {
        // "yyyy-MM-dd HH:mm:ss[.ffffff]"
        const QDate d = len >= 19 ? QDate(digits(data, 4), digits(data + 5, 2), digits(data + 8, 2)) : QDate();
        // Only the first 19 characters are read, so any fraction of a second is dropped.
        const QTime t = len >= 19 ? QTime(digits(data + 11, 2), digits(data + 14, 2), digits(data + 17, 2)) : QTime();
        return d.isValid() && t.isValid() ? QVariant(QDateTime(d, t)) : QVariant(QMetaType(QMetaType::QDateTime));
    }
    case QMetaType::QTime:
        // TIME is read from its first eight characters as hh:mm:ss.
        return len >= 8 ? QVariant(QTime(digits(data, 2), digits(data + 3, 2), digits(data + 6, 2)))
                        : QVariant(QMetaType(QMetaType::QTime));
    case QMetaType::QByteArray: return QByteArray(data, int(len));
    default: return QString::fromUtf8(data, int(len));
    }
}

// Formats a parameter sent as text. Dates and times use the server's literal format, without
// milliseconds; byte arrays go unchanged; everything else goes as UTF-8.
QByteArray paramText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss")).toLatin1();
    case QMetaType::QByteArray: return v.toByteArray();
    default: return v.toString().toUtf8();
    }
}

}  // namespace

Connection::Connection() = default;

Connection::~Connection() { close(); }

namespace {
// With TZ unset glibc reads /etc/localtime again for every local-time conversion, which makes
// reading date-time columns several times slower; naming the file once keeps the same zone.
void pinLocalTimeZone()
{
    // A function-local static is initialised once per process, and C++ makes that initialisation
    // thread-safe.
    static const bool done = [] {
        if (!qEnvironmentVariableIsSet("TZ")) {
            qputenv("TZ", ":/etc/localtime");
            tzset();
        }
        return true;
    }();
    (void)done;
}
}  // namespace

// For example, host "db1:3307, [::1]:3308, ::1" with port 3306 gives (db1, 3307), (::1, 3308) and
// ("::1", 3306). The last one has more than one colon, so it is taken whole.
QVector<ServerAddress> serverList(const ConnectOptions &o)
{
    QVector<ServerAddress> out;
    const QStringList parts = o.host.split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QString text = part.trimmed();
        // Empty parts are skipped only in a list of several, so "a,,b" gives two servers. A single
        // empty host stays as one entry, which connectTo passes as a null host.
        if (text.isEmpty() && parts.size() > 1)
            continue;
        ServerAddress a{text, o.port};
        // host:port or [IPv6 address]:port; a bare IPv6 address has no port of its own
        QString port;
        if (text.startsWith(QLatin1Char('['))) {
            const int close = text.indexOf(QLatin1Char(']'));
            a.host = text.mid(1, close - 1);
            if (close > 0 && text.mid(close + 1).startsWith(QLatin1Char(':')))
                port = text.mid(close + 2);
        } else if (text.count(QLatin1Char(':')) == 1) {
            a.host = text.section(QLatin1Char(':'), 0, 0);
            port = text.section(QLatin1Char(':'), 1);
        }
        if (!port.isNull()) {
            bool ok = false;
            a.port = port.toInt(&ok);
            if (!ok || a.port < 1 || a.port > 65535)
                throw Error(QStringLiteral("数据库服务器地址 \"%1\" 的端口不对，应为 1 到 65535 的数字").arg(text));
        }
        out.append(a);
    }
    // Reached when every part was empty, as for the host ",".
    if (out.isEmpty())
        out.append(ServerAddress{QString(), o.port});
    return out;
}

void Connection::open(const ConnectOptions &o)
{
    pinLocalTimeZone();
    // Closing first drops any old session, its prepared statements and its transaction state
    // before the new options apply.
    close();
    m_options = o;
    m_servers = serverList(o);
    m_server = 0;
    connectHandle();
}

ServerAddress Connection::server() const
{
    // Before open has built the list, the configured host and port are reported.
    return m_servers.isEmpty() ? ServerAddress{m_options.host, m_options.port} : m_servers.at(m_server);
}

namespace {
bool brokenTrigger(const Error &e)
{
    return e.code() == ER_ERROR_IN_TRIGGER_BODY || e.code() == ER_ERROR_IN_UNKNOWN_TRIGGER_BODY
           || (e.code() == ER_PARSE_ERROR && e.text().contains(QLatin1String("has an error in its body")));
}

// A node of a Galera cluster (its replication switched on).
bool galeraNode(MYSQL *m)
{
    // The length passed is that of the query text, since mysql_real_query takes an explicit
    // length.
    if (mysql_real_query(m, "select @@wsrep_on", 17) != 0)
        return false;  // a server built without it
    MYSQL_RES *res = mysql_store_result(m);
    if (!res)
        return false;
    MYSQL_ROW row = mysql_fetch_row(res);
    const bool on = row && row[0] && std::strcmp(row[0], "1") == 0;
    mysql_free_result(res);
    return on;
}

// A Galera node takes statements only when Synced; a server that is no cluster node has no such state.
bool readyForUse(MYSQL *m)
{
    if (mysql_real_query(m, "SHOW STATUS LIKE 'wsrep_local_state'", 36) != 0)
        return false;
    MYSQL_RES *res = mysql_store_result(m);
    if (!res)
        return false;
    MYSQL_ROW row = mysql_fetch_row(res);
    // No row means the server has no such variable, which counts as ready.
    const bool ready = !row || (row[1] && std::strcmp(row[1], "4") == 0);
    mysql_free_result(res);
    return ready;
}
}  // namespace

// The first server of the list that answers and is ready, from the current one round the list; the
// error of the last one tried when none is.
void Connection::connectHandle()
{
    // Tries the servers round the list from the current one; with 3 servers and m_server 1 the
    // order is 1, 2, 0. The last server's error is rethrown. serverList gives at least one entry,
    // so n is not zero.
    const int n = int(m_servers.size());
    for (int i = 0;; ++i) {
        const int k = (m_server + i) % n;
        try {
            // Readiness is required only when there is another server to fall back on; a lone
            // server is used as it answers.
            m_mysql = connectTo(m_servers.at(k), n > 1);
            m_server = k;
            ++m_sessions;
            break;
        } catch (const Error &) {
            if (i + 1 >= n)
                throw;
        }
    }
    // The new session may be on another server, so the packet limit is asked again and the server
    // kind is read again.
    m_maxPacket = 0;
    const char *info = mysql_get_server_info(m_mysql);
    m_serverVersion = mysql_get_server_version(m_mysql);
    m_mariadb = info && std::strstr(info, "MariaDB") != nullptr;
    m_galera = m_mariadb && galeraNode(m_mysql);
    m_renew = false;
}

st_mysql *Connection::connectTo(const ServerAddress &a, bool needReady)
{
    const ConnectOptions &o = m_options;
    MYSQL *m = mysql_init(nullptr);
    if (!m)
        throw Error(QStringLiteral("无法初始化数据库客户端"));
    unsigned int timeout = unsigned(o.connectTimeout);
    mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    const QByteArray cs = o.charset.toLatin1();
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, cs.constData());
    const QByteArray host = a.host.toUtf8(), user = o.user.toUtf8(), pw = o.password.toUtf8(),
                     dbn = o.database.toUtf8(), sock = o.socket.toUtf8();
    // With a host and no socket, TCP is forced; otherwise the client library may take a local
    // socket for a host named localhost.
    if (!a.host.isEmpty() && o.socket.isEmpty()) {
        unsigned int proto = MYSQL_PROTOCOL_TCP;
        mysql_optionsv(m, MYSQL_OPT_PROTOCOL, &proto);
    }
    if (!mysql_real_connect(m, a.host.isEmpty() ? nullptr : host.constData(), user.constData(), pw.constData(),
                            o.database.isEmpty() ? nullptr : dbn.constData(), unsigned(a.port),
                            o.socket.isEmpty() ? nullptr : sock.constData(),
                            CLIENT_MULTI_RESULTS | CLIENT_FOUND_ROWS)) {
        // The text and the code are read before mysql_close frees the handle.
        const QString text = QString::fromUtf8(mysql_error(m));
        const int code = int(mysql_errno(m));
        mysql_close(m);
        throw Error(text, code);
    }
    if (needReady && !readyForUse(m)) {
        mysql_close(m);
        // Code 1047 makes this failure count as a lost connection, the same as a node that answers
        // with it.
        throw Error(QStringLiteral("数据库服务器 %1:%2 还不能使用（集群节点尚未同步）").arg(a.host).arg(a.port), 1047);
    }
    return m;
}

void Connection::close()
{
    if (m_mysql) {
        mysql_close(m_mysql);
        m_mysql = nullptr;
    }
    dropPrepared();
    m_reconnect = false;
    m_renew = false;
    m_repair = false;
    m_depth = 0;
    m_failed = false;
    m_maxPacket = 0;
}

// Every path of raise throws, so fail does not return.
void Connection::fail() { raise(Error(QString::fromUtf8(mysql_error(m_mysql)), int(mysql_errno(m_mysql)))); }

void Connection::raise(const Error &e)
{
    // a Galera node that aborted a transaction of this session in the middle of a routine can leave
    // the session's routines and statements broken (tables "not found", bodies that "do not parse"):
    // the next statement outside a transaction goes on a new session
    if (m_galera && e.code() == ER_LOCK_DEADLOCK)
        m_renew = true;
    // one aborted while it read a trigger can also keep the trigger's table unreadable on the node for
    // later statements (told as a syntax error of the trigger): the owner opens its tables anew
    if (m_galera && brokenTrigger(e)) {
        m_renew = true;
        m_repair = true;
        if (e.code() == ER_PARSE_ERROR)
            throw Error(e.text(), ER_ERROR_IN_TRIGGER_BODY);
    }
    // a Galera node whose provider failed (cut off from the cluster, or shutting down) answers a write
    // with 1180: it takes no more writes, and the statement goes to the next node as for 1047
    if (m_galera && e.code() == ER_ERROR_DURING_COMMIT)
        raise(Error(e.text(), ER_UNKNOWN_COM_ERROR));
    if (!e.connectionLost())
        throw e;
    dropLost();
    // The statement may or may not have taken effect on the server; the message says the step was
    // not confirmed.
    const Error cut(QStringLiteral("与数据库服务器的连接中断，这一步操作没有确认完成：%1").arg(e.text()), e.code());
    if (m_onLost)
        m_onLost(cut);
    throw cut;
}

void Connection::dropLost()
{
    if (m_mysql) {
        mysql_close(m_mysql);
        m_mysql = nullptr;
    }
    // the next connection starts at the next server of the list
    if (!m_servers.isEmpty())
        m_server = (m_server + 1) % int(m_servers.size());
    dropPrepared();
    m_reconnect = true;
    m_maxPacket = 0;
    // m_failed stays set until rollback brings the depth back to 0. Until then ensureLive and
    // commit refuse work.
    if (m_depth > 0)
        m_failed = true;  // the server rolled the transaction back
}

namespace {
// An idle connection has nothing to read; a readable or hung-up socket means the server ended the session.
bool peerClosed(MYSQL *m)
{
    // A timeout of 0 makes poll check without waiting.
    pollfd p{int(mysql_get_socket(m)), POLLIN, 0};
    return p.fd >= 0 && ::poll(&p, 1, 0) > 0 && p.revents != 0;
}
}  // namespace

void Connection::ensureLive()
{
    // A renewal asked for by raise closes the session here, and the reconnect step below opens the
    // new one.
    if (m_renew && m_depth == 0 && m_mysql) {
        mysql_close(m_mysql);
        m_mysql = nullptr;
        dropPrepared();
        m_reconnect = true;
        m_maxPacket = 0;
    }
    // Outside a transaction a closed session is replaced silently below. Inside one the work is
    // lost, so the caller is told.
    if (m_mysql && peerClosed(m_mysql)) {
        const bool inTransaction = m_depth > 0;
        dropLost();
        if (inTransaction) {
            const Error e(QStringLiteral("与数据库服务器的连接中断，未完成的事务已回滚"), Error::LostInTransaction);
            if (m_onLost)
                m_onLost(e);
            throw e;
        }
    }
    if (m_depth > 0 && m_failed)
        throw Error(QStringLiteral("事务已回滚，请重新保存"), Error::TransactionRolledBack);
    // m_onReconnect runs only after a reconnect, not after open.
    if (!m_mysql && m_reconnect) {
        try {
            connectHandle();
        } catch (const Error &e) {
            const Error down(QStringLiteral("无法连接数据库服务器：%1").arg(e.text()), e.code());
            if (m_onLost)
                m_onLost(down);
            throw down;
        }
        m_reconnect = false;
        if (m_onReconnect)
            m_onReconnect();
    }
    // The repair runs after any reconnect, so the owner's handler works on the live session.
    if (m_repair && m_depth == 0 && m_mysql) {
        m_repair = false;
        try {
            if (m_onRepair)
                m_onRepair();
        } catch (const Error &) {
            // the statement under way meets the table as it is
        }
    }
    if (!m_mysql)
        throw Error(QStringLiteral("数据库未连接"));
}

quint64 Connection::maxPacket()
{
    if (!m_maxPacket)
        m_maxPacket = scalar(QStringLiteral("select @@max_allowed_packet")).toULongLong();
    return m_maxPacket;
}

void Connection::checkSize(const QByteArray &sql, const QVariantList &params)
{
    // An estimate of the bytes sent. For example, a 350,000-character QString counts as 1,050,000
    // plus 16.
    qint64 size = sql.size();
    for (const QVariant &v : params) {
        if (v.typeId() == QMetaType::QByteArray)
            size += v.toByteArray().size();
        else if (v.typeId() == QMetaType::QString)
            size += v.toString().size() * 3;  // at most three UTF-8 bytes per UTF-16 unit
        size += 16;
    }
    if (size < 64 * 1024)
        return;  // below any server's limit; no need to ask
    // what the server would refuse it would also answer by closing the connection
    const quint64 limit = maxPacket();
    // The 1024 bytes are headroom. With a 16 MiB limit (16,777,216), a 16,776,500-byte request
    // already fails.
    if (quint64(size) + 1024 > limit)
        throw Error(QStringLiteral("数据太大（%1 MB），数据库服务器一次最多接收 %2 MB")
                        .arg(double(size) / 1048576.0, 0, 'f', 1)
                        .arg(double(limit) / 1048576.0, 0, 'f', 1),
                    Error::PacketTooLarge);
}

quint64 Connection::exec(const QString &sql, const QVariantList &params)
{
    // Returns the affected row count of the first result.
    return run(sql, params, Rows::None).affectedRows;
}

Result Connection::query(const QString &sql, const QVariantList &params) { return run(sql, params, Rows::First); }

// Returns the first column of the first row; an empty result gives an invalid QVariant.
QVariant Connection::scalar(const QString &sql, const QVariantList &params)
{
    const Result r = query(sql, params);
    if (r.rows.isEmpty() || r.columns.isEmpty())
        return {};
    return r.rows.first().first();
}

QVariantList Connection::call(const QString &procedure, const QVariantList &in, int outCount)
{
    QStringList args;
    // For example, two inputs and two outputs give "call p(?,?,?,?)" with the values in1, in2,
    // null, null. The procedure name arrives already quoted.
    for (int i = 0; i < in.size() + outCount; ++i)
        args << QStringLiteral("?");
    const QString sql = QStringLiteral("call %1(%2)").arg(procedure, args.join(QLatin1Char(',')));
    // the server answers the OUT parameters as a result set of their own, in the same round trip
    QVariantList params = in;
    for (int i = 0; i < outCount; ++i)
        params << QVariant();
    const Result r = run(sql, params, outCount > 0 ? Rows::OutParams : Rows::None);
    QVariantList result;
    if (outCount > 0 && !r.rows.isEmpty())
        for (const QVariant &v : r.rows.first())
            result << v;
    return result;
}

Result Connection::run(const QString &sql, const QVariantList &params, Rows rows)
{
    ensureLive();
    const QByteArray text = sql.toUtf8();
    checkSize(text, params);
    ++m_statements;
    // A statement without parameters goes by the text protocol and is never prepared.
    return params.isEmpty() ? runText(text, rows != Rows::None) : runPrepared(text, params, rows);
}

Result Connection::runText(const QByteArray &sql, bool wantRows)
{
    if (mysql_real_query(m_mysql, sql.constData(), sql.size()) != 0)
        fail();
    Result out;
    bool first = true;
    // Every result is consumed, because the client library accepts no new command until the last
    // one is read.
    do {
        // Only the first result's rows are kept, and only when rows were asked for; later results
        // are stored and freed.
        if (first && wantRows && mysql_field_count(m_mysql) > 0) {
            // the rows are converted as they arrive, without a stored copy of the whole result
            MYSQL_RES *res = mysql_use_result(m_mysql);
            if (!res)
                fail();
            const unsigned n = mysql_num_fields(res);
            MYSQL_FIELD *fields = mysql_fetch_fields(res);
            out.columns.reserve(int(n));
            for (unsigned i = 0; i < n; ++i)
                out.columns.append(columnOf(fields[i]));
            while (MYSQL_ROW row = mysql_fetch_row(res)) {
                unsigned long *lens = mysql_fetch_lengths(res);
                QVector<QVariant> r(static_cast<qsizetype>(n));
                for (unsigned i = 0; i < n; ++i)
                    r[int(i)] = fromText(out.columns[int(i)], row[i], lens[i]);
                out.rows.append(std::move(r));
            }
            const bool broken = mysql_errno(m_mysql) != 0;
            if (broken) {
                const Error e(QString::fromUtf8(mysql_error(m_mysql)), int(mysql_errno(m_mysql)));
                mysql_free_result(res);
                raise(e);
            }
            // For a row set, affectedRows holds the number of rows read.
            out.affectedRows = quint64(out.rows.size());
            mysql_free_result(res);
            first = false;
        } else if (MYSQL_RES *res = mysql_store_result(m_mysql)) {
            if (first)
                out.affectedRows = mysql_num_rows(res);
            mysql_free_result(res);
            first = false;
        } else if (mysql_field_count(m_mysql) == 0) {
            if (first) {
                out.affectedRows = mysql_affected_rows(m_mysql);
                out.insertId = mysql_insert_id(m_mysql);
                if (out.insertId)
                    m_lastInsertId = out.insertId;
                first = false;
            }
        } else {
            fail();
        }
        // mysql_next_result gives 0 when there is another result, -1 when there is none and a
        // positive value on error.
        const int next = mysql_next_result(m_mysql);
        if (next > 0)
            fail();
        if (next < 0)
            break;
    } while (true);
    return out;
}

namespace {
struct StmtCloser {
    void operator()(MYSQL_STMT *s) const { mysql_stmt_close(s); }
};

// The bound parameters of a prepared statement with the buffers they point into.
struct ParamBinds {
    std::vector<MYSQL_BIND> binds;
    std::vector<QByteArray> texts;
    std::vector<long long> ints;
    std::vector<double> dbls;
    std::vector<unsigned long> lens;

    explicit ParamBinds(const QVariantList &params)
        : binds(size_t(params.size())), texts(binds.size()), ints(binds.size()), dbls(binds.size()), lens(binds.size())
    {
        for (size_t i = 0; i < binds.size(); ++i) {
            MYSQL_BIND &b = binds[i];
            std::memset(&b, 0, sizeof b);
            const QVariant &v = params[int(i)];
            if (v.isNull() || !v.isValid()) {
                b.buffer_type = MYSQL_TYPE_NULL;
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::ULong:
                // Booleans and all integer kinds go as 64-bit integers.
                ints[i] = v.toLongLong();
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &ints[i];
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                dbls[i] = v.toDouble();
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &dbls[i];
                break;
            default:
                // Strings, dates, times and other types go as text; a QByteArray goes as a BLOB.
                texts[i] = paramText(v);
                lens[i] = unsigned(texts[i].size());
                b.buffer_type = v.typeId() == QMetaType::QByteArray ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
                b.buffer = texts[i].data();
                b.buffer_length = lens[i];
                b.length = &lens[i];
                break;
            }
        }
    }
};

// The result buffers of a prepared statement, bound column by column, and the row they hold after a fetch.
struct ResultBinds {
    QVector<Column> columns;
    std::vector<MYSQL_BIND> rb;
    std::vector<QByteArray> bufs;
    std::vector<long long> ivals;
    std::vector<double> dvals;
    std::vector<MYSQL_TIME> tvals;
    std::vector<unsigned long> rlens;
    std::vector<my_bool> rnull;

    // knownLengths: the rows are stored in the client and max_length is set; otherwise a text longer
    // than its buffer is fetched again whole.
    ResultBinds(MYSQL_STMT *stmt, bool knownLengths)
    {
        MYSQL_RES *meta = mysql_stmt_result_metadata(stmt);
        const unsigned fc = mysql_stmt_field_count(stmt);
        MYSQL_FIELD *fields = meta ? mysql_fetch_fields(meta) : nullptr;
        rb.resize(fc);
        bufs.resize(fc);
        ivals.resize(fc);
        dvals.resize(fc);
        tvals.resize(fc);
        rlens.resize(fc);
        rnull.resize(fc);
        for (unsigned i = 0; fields && i < fc; ++i) {
            columns.append(columnOf(fields[i]));
            MYSQL_BIND &b = rb[i];
            std::memset(&b, 0, sizeof b);
            b.is_null = &rnull[i];
            b.length = &rlens[i];
            const Column &c = columns.last();
            if (c.metaType == QMetaType::LongLong && c.type != MYSQL_TYPE_BIT) {
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &ivals[i];
            } else if (c.metaType == QMetaType::Double && c.type != MYSQL_TYPE_NEWDECIMAL
                       && c.type != MYSQL_TYPE_DECIMAL) {
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &dvals[i];
            } else if (c.metaType == QMetaType::QDate || c.metaType == QMetaType::QDateTime
                       || c.metaType == QMetaType::QTime) {
                b.buffer_type = MYSQL_TYPE_DATETIME;
                b.buffer = &tvals[i];
            } else {
                // The extra byte keeps a full value shorter than the buffer. For example, with
                // max_length 10 the buffer holds 11, and a 10-byte value is read straight from it.
                // Without known lengths the buffer is capped at 4096 bytes.
                const unsigned long room = knownLengths ? fields[i].max_length : std::min(fields[i].length, 4096UL);
                bufs[i].resize(int(room) + 1);
                b.buffer_type = MYSQL_TYPE_BLOB;
                b.buffer = bufs[i].data();
                b.buffer_length = unsigned(bufs[i].size());
            }
        }
        if (meta)
            mysql_free_result(meta);
    }

    QVector<QVariant> row(MYSQL_STMT *stmt)
    {
        const int fc = int(columns.size());
        QVector<QVariant> r(fc);
        for (int i = 0; i < fc; ++i) {
            const Column &c = columns[i];
            if (rnull[size_t(i)]) {
                r[i] = QVariant(QMetaType(c.metaType));
                continue;
            }
            switch (rb[size_t(i)].buffer_type) {
            case MYSQL_TYPE_LONGLONG: r[i] = ivals[size_t(i)]; break;
            case MYSQL_TYPE_DOUBLE: r[i] = dvals[size_t(i)]; break;
            case MYSQL_TYPE_DATETIME: {
                const MYSQL_TIME &t = tvals[size_t(i)];
                // A zero year gives a null date or date-time.
                if (c.metaType == QMetaType::QDate)
                    r[i] = t.year ? QVariant(QDate(int(t.year), int(t.month), int(t.day)))
                                  : QVariant(QMetaType(QMetaType::QDate));
                else if (c.metaType == QMetaType::QTime)
                    r[i] = QTime(int(t.hour), int(t.minute), int(t.second));
                else
                    r[i] = t.year ? QVariant(QDateTime(QDate(int(t.year), int(t.month), int(t.day)),
                                                       QTime(int(t.hour), int(t.minute), int(t.second))))
                                  : QVariant(QMetaType(QMetaType::QDateTime));
                break;
            }
            default: {
                const unsigned long len = rlens[size_t(i)];
                // A length equal to or above the buffer means the value was cut, so it is fetched
                // again at its full size.
                if (len < rb[size_t(i)].buffer_length) {
                    r[i] = fromText(c, bufs[size_t(i)].constData(), len);
                } else {
                    // longer than its buffer: this column of this row again, whole
                    QByteArray whole(int(len) + 1, '\0');
                    MYSQL_BIND b;
                    std::memset(&b, 0, sizeof b);
                    unsigned long got = 0;
                    b.buffer_type = MYSQL_TYPE_BLOB;
                    b.buffer = whole.data();
                    b.buffer_length = len + 1;
                    b.length = &got;
                    mysql_stmt_fetch_column(stmt, &b, unsigned(i), 0);
                    r[i] = fromText(c, whole.constData(), got);
                }
            }
            }
        }
        return r;
    }
};
}  // namespace

namespace {
constexpr size_t kKeptStatements = 8;

// Only statements that begin with insert, update or delete are kept prepared.
bool isWrite(const QByteArray &sql)
{
    const QByteArray word = sql.trimmed().left(7).toLower();
    return word.startsWith("insert") || word.startsWith("update") || word.startsWith("delete");
}
}  // namespace

// The statement leaves the cache while it is in use. It goes back only after a successful run; on
// an error the unique_ptr closes it.
MYSQL_STMT *Connection::takePrepared(const QByteArray &sql)
{
    for (auto it = m_prepared.begin(); it != m_prepared.end(); ++it)
        if (it->first == sql) {
            MYSQL_STMT *s = it->second;
            m_prepared.erase(it);
            return s;
        }
    return nullptr;
}

void Connection::keepPrepared(const QByteArray &sql, MYSQL_STMT *stmt)
{
    // The newest statement goes to the front; beyond eight, the one at the back is closed.
    m_prepared.insert(m_prepared.begin(), {sql, stmt});
    if (m_prepared.size() > kKeptStatements) {
        mysql_stmt_close(m_prepared.back().second);
        m_prepared.pop_back();
    }
}

// After mysql_close the statements are cut off from the server and closing them only frees them.
void Connection::dropPrepared()
{
    for (auto &p : m_prepared)
        mysql_stmt_close(p.second);
    m_prepared.clear();
}

Result Connection::runPrepared(const QByteArray &sql, const QVariantList &params, Rows rows)
{
    const bool wantRows = rows != Rows::None;
    const bool keep = isWrite(sql);
    MYSQL_STMT *kept = keep ? takePrepared(sql) : nullptr;
    std::unique_ptr<MYSQL_STMT, StmtCloser> stmt(kept ? kept : mysql_stmt_init(m_mysql));
    if (!stmt)
        fail();
    auto stmtFail = [&]() {
        const int code = int(mysql_stmt_errno(stmt.get()));
        const Error e(code == CR_INVALID_PARAMETER_NO ? QStringLiteral("参数个数不符: 给出 %1").arg(params.size())
                                                      : QString::fromUtf8(mysql_stmt_error(stmt.get())),
                      code);
        // The statement is closed before raise, which may drop the session and always throws.
        stmt.reset();
        raise(e);
    };
    ParamBinds in(params);
    if (wantRows) {
        my_bool update = 1;
        // Makes mysql_stmt_store_result fill max_length, which ResultBinds uses to size its
        // buffers.
        mysql_stmt_attr_set(stmt.get(), STMT_ATTR_UPDATE_MAX_LENGTH, &update);
    }
    // Applies only to a statement not taken from the cache and to servers that mariadbAtLeast
    // accepts.
    if (!kept && mariadbAtLeast(100200)) {
        // prepared and run in one round trip: the client library sends both at once and checks the
        // number of parameters against the prepared statement's
        ++m_prepares;
        unsigned int count = unsigned(params.size());
        // The statement is not prepared yet, so the parameter count is given ahead for binding.
        mysql_stmt_attr_set(stmt.get(), STMT_ATTR_PREBIND_PARAMS, &count);
        if (count && mysql_stmt_bind_param(stmt.get(), in.binds.data()) != 0)
            stmtFail();
        if (mariadb_stmt_execute_direct(stmt.get(), sql.constData(), size_t(sql.size())) != 0)
            stmtFail();
    } else {
        if (!kept) {
            ++m_prepares;
            if (mysql_stmt_prepare(stmt.get(), sql.constData(), sql.size()) != 0)
                stmtFail();
        }
        const unsigned long pc = mysql_stmt_param_count(stmt.get());
        if (pc != unsigned(params.size()))
            throw Error(QStringLiteral("参数个数不符: 需要 %1, 给出 %2").arg(pc).arg(params.size()));
        if (pc && mysql_stmt_bind_param(stmt.get(), in.binds.data()) != 0)
            stmtFail();
        if (mysql_stmt_execute(stmt.get()) != 0) {
            // a Galera node that replays a transaction of this session can forget the session's
            // statements; this one did not run: it is prepared anew, and so are the others
            if (kept && mysql_stmt_errno(stmt.get()) == ER_UNKNOWN_STMT_HANDLER) {
                stmt.reset();
                dropPrepared();
                return runPrepared(sql, params, rows);
            }
            stmtFail();
        }
    }

    Result out;
    bool first = true;
    do {
        const unsigned fc = mysql_stmt_field_count(stmt.get());
        if (fc > 0) {
            if (mysql_stmt_store_result(stmt.get()) != 0)
                stmtFail();
            // a call's OUT parameters come as a set flagged by the server, after the call's own sets
            const bool outSet = m_mysql->server_status & SERVER_PS_OUT_PARAMS;
            // With OutParams only the flagged set is read. Otherwise the first set is read when
            // rows were asked for, and the rest are skipped.
            const bool take = rows == Rows::OutParams ? outSet : first && wantRows;
            if (take) {
                ResultBinds res(stmt.get(), true);
                out.columns = res.columns;
                if (mysql_stmt_bind_result(stmt.get(), res.rb.data()) != 0)
                    stmtFail();
                out.rows.reserve(int(mysql_stmt_num_rows(stmt.get())));
                int rc;
                while ((rc = mysql_stmt_fetch(stmt.get())) == 0 || rc == MYSQL_DATA_TRUNCATED)
                    out.rows.append(res.row(stmt.get()));
                if (rc != MYSQL_NO_DATA)
                    stmtFail();
            }
            if (first)
                out.affectedRows = mysql_stmt_num_rows(stmt.get());
            // Each set is freed before mysql_stmt_next_result moves on.
            mysql_stmt_free_result(stmt.get());
            first = false;
        } else if (first) {
            out.affectedRows = mysql_stmt_affected_rows(stmt.get());
            out.insertId = mysql_stmt_insert_id(stmt.get());
            if (out.insertId)
                m_lastInsertId = out.insertId;
            first = false;
        }
        const int next = mysql_stmt_next_result(stmt.get());
        if (next > 0)
            stmtFail();
        if (next < 0)
            break;
    } while (true);
    // one with rows (insert ... returning) is not kept: the client would hold its first columns
    // even after the table changed
    if (keep && mysql_stmt_field_count(stmt.get()) == 0)
        keepPrepared(sql, stmt.release());
    return out;
}

// ---- server-side cursors ----

struct Cursor::Impl {
    // A raw pointer, so a cursor must not outlive its connection.
    Connection *conn = nullptr;
    std::unique_ptr<MYSQL_STMT, StmtCloser> stmt;
    std::unique_ptr<ResultBinds> res;
    bool atEnd = false;
};

Cursor::Cursor() : d(std::make_unique<Impl>()) {}
Cursor::~Cursor() = default;
const QVector<Column> &Cursor::columns() const { return d->res->columns; }
bool Cursor::atEnd() const { return d->atEnd; }

// Rows are appended to the caller's vector. For example, 250 rows fetched 100 at a time give 100,
// 100 and 50, and then atEnd.
int Cursor::fetch(int n, QVector<QVector<QVariant>> &rows)
{
    int got = 0;
    while (!d->atEnd && got < n) {
        const int rc = mysql_stmt_fetch(d->stmt.get());
        if (rc == MYSQL_NO_DATA) {
            d->atEnd = true;
            break;
        }
        // An error ends the cursor and closes its statement before raise throws.
        if (rc != 0 && rc != MYSQL_DATA_TRUNCATED) {
            d->atEnd = true;
            const Error e(QString::fromUtf8(mysql_stmt_error(d->stmt.get())), int(mysql_stmt_errno(d->stmt.get())));
            d->stmt.reset();
            d->conn->raise(e);
        }
        rows.append(d->res->row(d->stmt.get()));
        ++got;
    }
    if (d->atEnd && d->stmt)
        d->stmt.reset();  // the server frees the result at once
    return got;
}

std::unique_ptr<Cursor> Connection::openCursor(const QString &sql, const QVariantList &params, unsigned long setSize)
{
    ensureLive();
    const QByteArray text = sql.toUtf8();
    checkSize(text, params);
    ++m_statements;
    std::unique_ptr<Cursor> cur(new Cursor);
    Cursor::Impl &c = *cur->d;
    c.conn = this;
    c.stmt.reset(mysql_stmt_init(m_mysql));
    if (!c.stmt)
        fail();
    auto stmtFail = [&]() {
        const Error e(QString::fromUtf8(mysql_stmt_error(c.stmt.get())), int(mysql_stmt_errno(c.stmt.get())));
        c.stmt.reset();
        raise(e);
    };
    if (mysql_stmt_prepare(c.stmt.get(), text.constData(), text.size()) != 0)
        stmtFail();
    if (mysql_stmt_field_count(c.stmt.get()) == 0)
        return nullptr;  // no result set (a call, a command): read it the ordinary way
    const unsigned long pc = mysql_stmt_param_count(c.stmt.get());
    if (pc != unsigned(params.size()))
        throw Error(QStringLiteral("参数个数不符: 需要 %1, 给出 %2").arg(pc).arg(params.size()));
    ParamBinds in(params);
    if (pc && mysql_stmt_bind_param(c.stmt.get(), in.binds.data()) != 0)
        stmtFail();
    unsigned long type = CURSOR_TYPE_READ_ONLY;
    mysql_stmt_attr_set(c.stmt.get(), STMT_ATTR_CURSOR_TYPE, &type);
    // setSize is the number of rows the server sends per round trip.
    mysql_stmt_attr_set(c.stmt.get(), STMT_ATTR_PREFETCH_ROWS, &setSize);
    if (mysql_stmt_execute(c.stmt.get()) != 0)
        stmtFail();
    // The rows are not stored in the client, so max_length is unknown. Text longer than its
    // 4096-byte buffer is fetched again.
    c.res = std::make_unique<ResultBinds>(c.stmt.get(), false);
    if (mysql_stmt_bind_result(c.stmt.get(), c.res->rb.data()) != 0)
        stmtFail();
    return cur;
}

void Connection::startTransaction()
{
    // A nested start only counts, unless the transaction has already failed.
    if (m_depth > 0) {
        if (m_failed)
            throw Error(QStringLiteral("事务已回滚，请重新保存"), Error::TransactionRolledBack);
        ++m_depth;
        return;
    }
    // If START TRANSACTION throws, the depth stays 0.
    exec(QStringLiteral("START TRANSACTION"));
    m_depth = 1;
    m_failed = false;
}

void Connection::commit()
{
    // Without a counted transaction, COMMIT is sent as it stands.
    if (m_depth == 0) {
        exec(QStringLiteral("COMMIT"));
        return;
    }
    if (--m_depth > 0) {
        if (m_failed)
            throw Error(QStringLiteral("事务已回滚，请重新保存"), Error::TransactionRolledBack);
        return;  // the outermost commits
    }
    // The depth is already 0 here. Clearing the flag lets the next statements run while this one
    // reports the rollback.
    if (m_failed) {
        m_failed = false;
        throw Error(QStringLiteral("事务已回滚，请重新保存"), Error::TransactionRolledBack);
    }
    exec(QStringLiteral("COMMIT"));
}

void Connection::rollback()
{
    if (m_depth == 0)
        return;
    // Nothing is sent after a lost session, which the server has already rolled back. For example,
    // at depth 2 an inner rollback sends ROLLBACK, leaves depth 1 and sets failed. The outer
    // rollback then sends nothing and clears both.
    const bool send = !m_failed && m_mysql;
    --m_depth;
    m_failed = m_depth > 0;  // what is left of an outer transaction runs nothing more
    if (send) {
        ++m_statements;
        // Goes straight to the handle, past ensureLive's checks and reconnect.
        runText(QByteArrayLiteral("ROLLBACK"), false);
    }
}

Transaction::Transaction(Connection &c) : m_c(c) { m_c.startTransaction(); }

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            // Errors are swallowed, since a destructor must not throw.
            m_c.rollback();
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    // Set first: commit lowers the depth before it may throw, and a second rollback from the
    // destructor would lower it again.
    m_done = true;
    m_c.commit();
}

}  // namespace db
