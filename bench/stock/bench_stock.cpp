// Stock procedures on a large database: 1,000,000 document lines, 10,000 goods, 10 warehouses,
// every document type over one year. Prints medians; asserts nothing.
// Server: ZELVO_TEST_SOCKET / ZELVO_TEST_USER / ZELVO_TEST_PASSWORD, else ZELVO_DB_*.

#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

db::ConnectOptions serverOptions()
{
    db::ConnectOptions o;
    if (qEnvironmentVariableIsSet("ZELVO_TEST_SOCKET")) {
        o.socket = qEnvironmentVariable("ZELVO_TEST_SOCKET");
        o.user = qEnvironmentVariable("ZELVO_TEST_USER", QStringLiteral("zelvo_test"));
        o.password = qEnvironmentVariable("ZELVO_TEST_PASSWORD");
    } else {
        o.host = qEnvironmentVariable("ZELVO_DB_HOST");
        o.port = qEnvironmentVariableIntValue("ZELVO_DB_PORT") ? qEnvironmentVariableIntValue("ZELVO_DB_PORT") : 3306;
        o.socket = qEnvironmentVariable("ZELVO_DB_SOCKET");
        o.user = qEnvironmentVariable("ZELVO_DB_USER", QStringLiteral("pc_client"));
        o.password = qEnvironmentVariable("ZELVO_DB_PASSWORD");
    }
    return o;
}

