/*
 * Implements the benchmarks' shared helpers: timing by QElapsedTimer with medians, report lines
 * flushed at once, a server found through the environment or started by scripts/dbserver, a
 * database made from schema.sql through the mariadb client, and the large fill. A Server must
 * outlive every Database made from it, since Database keeps a reference to it and uses its options
 * and option file to create, load and drop. fill drops all triggers, inserts the rows by INSERT
 * ... SELECT over MariaDB's seq_1_to_N sequence tables, puts the triggers back, rebuilds the stock
 * and then calls settle. rawRead works on the connection's MYSQL handle directly to give the floor
 * of a read.
 */
#include "BenchCommon.h"

#include "core/InstallSettings.h"

#include <mysql.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTemporaryFile>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

// ---- timing

double elapsedMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    // Nanoseconds over 1e6 keep the fraction of a millisecond: 1,234,567 ns gives 1.234567 ms.
    return t.nsecsElapsed() / 1e6;
}

// Takes v by value so that the sort leaves the caller's vector alone. With an even count the two
// middle values are averaged: {4, 1, 3, 2} sorts to 1, 2, 3, 4 and gives (2 + 3) / 2 = 2.5. Empty
// gives 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// f gets the run index 0 to runs - 1; with runs of zero or less nothing runs and the result is 0.
double medianOf(int runs, const std::function<void(int)> &f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(elapsedMs([&] { f(i); }));
    return median(times);
}

std::pair<double, double> alternatingTimed(int runs, const std::function<double(int)> &first,
                                           const std::function<double(int)> &second)
{
    std::vector<double> a, b;
    // In each round first(i) runs before second(i), so the i-th times of both lists share the
    // machine's state of that moment.
    for (int i = 0; i < runs; ++i) {
        a.push_back(first(i));
        b.push_back(second(i));
    }
    return {median(a), median(b)};
}

std::pair<double, double> alternatingMedians(int runs, const std::function<void(int)> &first,
                                             const std::function<void(int)> &second)
{
    // Each path is wrapped in elapsedMs, so the whole call is timed, unlike alternatingTimed where
    // the path reports its own time.
    return alternatingTimed(
        runs, [&](int i) { return elapsedMs([&] { first(i); }); },
        [&](int i) { return elapsedMs([&] { second(i); }); });
}

void print(const char *what, double ms)
{
    std::printf("%-64s %11.3f ms\n", what, ms);
    std::fflush(stdout);
}

void printCount(const char *what, long long n)
{
    std::printf("%-64s %11lld\n", what, n);
    std::fflush(stdout);
}

void printAgainst(const char *what, double ms, double floorMs, const char *target)
{
    // The ratio is 0 when the floor is not positive, so no division by zero: 250 ms against a
    // floor of 100 ms prints x2.50.
    std::printf("%-64s %11.3f ms   floor %9.3f ms   x%6.2f   target %s\n", what, ms, floorMs,
                floorMs > 0 ? ms / floorMs : 0.0, target);
    std::fflush(stdout);
}

void heading(const char *text)
{
    std::printf("\n== %s\n", text);
    std::fflush(stdout);
}

// ---- server and database

