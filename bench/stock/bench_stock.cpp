// Stock on hand on a large database, each figure next to a floor measured in the same run.
//   bench_stock [LINES [YEARS]]    e.g. bench_stock 1000000, bench_stock 10M 5
// LINES document lines (default 1,000,000; ten per document) over YEARS years (default 5) ending
// with this month, 10,000 goods, 10 warehouses. The server: see bench::Server (scripts/dbserver
// with the settings of scripts/run, or ZELVO_TEST_SOCKET). Prints medians; asserts nothing.

#include "BenchCommon.h"
#ifdef ZELVO_BENCH_BILL
#include "BillSave.h"
#include "StockWindow.h"
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#else
#include <QCoreApplication>
#endif

#include "platform/os/HeapReuse.h"

#include <QRandomGenerator>

#include <cstdio>

using namespace bench;

namespace {

// The first day and the exclusive end as ISO strings: the two leading parameters of sp_store_hz
// and sp_store_mx, to which the callers append the rest with <<.
QVariantList period(const QDate &first, const QDate &after)
{
    return {first.toString(Qt::ISODate), after.toString(Qt::ISODate)};
}

// June of the first and of the last year of the fill
QDate firstJune(const FillOptions &o)
{
    // Example: a fill that starts on 2019-07-01 gives 2020-06-01, because June 2019 comes before
    // the fill; a fill that starts on 2019-03-01 gives 2019-06-01.
    QDate june(o.first.year(), 6, 1);
    return june < o.first ? june.addYears(1) : june;
}

QDate lastJune(const FillOptions &o)
{
    // June is taken only if it has ended by after(). An after() of 2024-07-01 gives 2024-06-01,
    // while an after() of 2024-06-01 gives 2023-06-01.
    QDate june(o.after().year(), 6, 1);
    return june.addMonths(1) > o.after() ? june.addYears(-1) : june;
}

void run(Database &d, const FillOptions &o)
{
    auto conn = d.connect();
    db::Connection &c = *conn;
    // A reused database keeps its earlier fill.
    if (!d.reused())
        fill(c, o);
    printCount("rows of tb_stock_balance",
               c.scalar(QStringLiteral("select count(*) from tb_stock_balance")).toLongLong());
    printCount("rows of tb_stock_day", c.scalar(QStringLiteral("select count(*) from tb_stock_day")).toLongLong());
    printCount("rows of tb_stock_month", c.scalar(QStringLiteral("select count(*) from tb_stock_month")).toLongLong());
    // The fixed seed makes each run of the program draw the same keys. The one generator serves
    // all the loops below, so each loop continues the sequence where the previous one stopped.
    QRandomGenerator rnd(7);

    heading("stock on hand of every goods in every warehouse");
    // The procedure alone, median of 7. Its last run leaves the rows that are counted next.
    const double allCall = medianOf(7, [&](int) {
        c.exec(QStringLiteral("call sp_store_goods(?,?,?)"), {0, QStringLiteral("0"), 0});
    });
    printCount("  rows it leaves in temp_store_goods",
               c.scalar(QStringLiteral("select count(*) from temp_store_goods")).toLongLong());
    // The floor and the measured step alternate for 9 rounds, so a change in caching during the
    // runs affects both figures alike.
    const auto [floorRead, all] = alternatingMedians(
        9, [&](int) { rawRead(c, "SELECT id, goods_id, store_id, quantity, amount FROM tb_store_begin"); },
        [&](int) {
            c.exec(QStringLiteral("call sp_store_goods(?,?,?)"), {0, QStringLiteral("0"), 0});
            rawRead(c, "select * from temp_store_goods");
        });
    print("floor: raw read of a 100,000-row table (tb_store_begin), by turns with the next", floorRead);
    print("call sp_store_goods(0,'0',0) alone", allCall);
    printAgainst("sp_store_goods(0,'0',0) + raw read of its rows", all, floorRead, "<= x2");
    const QString windowSql = QStringLiteral(
        "select a.*, b.goods_no, b.goods_name, b.model, b.specs, b.unit, c.class_no, c.class_name "
        "from temp_store_goods a left join tb_goods b on b.id=a.goods_id "
        "left join tb_goods_class c on c.id=b.class_id where a.quantity <> 0");
    auto windowRun = [&](int) {
        c.exec(QStringLiteral("call sp_store_goods(?,?,?)"), {0, QStringLiteral("0"), 0});
        c.query(windowSql);
    };
    // the first read of the process takes its memory from the system; later ones reuse it
    const double firstClient = medianOf(1, windowRun);
    const double windowFloor = medianOf(7, [&](int) {
        c.exec(QStringLiteral("call sp_store_goods(?,?,?)"), {0, QStringLiteral("0"), 0});
        rawRead(c, windowSql.toUtf8());
    });
    print("floor: call + raw read of the stock window's query (goods and categories joined)", windowFloor);
    printAgainst("  the stock window's run: call + its query through the client layer", medianOf(7, windowRun),
                 windowFloor, "<= x2");
    printAgainst("  the same, the first read of this process", firstClient, windowFloor, "-");

    heading("stock check of one document line");
    // bounded(n) gives 0..n-1, so the keys range over warehouses 1..10 and goods 1..10,000; each
    // figure is the median of 1,001 random lookups.
    const double floorKey = medianOf(1001, [&](int) {
        const QByteArray sql =
            "SELECT begin_quantity + in_quantity - out_quantity FROM tb_stock_balance WHERE store_id = "
            + QByteArray::number(1 + rnd.bounded(10)) + " AND goods_id = " + QByteArray::number(1 + rnd.bounded(10000));
        rawRead(c, sql);
    });
    print("floor: one primary-key read, raw", floorKey);
    const double check = medianOf(1001, [&](int) {
        const int store = 1 + rnd.bounded(10), goods = 1 + rnd.bounded(10000);
        // Passing a warehouse and a goods narrows the procedure to one pair. The ids are written
        // into the SQL text rather than passed as parameters.
        c.exec(QStringLiteral("call sp_store_goods(%1,0,%2)").arg(store).arg(goods));
        c.query(
            QStringLiteral("select * from  temp_store_goods where store_id=%1 and goods_id=%2").arg(store).arg(goods));
    });
    printAgainst("sp_store_goods(store,0,goods) + read of its row (the save's check)", check, floorKey, "< 1 ms");
    const double one = medianOf(1001, [&](int) {
        c.call(QStringLiteral("sp_get_goods_store"), {1 + rnd.bounded(10), 1 + rnd.bounded(10000)}, 2);
    });
    printAgainst("sp_get_goods_store(store,goods) + its OUT values (a line's price)", one, floorKey, "< 1 ms");

    heading("receipts and issues of a month, every goods and warehouse");
    const QDate j1 = firstJune(o), j2 = lastJune(o);
    // Each run reads the month rows of June and of July, the two month keys that the floor is
    // compared on.
    const auto floorMonth = [&](const QDate &june) {
        return medianOf(5, [&](int) {
            for (const QDate &m : {june, june.addMonths(1)})
                rawRead(c,
                        "SELECT goods_id, in_quantity, in_amount, out_quantity, out_amount FROM tb_stock_month WHERE "
                        "month = '"
                            + m.toString(Qt::ISODate).toLatin1() + "'");
        });
    };
    const auto hz = [&](const QDate &june) {
        return medianOf(5, [&](int) {
            // The period is followed by 0, "0" and 0, the same trailing arguments that the
            // every-goods call to sp_store_goods uses.
            c.exec(QStringLiteral("call sp_store_hz(?,?,?,?,?)"), period(june, june.addMonths(1))
                                                                      << 0 << QStringLiteral("0") << 0);
            rawRead(c, "select * from temp_store_hz2");
        });
    };
    for (const QDate &june : {j1, j2}) {
        const double f = floorMonth(june);
        const QByteArray what = "sp_store_hz over " + june.toString(QStringLiteral("yyyy-MM")).toLatin1()
                                + " + raw read of its rows";
        printAgainst(what.constData(), hz(june), f, "< 500 ms");
    }
    {
        // A period inside the month, e.g. 2024-06-10 .. 2024-06-25 for a j2 of 2024-06-01,
        // compared with the same June and July floor.
        const QDate mid = j2.addDays(9), end = j2.addDays(24);
        const double ms = medianOf(5, [&](int) {
            c.exec(QStringLiteral("call sp_store_hz(?,?,?,?,?)"), period(mid, end) << 0 << QStringLiteral("0") << 0);
            rawRead(c, "select * from temp_store_hz2");
        });
        const QByteArray what = "sp_store_hz over " + mid.toString(Qt::ISODate).toLatin1() + " .. "
                                + end.toString(Qt::ISODate).toLatin1();
        printAgainst(what.constData(), ms, floorMonth(j2), "< 500 ms");
    }
    std::printf("  floor: raw read of the month rows at the period's first day and the day after it\n");

    heading("movements of one goods in a month, every warehouse");
    for (const QDate &june : {j1, j2}) {
        // Each of the 51 runs picks a random goods and joins its lines of the month to their
        // headers by guid.
        const double f = medianOf(51, [&](int) {
            rawRead(c,
                    "SELECT d.id, d.quantity, d.amount, h.bill_no FROM tb_in_out_detail d JOIN tb_in_out_main h ON "
                    "h.guid = d.guid "
                    "WHERE d.goods_id = "
                        + QByteArray::number(1 + rnd.bounded(10000)) + " AND d.create_date >= '"
                        + june.toString(Qt::ISODate).toLatin1() + "' AND d.create_date < '"
                        + june.addMonths(1).toString(Qt::ISODate).toLatin1() + "'");
        });
        const double ms = medianOf(51, [&](int) {
            c.exec(QStringLiteral("call sp_store_mx(?,?,?,?,?)"),
                   period(june, june.addMonths(1)) << 0 << QStringLiteral("0") << 1 + rnd.bounded(10000));
            rawRead(c, "select * from tb_store_mx");
        });
        const QByteArray what = "sp_store_mx over " + june.toString(QStringLiteral("yyyy-MM")).toLatin1()
                                + ", one goods + raw read";
        printAgainst(what.constData(), ms, f, "< 10 ms");
    }
    std::printf("  floor: raw read of that goods' lines of the month with their headers\n");

#ifdef ZELVO_BENCH_BILL
    d.exportToEnvironment();
    stockWindowFigures(c);
    heading("a 100-line sales issue saved through its window");
    BillSave bill;
    const BillSave::Figures f = bill.saveIssues(7, 1);
    // Raw run i uses the offset f.next + i × kLines. The checks use runs 7..13 and the inserts
    // runs 14..20, so no two of the three sets share an offset.
    const double raw = medianOf(7, [&](int i) { BillSave::rawSave(c, f.next + i * BillSave::kLines); });
    print("entry of the 100 lines by barcode", f.entry);
    printAgainst("save with the stock check of each line", f.save, raw, "< 100 ms");
    std::printf("  floor: the same stock checks and inserts sent straight\n");
    print("  of it: the 100 stock checks sent straight",
          medianOf(7, [&](int i) { BillSave::rawChecks(c, f.next + (7 + i) * BillSave::kLines); }));
    print("  of it: header and 100 lines in one transaction, sent straight",
          medianOf(7, [&](int i) { BillSave::rawInserts(c, f.next + (14 + i) * BillSave::kLines); }));
#endif
}

}  // namespace

