// The statements of the movement summaries and details on the server: periods, pairs of types,
// keys, categories, the net of the query, the union of the details.

#include "QueriesFixture.h"

#include "reports/MovementMembers.h"

#include <QtTest>

using namespace movement;

namespace {

// The one day that every statement here is run over.
const QDate may1(2022, 5, 1);

// A filter over 1 May alone, with its key and category filters left at their defaults.
Filter mayFirst()
{
    Filter f;
    f.first = may1;
    f.last = may1;
    return f;
}

// Runs the statement's SQL with its bound parameters on the fixture's connection.
db::Result run(QueriesFixture &f, const Statement &s) { return f.c->query(s.sql, s.params); }

// Prints a numeric cell with up to ten significant digits, so sums compare as text without
// floating noise; e.g. 5.126 prints "5.126". A null cell stays null.
QVariant num(const db::Result &r, int row, const QString &col)
{
    const QVariant v = r.value(row, col);
    return v.isNull() ? QVariant() : QVariant(QString::number(v.toDouble(), 'g', 10));
}

// One member's pair of types: a line of each inside 1 May, one at 2 May 00:00 and one just before 1 May.
struct Pair {
    // The ids of the customer, department and goods that every line of the pair uses.
    int customer, depart, goods;
};
Pair fillPair(QueriesFixture &f, int x)
{
    Pair p;
    p.customer = f.addCustomer(QStringLiteral("甲公司"));
    p.depart = f.addDepart(QStringLiteral("一车间"));
    p.goods = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"));
    // Type x is the member's first type and x + 10 its paired one. The 2 May and 30 April lines
    // fall outside the day, and the x + 1 line belongs to another pair; none of these three may be
    // counted.
    f.addDoc(x, QStringLiteral("2022-05-01 00:00:00"), p.customer, p.depart, p.goods, 5.126, 10.555);
    f.addDoc(x + 10, QStringLiteral("2022-05-01 23:59:59"), p.customer, p.depart, p.goods, 2, 3.3333);
    f.addDoc(x, QStringLiteral("2022-05-02 00:00:00"), p.customer, p.depart, p.goods, 100, 100);
    f.addDoc(x + 10, QStringLiteral("2022-04-30 23:59:59"), p.customer, p.depart, p.goods, 100, 100);
    f.addDoc(x + 1, QStringLiteral("2022-05-01 08:00:00"), p.customer, p.depart, p.goods, 7, 7);  // another pair
    return p;
}

// A linear search over the summary members by class name; it returns null when no member has the
// name.
const SummaryMember *summaryByName(const QString &name)
{
    for (const SummaryMember *m : summaries)
        if (QLatin1String(m->className) == name)
            return m;
    return nullptr;
}
const DetailMember *detailByName(const QString &name)
{
    for (const DetailMember *m : details)
        if (QLatin1String(m->className) == name)
            return m;
    return nullptr;
}

}  // namespace