namespace {

// A path fixed at build time; the scripts and database/schema.sql are found under it.
QString sourceDir() { return QStringLiteral(ZELVO_SOURCE_DIR); }

// Runs bash with args, its output going to this process's own console. Waits at most ten minutes;
// returns -1 on a timeout or a crash, else the script's exit code. On a timeout the QProcess is
// destroyed on return, which kills the script.
int runScript(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("bash"), args);
    if (!p.waitForFinished(600000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// socket, user and password of a [client] option file
void readOptionFile(const QString &path, db::ConnectOptions &o)
{
    // Throws when the file cannot be read. Each line is split at its first '=' and both sides
    // trimmed, so "socket = /tmp/s.sock" gives "/tmp/s.sock"; lines without '=', such as
    // "[client]", and other keys are skipped, and a later duplicate key wins.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("cannot read ") + path);
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QString value = QString::fromUtf8(line.mid(eq + 1).trimmed());
        if (key == "socket")
            o.socket = value;
        else if (key == "user")
            o.user = value;
        else if (key == "password")
            o.password = value;
    }
}

}  // namespace

Server::Server()
{
    // With ZELVO_TEST_SOCKET the account comes from the environment, the user defaulting to
    // zelvo_test. Without ZELVO_TEST_CNF an option file holding that account is written for the
    // mariadb client, and m_ownCnf makes the destructor remove it.
    if (qEnvironmentVariableIsSet("ZELVO_TEST_SOCKET")) {
        m_options.socket = qEnvironmentVariable("ZELVO_TEST_SOCKET");
        m_options.user = qEnvironmentVariable("ZELVO_TEST_USER", QStringLiteral("zelvo_test"));
        m_options.password = qEnvironmentVariable("ZELVO_TEST_PASSWORD");
        m_cnf = qEnvironmentVariable("ZELVO_TEST_CNF");
        if (m_cnf.isEmpty()) {
            QTemporaryFile f(QDir::tempPath() + QStringLiteral("/zelvo-bench-XXXXXX.cnf"));
            // The QTemporaryFile object ends with this block, but the file must last until the
            // destructor, for loadFile.
            f.setAutoRemove(false);
            if (!f.open())
                throw db::Error(QStringLiteral("cannot write a client option file"));
            f.write("[client]\nsocket=" + m_options.socket.toUtf8() + "\nuser=" + m_options.user.toUtf8()
                    + "\npassword=" + m_options.password.toUtf8() + "\n");
            m_cnf = f.fileName();
            m_ownCnf = true;
        }
        m_describe = QStringLiteral("the server of ZELVO_TEST_SOCKET");
        return;
    }
    m_dir = qEnvironmentVariable("ZELVO_BENCH_DIR", QStringLiteral(ZELVO_BINARY_DIR "/bench/db"));
    const QString port = qEnvironmentVariable("ZELVO_BENCH_PORT", QStringLiteral("3408"));
    m_cnf = m_dir + QStringLiteral("/client.cnf");
    // The server counts as running only when client.cnf exists and mariadb-admin ping exits with
    // 0; otherwise it is started, and m_started makes the destructor stop only a server this
    // process started.
    const bool running = QFile::exists(m_cnf)
                         && QProcess::execute(QStringLiteral("mariadb-admin"),
                                              {QStringLiteral("--defaults-file=") + m_cnf, QStringLiteral("--silent"),
                                               QStringLiteral("ping")})
                                == 0;
    if (!running) {
        if (runScript({sourceDir() + QStringLiteral("/scripts/dbserver"), QStringLiteral("start"), m_dir, port}) != 0)
            throw db::Error(
                QStringLiteral("the bench server did not start (scripts/dbserver start %1 %2)").arg(m_dir, port));
        m_started = true;
    }
    // The account is read only once the server is known to run, since a fresh start is what writes
    // the file to m_cnf here.
    readOptionFile(m_cnf, m_options);
    m_describe = QStringLiteral("%1 (scripts/dbserver, the settings of scripts/run, port %2)").arg(m_dir, port);
}

Server::~Server()
{
    if (m_started)
        runScript({sourceDir() + QStringLiteral("/scripts/dbserver"), QStringLiteral("stop"), m_dir});
    if (m_ownCnf)
        QFile::remove(m_cnf);
}

Database::Database(const Server &server) : m_server(server)
{
    if (qEnvironmentVariableIsSet("ZELVO_BENCH_DATABASE")) {
        m_name = qEnvironmentVariable("ZELVO_BENCH_DATABASE");
        m_reused = true;
        return;
    }
    // Id128 gives the UUID as 32 hex digits without braces or dashes; the first 12 make a new name
    // for each run, so runs against the same server do not meet.
    m_name = QStringLiteral("zelvo_bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    db::Connection c;
    c.open(server.options());
    c.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(m_name));
    // The schema goes in through the mariadb client with the server's option file, not through c.
    loadFile(sourceDir() + QStringLiteral("/database/schema.sql"));
}

Database::~Database()
{
    // A reused database is also kept, and the message names ZELVO_BENCH_KEEP in both cases.
    if (m_reused || qEnvironmentVariableIsSet("ZELVO_BENCH_KEEP")) {
        std::printf("database %s kept (ZELVO_BENCH_KEEP)\n", qPrintable(m_name));
        return;
    }
    // Failures of the drop are swallowed, since an exception leaving a destructor would end the
    // program.
    try {
        db::Connection c;
        c.open(m_server.options());
        c.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name));
    } catch (...) {
    }
}