// Loads database/schema.sql with the mariadb client; the password goes through a private option file.
void loadSchema(const db::ConnectOptions &o, const QString &database)
{
    QTemporaryFile cnf;
    if (!cnf.open())
        throw db::Error(QStringLiteral("cannot write a client option file"));
    QByteArray text = "[client]\nuser=" + o.user.toUtf8() + "\npassword=" + o.password.toUtf8() + "\n";
    if (!o.socket.isEmpty())
        text += "socket=" + o.socket.toUtf8() + "\n";
    if (!o.host.isEmpty())
        text += "host=" + o.host.toUtf8() + "\nport=" + QByteArray::number(o.port) + "\n";
    cnf.write(text);
    cnf.flush();

    QProcess p;
    p.setStandardInputFile(QStringLiteral(ZELVO_SOURCE_DIR "/database/schema.sql"));
    p.start(QStringLiteral("mariadb"), {QStringLiteral("--defaults-file=") + cnf.fileName(),
                                        QStringLiteral("--default-character-set=utf8mb4"), database});
    p.waitForFinished(600000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw db::Error(QStringLiteral("loading the schema failed: ") + QString::fromUtf8(p.readAllStandardError()));
}

double elapsedMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double medianOf(int runs, const std::function<void(int)> &f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(elapsedMs([&] { f(i); }));
    return median(times);
}

void print(const char *what, double ms)
{
    std::printf("%-58s %10.2f ms\n", what, ms);
    std::fflush(stdout);
}

// The fill: documents cycle through the fourteen types; ten lines each; dates over 2023.
void fill(db::Connection &c)
{
    const auto run = [&](const char *what, const char *sql) {
        print(what, elapsedMs([&] { c.exec(QString::fromLatin1(sql)); }));
    };
    run("fill: categories and warehouses",
        "INSERT INTO tb_goods_class (class_no, class_name, parent_id) "
        "SELECT CONCAT('000', LPAD(seq, 3, '0')), CONCAT('类', seq), 1 FROM seq_1_to_10");
    c.exec(QStringLiteral("INSERT INTO tb_store (store_no, store_name, is_stop, del) "
                          "SELECT LPAD(seq, 3, '0'), CONCAT('仓库', seq), 0, 0 FROM seq_1_to_10"));
    run("fill: 10,000 goods",
        "INSERT INTO tb_goods (goods_no, goods_name, barcode, class_id, in_price, is_stop, del) "
        "SELECT CONCAT('G', LPAD(seq, 5, '0')), CONCAT('货品', seq), CONCAT('69', LPAD(seq, 11, '0')), "
        "       2 + seq % 10, 1 + seq % 50, 0, 0 FROM seq_1_to_10000");
    run("fill: 100,000 opening stock rows",
        "INSERT INTO tb_store_begin (store_id, goods_id, quantity, price, amount) "
        "SELECT 1 + (seq - 1) % 10, 1 + (seq - 1) DIV 10, 100, 2, 200 FROM seq_1_to_100000");
    run("fill: 100,000 documents",
        "INSERT INTO tb_in_out_main (create_date, sign, in_store_id, out_store_id, customer_id, depart_id, "
        "                            bill_no, guid) "
        "SELECT '2023-01-01' + INTERVAL (seq * 37) % 365 DAY + INTERVAL seq % 86400 SECOND, t.sign, "
        "       IF(t.sign < 10 OR t.sign >= 19, 1 + CRC32(seq) % 10, NULL), "
        "       IF(t.sign BETWEEN 10 AND 19, 1 + (CRC32(seq) + 1 + seq % 9) % 10, NULL), 1 + seq % 100, 1 + seq % 5, "
        "       CONCAT('B', LPAD(seq, 12, '0')), UPPER(MD5(seq)) "
        "  FROM seq_1_to_100000 s "
        "  JOIN (SELECT 0 k, 0 sign UNION ALL SELECT 1, 1 UNION ALL SELECT 2, 2 UNION ALL SELECT 3, 3 "
        "        UNION ALL SELECT 4, 4 UNION ALL SELECT 5, 5 UNION ALL SELECT 6, 10 UNION ALL SELECT 7, 11 "
        "        UNION ALL SELECT 8, 12 UNION ALL SELECT 9, 13 UNION ALL SELECT 10, 14 UNION ALL SELECT 11, 15 "
        "        UNION ALL SELECT 12, 19 UNION ALL SELECT 13, 20) t ON t.k = s.seq % 14");
    run("fill: 1,000,000 document lines",
        "INSERT INTO tb_in_out_detail (guid, goods_id, quantity, price, amount, in_reason, out_reason) "
        "SELECT UPPER(MD5(1 + (seq - 1) DIV 10)), 1 + CRC32(seq) % 10000, "
        "       IF((1 + (seq - 1) DIV 10) % 14 = 13 AND seq % 2 = 0, -1, 1) * CAST(1 + seq % 9 AS SIGNED), 2, "
        "       IF((1 + (seq - 1) DIV 10) % 14 = 13 AND seq % 2 = 0, -1, 1) * CAST(1 + seq % 9 AS SIGNED) * 2, '入', '出' "
        "  FROM seq_1_to_1000000");
    run("fill: analyze", "ANALYZE TABLE tb_in_out_main, tb_in_out_detail, tb_store_begin, tb_goods");
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const db::ConnectOptions server = serverOptions();
    const QString name = QStringLiteral("zelvo_bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    db::Connection admin;
    try {
        admin.open(server);
        admin.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(name));
    } catch (const db::Error &e) {
        std::fprintf(stderr, "bench_stock: %s\n", qPrintable(e.text()));
        return 1;
    }
    int rc = 0;
    try {
        loadSchema(server, name);
        db::ConnectOptions o = server;
        o.database = name;
        db::Connection c;
        c.open(o);
        fill(c);
        std::printf("\n");
        QRandomGenerator rnd(7);

        const double all = medianOf(5, [&](int) { c.exec(QStringLiteral("call sp_store_goods(?,?,?)"), {0, QStringLiteral("0"), 0}); });
        print("call sp_store_goods(0,'0',0)", all);
        std::printf("%-58s %10lld\n", "  rows it leaves in temp_store_goods",
                    c.scalar(QStringLiteral("select count(*) from temp_store_goods")).toLongLong());

        const double check = medianOf(101, [&](int) {
            const int store = 1 + rnd.bounded(10), goods = 1 + rnd.bounded(10000);
            c.exec(QStringLiteral("call sp_store_goods(?,?,?)"), {store, 0, goods});
            c.query(QStringLiteral("select * from temp_store_goods where store_id=? and goods_id=?"), {store, goods});
        });
        print("stock check of one line: sp_store_goods(store,0,goods) + read", check);

        const double one = medianOf(101, [&](int) {
            c.call(QStringLiteral("sp_get_goods_store"), {1 + rnd.bounded(10), 1 + rnd.bounded(10000)}, 2);
        });
        print("sp_get_goods_store(store,goods) + read of the OUT values", one);

        const double hz = medianOf(5, [&](int) {
            c.exec(QStringLiteral("call sp_store_hz(?,?,?,?,?)"),
                   {QStringLiteral("2023-06-01"), QStringLiteral("2023-07-01"), 0, QStringLiteral("0"), 0});
        });
        print("sp_store_hz over June, every goods and warehouse", hz);

        const double mx = medianOf(21, [&](int) {
            c.exec(QStringLiteral("call sp_store_mx(?,?,?,?,?)"),
                   {QStringLiteral("2023-06-01"), QStringLiteral("2023-07-01"), 0, QStringLiteral("0"),
                    1 + rnd.bounded(10000)});
        });
        print("sp_store_mx over June, one goods, every warehouse", mx);

        const double floor = medianOf(5, [&](int) {
            c.query(QStringLiteral("SELECT h.in_store_id, d.goods_id, SUM(d.quantity), SUM(d.amount) "
                                   "FROM tb_in_out_detail d JOIN tb_in_out_main h ON h.guid = d.guid "
                                   "GROUP BY h.in_store_id, d.goods_id"));
        });
        print("floor: grouped sum of the lines joined to their headers", floor);
        std::printf("%-58s %10.2f\n", "ratio sp_store_goods(0,'0',0) / floor", all / floor);
    } catch (const db::Error &e) {
        std::fprintf(stderr, "bench_stock: %s\n", qPrintable(e.text()));
        rc = 1;
    }
    try {
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    } catch (const db::Error &) {
    }
    return rc;
}
