// The movement summaries and details and the document search on a large database, each statement
// next to the raw client reading the same statement and a bare read of the period's lines.
//   bench_queries [LINES [YEARS]]    e.g. bench_queries 1000000 1
// LINES document lines (default 1,000,000; ten per document) over YEARS years (default 1) ending
// with this month. Prints medians; asserts nothing.

#include "BenchCommon.h"

#include "reports/MovementMembers.h"

#include "platform/os/HeapReuse.h"

#include <QCoreApplication>

#include <cstdio>

using namespace bench;
using namespace movement;

namespace {

// The statement's text with its parameters written in, for the raw client (dates, ids and codes
// that the bench itself makes).
QByteArray inlined(const Statement &s)
{
    // Replaces each '?' in turn with the next parameter, putting single quotes around strings and
    // no escaping. Searching resumes after the inserted text, so a '?' inside a value is never
    // taken as a placeholder. Example: "a>=? and b=?" with {"2024-05-01", 7} becomes
    // "a>='2024-05-01' and b=7".
    QString sql = s.sql;
    int at = 0;
    for (const QVariant &p : s.params) {
        at = sql.indexOf(QLatin1Char('?'), at);
        const QString v = p.typeId() == QMetaType::QString ? QLatin1Char('\'') + p.toString() + QLatin1Char('\'')
                                                           : p.toString();
        sql.replace(at, 1, v);
        at += v.size();
    }
    return sql.toUtf8();
}

// Renders the date as yyyy-MM-dd in Latin-1, for writing dates straight into SQL text.
QByteArray day(const QDate &d) { return d.toString(Qt::ISODate).toLatin1(); }

// Bare read of the period's lines of a pair of types from the view.
QByteArray linesOf(int x, const QDate &first, const QDate &after)
{
    // Reads type x and type x + 10 over the half-open range [first, after). For example, x = 0
    // reads signs 0 and 10, and x = 2 reads signs 2 and 12.
    return "SELECT id, goods_id, customer_name, depart_name, quantity, amount, sign FROM v_in_out_detail "
           "WHERE (sign = "
           + QByteArray::number(x) + " OR sign = " + QByteArray::number(x + 10) + ") AND create_date >= '" + day(first)
           + "' AND create_date < '" + day(after) + "'";
}

// Each of the three timings is the median of 5 runs: the statement through db::Connection, its
// inlined text through the raw client, and the bare read. rows and lines keep the counts of the
// last run.
void measure(db::Connection &c, const char *what, const Statement &s, const QByteArray &bare)
{
    long long rows = 0;
    const double client = medianOf(5, [&](int) { rows = c.query(s.sql, s.params).rowCount(); });
    const double raw = medianOf(5, [&](int) { rawRead(c, inlined(s)); });
    long long lines = 0;
    const double floor = medianOf(5, [&](int) { lines = rawRead(c, bare); });
    std::printf("%s: %lld rows from %lld lines\n", what, rows, lines);
    printAgainst("  the statement through the client layer", client, raw, "<= x1.5");
    printAgainst("  the statement, raw client", raw, floor, "-");
    print("  floor: bare raw read of the period's lines", floor);
}

void run(Database &d, const FillOptions &o)
{
    auto conn = d.connect();
    db::Connection &c = *conn;
    // A reused database already holds the fill, the partners and the departments, so only a fresh
    // one is filled here.
    if (!d.reused()) {
        fill(c, o);
        // the fill's documents name partners 1..100 and departments 1..5
        c.exec(
            QStringLiteral("INSERT INTO tb_customer (id, customer_name, class_id, is_stop, del) "
                           "SELECT seq, CONCAT('往来单位', seq), 1, 0, 0 FROM seq_1_to_100"));
        c.exec(
            QStringLiteral("INSERT INTO tb_depart (id, depart_name, is_stop, del) "
                           "SELECT seq, CONCAT('部门', seq), 0, 0 FROM seq_1_to_5"));
        // Refreshes the statistics of the two tables just filled, before any statement joins them.
        c.exec(QStringLiteral("ANALYZE TABLE tb_customer, tb_depart"));
    }
    // Two months before o.after(). For example, an after() of 2024-07-01 gives 2024-05-01, and the
    // first period below then runs from 2024-05-01 to 2024-05-31.
    const QDate month = o.after().addMonths(-2);
    const struct {
        const char *name;
        QDate first, last;
    } periods[] = {{"a month", month, month.addMonths(1).addDays(-1)},
                   {"the whole fill", o.first, o.after().addDays(-1)}};
    for (const auto &p : periods) {
        heading(
            qPrintable(QStringLiteral("over %1 (%2 .. %3)")
                           .arg(QLatin1String(p.name), p.first.toString(Qt::ISODate), p.last.toString(Qt::ISODate))));
        Filter f;
        f.first = p.first;
        f.last = p.last;
        // The bare read of the purchase types serves as the floor for every purchase statement
        // below; the department summary uses types 2 and 12 instead. last + 1 day makes the upper
        // bound exclusive.
        const QByteArray bare0 = linesOf(0, p.first, p.last.addDays(1));
        measure(c, "供应商采购汇总表 (per partner)", summaryStatement(GYSHZ, f), bare0);
        measure(c, "部门生产汇总表 (per department)", summaryStatement(DepartHZ, f),
                linesOf(2, p.first, p.last.addDays(1)));
        measure(c, "货品采购汇总表 (per goods)", summaryStatement(CGHPHZ, f), bare0);
        measure(c, "供应商采购明细表 (lines)", detailStatement(GYSMX, f), bare0);
        Filter one = f;
        one.byKey = true;
        // The one goods is taken from the lowest-id purchase line dated on or after the period's
        // first day.
        one.keyId = c.scalar(QStringLiteral("select goods_id from v_in_out_detail where sign=0 and create_date>=? "
                                            "order by id limit 1"),
                             {p.first.toString(Qt::ISODate)})
                        .toInt();
        measure(c, "货品采购明细表 of one goods", detailStatement(CGHPMX, one), bare0);

        // Every document header of the period, joined to the names of its employee, department,
        // partner and warehouses. Its floor below reads the headers' own columns without those
        // joins.
        const Statement search{
            QStringLiteral(
                "select a.id, a.guid, a.create_date, a.bill_no, a.sign, b.emp_name as crater_name, c.depart_name, "
                "d.customer_name, e.store_name as in_store, f.store_name as out_store from tb_in_out_main a "
                "left join tb_employee b on b.id=a.crater_id left join tb_depart c on c.id=a.depart_id "
                "left join tb_customer d on d.id=a.customer_id left join tb_store e on e.id=a.in_store_id "
                "left join tb_store f on f.id=a.out_store_id where 1=1 and a.create_date>=? and a.create_date<? "
                "order by a.id"),
            {p.first.toString(Qt::ISODate), p.last.addDays(1).toString(Qt::ISODate)}};
        measure(c, "单据查询 (every header)", search,
                "SELECT id, guid, create_date, bill_no, sign FROM tb_in_out_main WHERE create_date >= '" + day(p.first)
                    + "' AND create_date < '" + day(p.last.addDays(1)) + "'");
    }
}

}  // namespace

int main(int argc, char **argv)
{
    os::keepFreedMemory();  // as the client does
    QCoreApplication app(argc, argv);
    long long lines = 0;
    int years = 0;
    if (!linesAndYears(argc, argv, "bench_queries", 1, lines, years))
        return 2;
    try {
        Server server;
        const FillOptions o = FillOptions::endingThisMonth(lines, years);
        std::printf("bench_queries: %lld lines over %d years from %s, server %s\n\n", lines, years,
                    qPrintable(o.first.toString(Qt::ISODate)), qPrintable(server.describe()));
        Database d(server);
        run(d, o);
    } catch (const db::Error &e) {
        std::fprintf(stderr, "bench_queries: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