db::ConnectOptions Database::options() const
{
    db::ConnectOptions o = m_server.options();
    o.database = m_name;
    return o;
}

std::unique_ptr<db::Connection> Database::connect() const
{
    auto c = std::make_unique<db::Connection>();
    c->open(options());
    return c;
}

void Database::exportToEnvironment() const { InstallSettings::exportToEnvironment(options()); }

// The file is fed as standard input to the mariadb client with the server's account and this
// database. After at most ten minutes of waiting, a crash or a nonzero exit code throws with the
// client's standard error.
void Database::loadFile(const QString &path) const
{
    QProcess p;
    p.setStandardInputFile(path);
    p.start(QStringLiteral("mariadb"), {QStringLiteral("--defaults-file=") + m_server.optionFile(),
                                        QStringLiteral("--default-character-set=utf8mb4"), m_name});
    p.waitForFinished(600000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw db::Error(QStringLiteral("loading %1 failed: %2").arg(path, QString::fromUtf8(p.readAllStandardError())));
}

// ---- the fill

std::vector<Trigger> dropTriggers(db::Connection &c)
{
    // The names come in the order of table, timing, event and action order, so restoring them in
    // that order gives triggers of the same table, timing and event their old order. All
    // statements are read before any trigger is dropped.
    std::vector<Trigger> out;
    const db::Result names = c.query(
        QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() "
                       "ORDER BY EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, ACTION_ORDER"));
    for (int r = 0; r < names.rowCount(); ++r) {
        const QString name = names.value(r, 0).toString();
        const db::Result s = c.query(QStringLiteral("SHOW CREATE TRIGGER `%1`").arg(name));
        out.push_back({name, s.value(0, QStringLiteral("SQL Original Statement")).toString()});
    }
    for (const Trigger &t : out)
        c.exec(QStringLiteral("DROP TRIGGER `%1`").arg(t.name));
    return out;
}

void restoreTriggers(db::Connection &c, const std::vector<Trigger> &triggers)
{
    // The statements run in the saved order, against the connection's current database, which must
    // be the one they were taken from.
    for (const Trigger &t : triggers)
        c.exec(t.statement);
}

FillOptions FillOptions::endingThisMonth(long long lines, int years)
{
    FillOptions o;
    o.lines = lines;
    // At least one year. first is the first of next month moved back by years: with years 1, in
    // the sixth month of a year first is the first of the seventh month of the year before, so the
    // span ends with the current month.
    o.years = std::max(1, years);
    const QDate today = QDate::currentDate();
    o.first = QDate(today.year(), today.month(), 1).addMonths(1).addYears(-o.years);
    return o;
}