int main(int argc, char **argv)
{
    os::keepFreedMemory();  // as the client does
#ifdef ZELVO_BENCH_BILL
    // The offscreen platform lets the widgets of the window run without a display; it must be set
    // before the QApplication is created.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // The working directory becomes a temporary directory that is removed when main returns.
    QDir::setCurrent(dir.path());
#else
    QCoreApplication app(argc, argv);
#endif
    long long lines = 0;
    int years = 0;
    if (!linesAndYears(argc, argv, "bench_stock", 5, lines, years))
        return 2;
    try {
        Server server;
        const FillOptions o = FillOptions::endingThisMonth(lines, years);
        std::printf("bench_stock: %lld lines over %d years from %s, server %s\n", lines, years,
                    qPrintable(o.first.toString(Qt::ISODate)), qPrintable(server.describe()));
        db::Connection probe;
        probe.open(server.options());
        // Shifting right by 20 turns bytes into MB, e.g. 134,217,728 becomes 128.
        std::printf("buffer pool %lld MB, innodb_flush_log_at_trx_commit %s\n\n",
                    probe.scalar(QStringLiteral("select @@innodb_buffer_pool_size")).toLongLong() >> 20,
                    qPrintable(probe.scalar(QStringLiteral("select @@innodb_flush_log_at_trx_commit")).toString()));
        Database d(server);
        run(d, o);
    } catch (const db::Error &e) {
        std::fprintf(stderr, "bench_stock: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