class tst_MovementQueries : public QObject {
    Q_OBJECT
private slots:
    void summarySumsOneDayFromItsMidnight_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("first");  // first band's pair
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("firstQuantity");
        QTest::addColumn<QString>("secondQuantity");
        // stock-in line 5.126 / 10.555, stock-out line 2 / 3.3333
        QTest::newRow("GYSHZ in-out") << "TfrmReportGYSHZ"
                                      << "in"
                                      << "out"
                                      << "5.126"
                                      << "2";
        QTest::newRow("KHHZ out-in") << "TfrmReportKHHZ"
                                     << "out"
                                     << "in"
                                     << "2"
                                     << "5.126";
        QTest::newRow("DepartHZ in-out") << "TfrmReportDepartHZ"
                                         << "in"
                                         << "out"
                                         << "5.126"
                                         << "2";
        QTest::newRow("DepartLYHZ out-in") << "TfrmReportDepartLYHZ"
                                           << "out"
                                           << "in"
                                           << "2"
                                           << "5.126";
        QTest::newRow("CGHPHZ in-out") << "TfrmReportCGHPHZ"
                                       << "in"
                                       << "out"
                                       << "5.126"
                                       << "2";
        QTest::newRow("XSHPHZ sale-th") << "TfrmReportXSHPHZ"
                                        << "sale"
                                        << "th"
                                        << "2"
                                        << "5.126";
        QTest::newRow("SCHPHZ in-out") << "TfrmReportSCHPHZ"
                                       << "in"
                                       << "out"
                                       << "5.126"
                                       << "2";
        QTest::newRow("LYHPHZ out-in") << "TfrmReportLYHPHZ"
                                       << "out"
                                       << "in"
                                       << "2"
                                       << "5.126";
    }
    // One row is expected: the two in-day lines of the member's pair, with the out-of-day lines
    // and the other pair's line left out.
    void summarySumsOneDayFromItsMidnight()
    {
        QFETCH(QString, member);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, firstQuantity);
        QFETCH(QString, secondQuantity);
        const SummaryMember &m = *summaryByName(member);
        QueriesFixture &f = freshFixture();
        const Pair p = fillPair(f, m.x);
        const db::Result r = run(f, summaryStatement(m, mayFirst()));
        QCOMPARE(r.rowCount(), 1);
        // firstBand picks which of the two sums comes first; the other one is at 1 - firstBand.
        QCOMPARE(QLatin1String(m.sums[m.firstBand].prefix), first);
        QCOMPARE(QLatin1String(m.sums[1 - m.firstBand].prefix), second);
        QCOMPARE(num(r, 0, first + QStringLiteral("_quantity")).toString(), firstQuantity);
        QCOMPARE(num(r, 0, second + QStringLiteral("_quantity")).toString(), secondQuantity);
        // Members keyed by goods give its id and name; the others give the partner or department
        // name through keyNameField.
        if (m.key == Key::Goods) {
            QCOMPARE(r.value(0, QStringLiteral("goods_id")).toInt(), p.goods);
            QCOMPARE(r.value(0, QStringLiteral("goods_name")).toString(), QStringLiteral("螺丝"));
        } else {
            QCOMPARE(r.value(0, keyNameField(m.key)).toString(),
                     m.key == Key::Partner ? QStringLiteral("甲公司") : QStringLiteral("一车间"));
            // the net of the query: the first band less the second, not rounded
            const double sign = first == QLatin1String("in") ? 1 : -1;
            // In first: 5.126 − 2 = 3.126 and 10.555 − 3.3333 = 7.2217. Out first: 2 − 5.126 =
            // −3.126 and 3.3333 − 10.555 = −7.2217.
            QCOMPARE(r.value(0, QStringLiteral("hj_quantity")).toDouble(), sign * 3.126);
            QCOMPARE(r.value(0, QStringLiteral("hj_amount")).toDouble(), sign * 7.2217);
        }
    }

    void summaryKeyWithOneTypeOnlyNetsTheOther()
    {
        QueriesFixture &f = freshFixture();
        const int cust = f.addCustomer(QStringLiteral("乙公司"));
        const int g = f.addGoods(QStringLiteral("G"), QStringLiteral("货"));
        f.addDoc(11, QStringLiteral("2022-05-01 10:00:00"), cust, QVariant(), g, 4, 40);
        // Only a type 11 line exists: KHHZ gives one row with a null in_quantity and a net of 4,
        // the missing band counting as nothing.
        db::Result r = run(f, summaryStatement(KHHZ, mayFirst()));
        QCOMPARE(r.rowCount(), 1);
        QVERIFY(r.value(0, QStringLiteral("in_quantity")).isNull());
        QCOMPARE(r.value(0, QStringLiteral("hj_quantity")).toDouble(), 4.0);
        r = run(f, summaryStatement(GYSHZ, mayFirst()));
        // Type 11 is not among GYSHZ's types, so it finds no row until the type 10 line comes,
        // which nets to 0 − 40 = −40.
        QCOMPARE(r.rowCount(), 0);
        f.addDoc(10, QStringLiteral("2022-05-01 10:00:00"), cust, QVariant(), g, 4, 40);
        r = run(f, summaryStatement(GYSHZ, mayFirst()));
        QCOMPARE(r.value(0, QStringLiteral("hj_amount")).toDouble(), -40.0);
    }

    void summaryPartnersOfOneNameShareARowButTheKeyComparesTheId()
    {
        QueriesFixture &f = freshFixture();
        const int a = f.addCustomer(QStringLiteral("同名"));
        const int b = f.addCustomer(QStringLiteral("同名"));
        const int g = f.addGoods(QStringLiteral("G"), QStringLiteral("货"));
        f.addDoc(0, QStringLiteral("2022-05-01 10:00:00"), a, QVariant(), g, 1, 10);
        f.addDoc(0, QStringLiteral("2022-05-01 11:00:00"), b, QVariant(), g, 2, 20);
        Filter flt = mayFirst();
        // Two customers of one name fall into one row, 1 + 2 = 3. Filtering by key compares the
        // id, so keyId b gives b's 20 alone.
        db::Result r = run(f, summaryStatement(GYSHZ, flt));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, QStringLiteral("in_quantity")).toDouble(), 3.0);
        flt.byKey = true;
        flt.keyId = b;
        r = run(f, summaryStatement(GYSHZ, flt));
        QCOMPARE(r.value(0, QStringLiteral("in_amount")).toDouble(), 20.0);
        flt.keyId = 0;  // text typed without a choice
        QCOMPARE(run(f, summaryStatement(GYSHZ, flt)).rowCount(), 0);
    }

    void summaryLinesWithoutKeyNameGiveOneEmptyRow()
    {
        QueriesFixture &f = freshFixture();
        const int g = f.addGoods(QStringLiteral("G"), QStringLiteral("货"));
        // Lines of types 2 and 12 with no department come back as one row with a null depart_name,
        // a null in_quantity and a net of 0.
        f.addDoc(2, QStringLiteral("2022-05-01 10:00:00"), QVariant(), QVariant(), g, 1, 10);
        f.addDoc(12, QStringLiteral("2022-05-01 10:00:00"), QVariant(), QVariant(), g, 1, 10);
        const db::Result r = run(f, summaryStatement(DepartHZ, mayFirst()));
        QCOMPARE(r.rowCount(), 1);
        QVERIFY(r.value(0, QStringLiteral("depart_name")).isNull());
        QVERIFY(r.value(0, QStringLiteral("in_quantity")).isNull());
        QCOMPARE(r.value(0, QStringLiteral("hj_quantity")).toDouble(), 0.0);
    }

    void summaryCategoryTakesItAndBelow_data()
    {
        QTest::addColumn<QString>("member");
        QTest::newRow("partners") << "TfrmReportGYSHZ";
        QTest::newRow("goods") << "TfrmReportCGHPHZ";
    }
    void summaryCategoryTakesItAndBelow()
    {
        QFETCH(QString, member);
        const SummaryMember &m = *summaryByName(member);
        const bool partner = m.category == Category::Partner;
        const QString table = partner ? QStringLiteral("tb_customer_class") : QStringLiteral("tb_goods_class");
        QueriesFixture &f = freshFixture();
        // 000001 has 000001001 below it, 000002 stands apart, and the fourth row gets no category.
        const int top = f.addClass(table, QStringLiteral("000001"), QStringLiteral("甲类"));
        const int below = f.addClass(table, QStringLiteral("000001001"), QStringLiteral("甲类下"), top);
        const int other = f.addClass(table, QStringLiteral("000002"), QStringLiteral("乙类"));
        int n = 0;
        for (const QVariant &cls : {QVariant(top), QVariant(below), QVariant(other), QVariant()}) {
            ++n;
            // For a partner member the category goes on the customer, otherwise on the goods; line
            // n carries quantity and amount n.
            const int cust = f.addCustomer(QStringLiteral("单位%1").arg(n), partner ? cls : QVariant());
            const int g = f.addGoods(QStringLiteral("G%1").arg(n), QStringLiteral("货%1").arg(n),
                                     partner ? QVariant() : cls);
            f.addDoc(0, QStringLiteral("2022-05-01 10:00:00"), cust, QVariant(), g, n, n);
        }
        Filter flt = mayFirst();
        flt.byClass = true;
        flt.classNo = QStringLiteral("000001");
        // 000001 takes its own row and the 000001001 row below it, 2 of the 4.
        QCOMPARE(run(f, summaryStatement(m, flt)).rowCount(), 2);
        flt.classNo = QStringLiteral("0");  // typed without a choice: all but the rows of no category
        QCOMPARE(run(f, summaryStatement(m, flt)).rowCount(), 3);
        flt.byClass = false;
        // Without the category filter, all four rows come back.
        QCOMPARE(run(f, summaryStatement(m, flt)).rowCount(), 4);
    }

    void detailListsBothTypesInIdOrderWithTheirReasons_data()
    {
        QTest::addColumn<QString>("member");
        // One data row per detail member, named by its class name.
        for (const DetailMember *m : details)
            QTest::newRow(m->className) << QString::fromLatin1(m->className);
    }
    void detailListsBothTypesInIdOrderWithTheirReasons()
    {
        QFETCH(QString, member);
        const DetailMember &m = *detailByName(member);
        QueriesFixture &f = freshFixture();
        const Pair p = fillPair(f, m.x);
        // an out line before an in line of the same day: listed by id, not grouped by type
        f.addDoc(m.x + 10, QStringLiteral("2022-05-01 06:00:00"), p.customer, p.depart, p.goods, 1, 1);
        f.addDoc(m.x, QStringLiteral("2022-05-01 07:00:00"), p.customer, p.depart, p.goods, 1, 1);
        const db::Result r = run(f, detailStatement(m, mayFirst()));
        // Each detail statement gives sixteen columns.
        QCOMPARE(r.columns.size(), 16);
        QStringList reasons;
        int lastId = 0;
        for (int i = 0; i < r.rowCount(); ++i) {
            // Ids must strictly rise down the result.
            QVERIFY(r.value(i, QStringLiteral("id")).toInt() > lastId);
            lastId = r.value(i, QStringLiteral("id")).toInt();
            reasons << r.value(i, QStringLiteral("reason")).toString();
        }
        // The in-day lines by id: the pair's 00:00 and 23:59:59 lines, then the 6:00 and 7:00
        // ones. For x = 0 that is 入0, 出10, 出10, 入0.
        QCOMPARE(reasons, (QStringList{QStringLiteral("入%1").arg(m.x), QStringLiteral("出%1").arg(m.x + 10),
                                       QStringLiteral("出%1").arg(m.x + 10), QStringLiteral("入%1").arg(m.x)}));
        // The first row carries the member's row key name, its goods number and the first type.
        QCOMPARE(r.value(0, keyNameField(m.rows)).toString(),
                 m.rows == Key::Partner ? QStringLiteral("甲公司") : QStringLiteral("一车间"));
        QCOMPARE(r.value(0, QStringLiteral("goods_no")).toString(), QStringLiteral("G1"));
        QCOMPARE(r.value(0, QStringLiteral("sign")).toInt(), m.x);
    }

    void detailMissingGoodsKept()
    {
        QueriesFixture &f = freshFixture();
        const int cust = f.addCustomer(QStringLiteral("甲公司"));
        QueriesFixture::Doc d;
        d.sign = 0;
        d.date = QStringLiteral("2022-05-01 09:00:00");
        d.customer = cust;
        d.billNo = QStringLiteral("CGYK202205010001");
        f.addHeader(d);
        // The line names goods id 999, for which no goods row exists. It is still listed, with a
        // null goods_name and the header's bill number.
        f.addLine(d, 999, 1, 1);  // goods row missing
        const db::Result r = run(f, detailStatement(GYSMX, mayFirst()));
        QCOMPARE(r.rowCount(), 1);
        QVERIFY(r.value(0, QStringLiteral("goods_name")).isNull());
        QCOMPARE(r.value(0, QStringLiteral("bill_no")).toString(), QStringLiteral("CGYK202205010001"));
    }

    void detailKeyAndCategoryFilters()
    {
        QueriesFixture &f = freshFixture();
        const int cls = f.addClass(QStringLiteral("tb_goods_class"), QStringLiteral("000001"), QStringLiteral("五金"));
        const int g1 = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), cls);
        const int g2 = f.addGoods(QStringLiteral("G2"), QStringLiteral("大米"));
        const int dep = f.addDepart(QStringLiteral("一车间"));
        const int dep2 = f.addDepart(QStringLiteral("二车间"));
        // A goods of category 000001 under one department with type 3, and a goods of no category
        // under the other with type 13.
        f.addDoc(3, QStringLiteral("2022-05-01 09:00:00"), QVariant(), dep, g1, 1, 1);
        f.addDoc(13, QStringLiteral("2022-05-01 09:00:00"), QVariant(), dep2, g2, 1, 1);
        Filter flt = mayFirst();
        flt.byKey = true;
        flt.keyId = dep2;
        // Keyed by department, DepartLYMX keeps only dep2's line.
        db::Result r = run(f, detailStatement(DepartLYMX, flt));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, QStringLiteral("depart_name")).toString(), QStringLiteral("二车间"));
        flt.keyId = g1;
        // For the goods-keyed LYHPMX, keyId is a goods id, and g1 gives G1's line.
        QCOMPARE(run(f, detailStatement(LYHPMX, flt)).value(0, QStringLiteral("goods_no")).toString(),
                 QStringLiteral("G1"));
        flt.byKey = false;
        flt.byClass = true;
        flt.classNo = QStringLiteral("000001");
        // With the key filter off, category 000001 keeps only G1, since G2 has no category.
        r = run(f, detailStatement(LYHPMX, flt));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, QStringLiteral("goods_no")).toString(), QStringLiteral("G1"));
    }
};

// Returns QTest::qExec's failure count, which main adds to the total.
int runMovementQueryTests(int argc, char **argv)
{
    tst_MovementQueries t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_movementqueries.moc"