void fill(db::Connection &c, const FillOptions &o)
{
    const auto step = [&](const char *what, const QString &sql) { print(what, elapsedMs([&] { c.exec(sql); })); };
    // At least ten lines; documents are rounded up: 1,000,005 lines give 100,001 documents, the
    // last with five lines.
    const long long lines = std::max(10LL, o.lines);
    const long long documents = (lines + 9) / 10;
    const QDate first = o.first;
    const long long days = first.daysTo(o.after());
    // Document k falls on day (k * spread) mod days. Since 37 and 41 are prime, a spread that does
    // not divide days reaches every day: with 365 days (365 % 37 = 32) spread is 37, and document
    // 10 lands on 370 mod 365 = 5, the sixth day.
    const int spread = days % 37 ? 37 : 41;  // a step prime to the days: documents fall on every day
    // a document's date from its number k (SQL)
    const auto dateOf = [&](const QString &k) {
        // The seconds part is k mod 86400, so document 10 is at 00:00:10 of its day.
        return QStringLiteral("(DATE('%1') + INTERVAL (%2 * %3) % %4 DAY + INTERVAL %2 % 86400 SECOND)")
            .arg(first.toString(Qt::ISODate), k, QString::number(spread), QString::number(days));
    };
    const QString docDate = dateOf(QStringLiteral("s.seq"));
    const QString lineDoc = QStringLiteral("(1 + (s.seq - 1) DIV 10)");
    const QString lineDate = dateOf(lineDoc);
    // the same guid for a document and its lines: 32 hex digits, in the order of the documents
    const auto guidOf = [](const QString &k) { return QStringLiteral("LPAD(HEX(%1), 32, '0')").arg(k); };

    // The per-row stock triggers are off during the bulk inserts; the stock tables are made
    // afterwards by sp_stock_rebuild, once the triggers are back.
    std::vector<Trigger> triggers = dropTriggers(c);
    step("fill: categories and warehouses",
         QStringLiteral("INSERT INTO tb_goods_class (class_no, class_name, parent_id) "
                        "SELECT CONCAT('000', LPAD(seq, 3, '0')), CONCAT('类', seq), 1 FROM seq_1_to_10"));
    c.exec(
        QStringLiteral("INSERT INTO tb_store (store_no, store_name, is_stop, del) "
                       "SELECT LPAD(seq, 3, '0'), CONCAT('仓库', seq), 0, 0 FROM seq_1_to_10"));
    // class_id runs from 2 to 11 and in_price from 1 to 50, both cycling with seq.
    step("fill: 10,000 goods",
         QStringLiteral("INSERT INTO tb_goods (goods_no, goods_name, barcode, class_id, in_price, is_stop, del) "
                        "SELECT CONCAT('G', LPAD(seq, 5, '0')), CONCAT('货品', seq), CONCAT('69', LPAD(seq, 11, '0')), "
                        "       2 + seq % 10, 1 + seq % 50, 0, 0 FROM seq_1_to_10000"));
    // Row seq goes to store 1 + (seq - 1) % 10 and goods 1 + (seq - 1) DIV 10: rows 1 to 10 put
    // goods 1 into stores 1 to 10. This counts on the stores and goods having ids 1 to 10 and 1 to
    // 10,000.
    step("fill: 100,000 opening stock rows",
         QStringLiteral("INSERT INTO tb_store_begin (store_id, goods_id, quantity, price, amount) "
                        "SELECT 1 + (seq - 1) % 10, 1 + (seq - 1) DIV 10, 100, 2, 200 FROM seq_1_to_100000"));
    // the fourteen types in turn; stock-in types into in_store_id, stock-out types from out_store_id,
    // transfers from one warehouse to another, stock counts with half of their lines negative
    step("fill: documents",
         QStringLiteral(
             "INSERT INTO tb_in_out_main (create_date, sign, in_store_id, out_store_id, customer_id, depart_id, "
             "                            bill_no, guid) "
             "SELECT %1, t.sign, "
             "       IF(t.sign < 10 OR t.sign >= 19, 1 + CRC32(s.seq) % 10, NULL), "
             "       IF(t.sign BETWEEN 10 AND 19, 1 + (CRC32(s.seq) + 1 + s.seq % 9) % 10, NULL), 1 + s.seq % 100, "
             "       1 + s.seq % 5, CONCAT('B', LPAD(s.seq, 12, '0')), %2 "
             "  FROM seq_1_to_%3 s "
             "  JOIN (SELECT 0 k, 0 sign UNION ALL SELECT 1, 1 UNION ALL SELECT 2, 2 UNION ALL SELECT 3, 3 "
             "        UNION ALL SELECT 4, 4 UNION ALL SELECT 5, 5 UNION ALL SELECT 6, 10 UNION ALL SELECT 7, 11 "
             "        UNION ALL SELECT 8, 12 UNION ALL SELECT 9, 13 UNION ALL SELECT 10, 14 UNION ALL SELECT 11, 15 "
             "        UNION ALL SELECT 12, 19 UNION ALL SELECT 13, 20) t ON t.k = s.seq % 14")
             .arg(docDate, guidOf(QStringLiteral("s.seq")))
             .arg(documents));
    // A line whose document number mod 14 is 13, the stock count type (sign 20), is negative when
    // seq is even; quantities run from 1 to 9 at price 2, so amount is quantity times 2. The guid
    // is HEX of the document number padded to 32 digits: document 255 gives 30 zeros then FF.
    step("fill: document lines",
         QStringLiteral(
             "INSERT INTO tb_in_out_detail (create_date, guid, goods_id, quantity, price, amount, in_reason, "
             "out_reason) "
             "SELECT %1, %2, 1 + CRC32(s.seq) % 10000, "
             "       IF(%3 % 14 = 13 AND s.seq % 2 = 0, -1, 1) * CAST(1 + s.seq % 9 AS SIGNED), 2, "
             "       IF(%3 % 14 = 13 AND s.seq % 2 = 0, -1, 1) * CAST(1 + s.seq % 9 AS SIGNED) * 2, '入', '出' "
             "  FROM seq_1_to_%4 s")
             .arg(lineDate, guidOf(lineDoc), lineDoc)
             .arg(lines));
    // The triggers are back before the rebuild, as the header states.
    print("fill: the triggers put back", elapsedMs([&] { restoreTriggers(c, triggers); }));
    step("fill: call sp_stock_rebuild()", QStringLiteral("call sp_stock_rebuild()"));
    // Fresh statistics after the bulk load, so the timed queries that follow get plans fit for the
    // full tables.
    step("fill: analyze",
         QStringLiteral("ANALYZE TABLE tb_in_out_main, tb_in_out_detail, tb_store_begin, tb_goods, tb_stock_balance, "
                        "tb_stock_day, tb_stock_month"));
    settle(c);
}

void settle(db::Connection &c)
{
    // The server's count of buffer pool pages changed but not yet written.
    const auto dirty = [&] {
        return c.scalar(QStringLiteral("select variable_value from information_schema.global_status "
                                       "where variable_name = 'INNODB_BUFFER_POOL_PAGES_DIRTY'"))
            .toLongLong();
    };
    try {
        const QVariant pct = c.scalar(QStringLiteral("select @@global.innodb_max_dirty_pages_pct"));
        // A limit of 0 makes InnoDB write out changed pages; the loop polls every 200 ms until at
        // most 1000 remain or five minutes pass, then the old limit goes back.
        c.exec(QStringLiteral("set global innodb_max_dirty_pages_pct = 0"));
        QElapsedTimer t;
        t.start();
        while (dirty() > 1000 && t.elapsed() < 300000)
            QThread::msleep(200);
        c.exec(QStringLiteral("set global innodb_max_dirty_pages_pct = ?"), {pct});
        print("settle: the server's changed pages written", double(t.elapsed()));
    } catch (const db::Error &) {
        // an account without the right to set it: measured as it is
    }
}

// ---- raw client reads

long long rawRead(db::Connection &c, const QByteArray &sql)
{
    // Works below db::Connection on its handle, so only the client library's own reading is timed.
    MYSQL *m = c.handle();
    if (mysql_real_query(m, sql.constData(), sql.size()) != 0)
        throw db::Error(QString::fromUtf8(mysql_error(m)), int(mysql_errno(m)));
    // mysql_store_result gives no result for a statement without rows, so sql must be a query
    // returning a result set.
    MYSQL_RES *res = mysql_store_result(m);
    if (!res)
        throw db::Error(QString::fromUtf8(mysql_error(m)), int(mysql_errno(m)));
    const unsigned fields = mysql_num_fields(res);
    long long rows = 0;
    unsigned long bytes = 0;
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long *lengths = mysql_fetch_lengths(res);
        for (unsigned f = 0; f < fields; ++f)
            bytes += lengths[f] + (row[f] ? static_cast<unsigned char>(row[f][0]) : 0);
        ++rows;
    }
    mysql_free_result(res);
    if (bytes == 1)  // keeps the pass over the cells
        std::fputc(' ', stderr);
    return rows;
}

long long parseCount(const char *text)
{
    if (!text)
        return 0;
    // Trimmed, upper-cased and stripped of commas and underscores, so "1_000_000" and "1,000,000"
    // both read as 1000000.
    QByteArray t = QByteArray(text).trimmed().toUpper().replace(",", "").replace("_", "");
    long long factor = 1;
    if (t.endsWith('M')) {
        factor = 1000000;
        t.chop(1);
    } else if (t.endsWith('K')) {
        factor = 1000;
        t.chop(1);
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A non-number or a value of zero or less gives 0; "1.5m" gives 1.5 * 1,000,000 = 1,500,000,
    // with the fraction kept before the cast.
    return ok && v > 0 ? static_cast<long long>(v * factor) : 0;
}

bool linesAndYears(int argc, char **argv, const char *name, int defaultYears, long long &lines, int &years)
{
    // atoi gives 0 for a years argument that is no number, which falls to the usage line.
    lines = argc > 1 ? parseCount(argv[1]) : 1000000;
    years = argc > 2 ? std::atoi(argv[2]) : defaultYears;
    if (lines > 0 && years > 0)
        return true;
    std::fprintf(stderr, "usage: %s [LINES [YEARS]]   e.g. %s 1000000, %s 10M %d\n", name, name, name, defaultYears);
    return false;
}

}  // namespace bench
