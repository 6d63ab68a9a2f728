/*
 * Tests the stock-report stored procedures and the schema of a MySQL/MariaDB database through a
 * per-test TestDatabase. Most tests build a Fixture, which connects, fills stock data and creates
 * the client's temporary tables. They then call a procedure over that one connection, read its
 * result table and compare the rows with expected texts made by texts(). Data-driven tests pair a
 * *_data method, whose columns QFETCH reads back, with the test of the same name. The remaining
 * tests cover per-connection result privacy, open transactions, seed rows, unique keys, column
 * widths, a view and loading the schema twice.
 */
#include "StockFixture.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QtTest>

using testsupport::TestDatabase;
using namespace stockfixture;

namespace {

QString num(const QVariant &v) { return QString::number(v.toDouble(), 'g', 12); }

// Rows of a result as "a/b/c" texts, numbers without trailing zeros.
QStringList texts(const db::Result &r)
{
    QStringList out;
    for (const auto &row : r.rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.isNull() ? QStringLiteral("null") : v.typeId() == QMetaType::QString ? v.toString() : num(v));
        out << cells.join(QLatin1Char('/'));
    }
    return out;
}

// Takes the list by value and sorts the copy. Used where the query has no order by, so the
// comparison does not depend on the server's row order.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Builds a QStringList from UTF-8 literals, so expected rows holding CJK text compare equal to
// what the server returns.
QStringList list(std::initializer_list<const char *> items)
{
    QStringList l;
    for (const char *s : items)
        l << QString::fromUtf8(s);
    return l;
}

// Members are initialised in declaration order, so t exists before c is connected to it.
// Reordering them would connect to a database not yet made.
struct Fixture {
    TestDatabase t;
    std::unique_ptr<db::Connection> c = t.connect();
    // Every test that uses Fixture starts from the filled stock data with the client's temporary
    // tables already present on c.
    Fixture()
    {
        fill(*c);
        createClientTempTables(*c);
    }
};

}  // namespace

class tst_Schema : public QObject {
    Q_OBJECT
private slots:
    // classNo is a QVariant so the same procedure can be fed both a string category code and the
    // plain number 0.
    void storeGoods_data()
    {
        QTest::addColumn<int>("store");
        QTest::addColumn<QVariant>("classNo");
        QTest::addColumn<int>("goods");
        QTest::addColumn<QStringList>("rows");  // store/goods/quantity/amount
        const QStringList all = list({"1/1/108/1080", "2/1/10/100", "1/2/2/20", "2/2/5/50", "1/3/23/46"});
        QTest::newRow("everything") << 0 << QVariant(QStringLiteral("0")) << 0 << all;
        // The number 0 must select the same rows as the string "0".
        QTest::newRow("category as the number 0") << 0 << QVariant(0) << 0 << all;
        QTest::newRow("one warehouse") << int(South) << QVariant(QStringLiteral("0")) << 0
                                       << list({"2/1/10/100", "2/2/5/50"});
        QTest::newRow("category and those below") << 0 << QVariant(QStringLiteral("000001")) << 0
                                                  << list({"1/1/108/1080", "2/1/10/100", "1/2/2/20", "2/2/5/50"});
        QTest::newRow("leaf category") << 0 << QVariant(QStringLiteral("000001001")) << 0
                                       << list({"1/1/108/1080", "2/1/10/100"});
        // The top category code selects every goods, just like "0".
        QTest::newRow("top category") << 0 << QVariant(QStringLiteral("000")) << 0 << all;
        QTest::newRow("one goods") << 0 << QVariant(QStringLiteral("0")) << int(Cable)
                                   << list({"1/2/2/20", "2/2/5/50"});
        QTest::newRow("stock check of one line") << int(North) << QVariant(0) << int(Rice) << list({"1/3/23/46"});
        QTest::newRow("one goods inside the category")
            << 0 << QVariant(QStringLiteral("000001")) << int(Cable) << list({"1/2/2/20", "2/2/5/50"});
        // South never held Rice, so the expected result has no rows at all, not a zero row.
        QTest::newRow("pair without stock") << int(South) << QVariant(0) << int(Rice) << QStringList();
        QTest::newRow("goods outside the category")
            << 0 << QVariant(QStringLiteral("000002")) << int(Phone) << QStringList();
    }
    // Each row builds its own Fixture, so no state carries over between data rows.
    void storeGoods()
    {
        QFETCH(int, store);
        QFETCH(QVariant, classNo);
        QFETCH(int, goods);
        QFETCH(QStringList, rows);
        Fixture f;
        // an earlier call's rows must not survive
        f.c->exec(QStringLiteral("call sp_store_goods(?,?,?)"), {0, QStringLiteral("0"), 0});
        // This second call must replace the rows left by the full listing, not add to them.
        f.c->exec(QStringLiteral("call sp_store_goods(?,?,?)"), {store, classNo, goods});
        const db::Result r = f.c->query(
            QStringLiteral("select store_id, goods_id, quantity, amount from temp_store_goods"));
        // Both sides are sorted because the select has no order by.
        QCOMPARE(sorted(texts(r)), sorted(rows));
    }

    // a pair whose stock went to exactly 0 keeps its row (the stock warning lists it under its lower
    // limit), as does one with an amount left over; a pair never stocked has none
    void storeGoodsKeepsAPairThatRanOut()
    {
        Fixture f;
        // Sign 11 lowers stock. South Cable goes from 5/50 to 0/0, and North Cable from 2/20 to
        // 0/0.5, because 20 - 19.5 leaves 0.5.
        addDocument(*f.c, 11, QStringLiteral("2024-04-02 10:00:00"), QVariant(), int(South), {{Cable, 5, 50}});
        addDocument(*f.c, 11, QStringLiteral("2024-04-02 11:00:00"), QVariant(), int(North), {{Cable, 2, 19.5}});
        f.c->exec(QStringLiteral("call sp_store_goods(?,?,?)"), {0, QStringLiteral("0"), 0});
        QCOMPARE(sorted(texts(
                     f.c->query(QStringLiteral("select store_id, goods_id, quantity, amount from temp_store_goods")))),
                 sorted(list({"1/1/108/1080", "2/1/10/100", "1/2/0/0.5", "2/2/0/0", "1/3/23/46"})));
        // Asking for the one emptied pair still yields its row, with quantity and amount 0.
        f.c->exec(QStringLiteral("call sp_store_goods(?,?,?)"), {int(South), 0, int(Cable)});
        QCOMPARE(texts(f.c->query(QStringLiteral("select store_id, goods_id, quantity, amount from temp_store_goods"))),
                 list({"2/2/0/0"}));
        // South never held Rice, so this call leaves the table empty.
        f.c->exec(QStringLiteral("call sp_store_goods(?,?,?)"), {int(South), 0, int(Rice)});
        QCOMPARE(f.c->scalar(QStringLiteral("select count(*) from temp_store_goods")).toInt(), 0);
    }

    // a line's check keeps the table and numbers its rows from 103 as a fresh table would, on the
    // client's own table, after a call of every goods and with no table at all
    void storeGoodsOfOneGoodsNumbersFrom103_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("the client's table") << QString();
        QTest::newRow("after every goods") << QStringLiteral("call sp_store_goods(0, '0', 0)");
        QTest::newRow("after a check") << QStringLiteral("call sp_store_goods(2, 0, 1)");
        QTest::newRow("no table") << QStringLiteral("drop temporary table temp_store_goods");
    }
    // Whatever state the temporary table is in beforehand, the ids of Phone's rows must start at
    // 103, ordered by id.
    void storeGoodsOfOneGoodsNumbersFrom103()
    {
        QFETCH(QString, before);
        Fixture f;
        // The empty "before" row runs nothing and uses the table as createClientTempTables made
        // it.
        if (!before.isEmpty())
            f.c->exec(before);
        // The category is passed as the number 0 here, together with a goods id.
        f.c->exec(QStringLiteral("call sp_store_goods(?,?,?)"), {0, 0, int(Phone)});
        QCOMPARE(texts(f.c->query(
                     QStringLiteral("select id, store_id, goods_id, quantity from temp_store_goods order by id"))),
                 list({"103/1/1/108", "104/2/1/10"}));
    }

    // the result table is made with room for the balance rows whatever the session's limit for
    // tables in memory, which stays as the caller had it
    void storeGoodsBeyondTheSessionsMemoryLimit()
    {
        Fixture f;
        // Uses the MariaDB sequence table to add 3000 opening-stock rows in warehouse 1, for goods
        // 101 to 3100.
        f.c->exec(
            QStringLiteral("insert into tb_store_begin (store_id, goods_id, quantity, price, amount) "
                           "select 1, 100 + seq, 1, 1, 1 from seq_1_to_3000"));
        // Shrinks the session's in-memory table limit to 16384 bytes before the call.
        f.c->exec(QStringLiteral("set session max_heap_table_size = 16384"));
        f.c->exec(QStringLiteral("call sp_store_goods(?,?,?)"), {0, QStringLiteral("0"), 0});
        // 3005 is the 3000 added rows plus the 5 balance rows the fixture already yields.
        QCOMPARE(f.c->scalar(QStringLiteral("select count(*) from temp_store_goods")).toInt(), 3005);
        // The call must leave the session variable at the value the caller set.
        QCOMPARE(f.c->scalar(QStringLiteral("select @@session.max_heap_table_size")).toLongLong(), 16384LL);
    }

    // sp_get_goods_store returns the quantity and amount of one warehouse and goods through two
    // out parameters.
    void goodsStore_data()
    {
        QTest::addColumn<int>("store");
        QTest::addColumn<int>("goods");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("amount");
        QTest::newRow("receipts, issues, count, transfer out") << int(North) << int(Phone) << 108.0 << 1080.0;
        QTest::newRow("borrowed, given back, transfer in") << int(South) << int(Phone) << 10.0 << 100.0;
        QTest::newRow("opening stock and a positive count") << int(North) << int(Rice) << 23.0 << 46.0;
        QTest::newRow("nothing in that warehouse") << int(South) << int(Rice) << 0.0 << 0.0;
        // Warehouse 0 here gives zeros, not a total over all warehouses.
        QTest::newRow("warehouse 0") << 0 << int(Phone) << 0.0 << 0.0;
        // An unknown goods id still yields zeros, not nulls.
        QTest::newRow("unknown goods") << int(North) << 999 << 0.0 << 0.0;
    }
    void goodsStore()
    {
        QFETCH(int, store);
        QFETCH(int, goods);
        QFETCH(double, quantity);
        QFETCH(double, amount);
        Fixture f;
        // The final 2 asks call() for two out values, read back in parameter order.
        const QVariantList out = f.c->call(QStringLiteral("sp_get_goods_store"), {store, goods}, 2);
        QCOMPARE(out.size(), 2);
        QVERIFY(!out[0].isNull() && !out[1].isNull());
        QCOMPARE(out[0].toDouble(), quantity);
        QCOMPARE(out[1].toDouble(), amount);
    }

    // Each expected row keeps start + in - out = end. For example, goods 1 in all warehouses gives
    // 17 + 9 - 8 = 18 and 170 + 90 - 80 = 180.
    void storeHz_data()
    {
        QTest::addColumn<int>("store");
        QTest::addColumn<QString>("classNo");
        QTest::addColumn<int>("goods");
        // goods/start q/start a/in q/in a/out q/out a/end q/end a
        QTest::addColumn<QStringList>("rows");
        // With warehouse 0 a transfer counts both as an in and an out, so it does not change the
        // totals.
        QTest::newRow("every warehouse: a transfer is in and out")
            << 0 << QStringLiteral("0") << 0
            << list({"1/17/170/9/90/8/80/18/180", "2/3/30/8/80/4/40/7/70", "3/20/40/4/8/1/2/23/46"});
        QTest::newRow("issuing warehouse")
            << int(North) << QStringLiteral("0") << 0
            << list({"1/12/120/1/10/5/50/8/80", "2/3/30/2/20/3/30/2/20", "3/20/40/4/8/1/2/23/46"});
        // Goods 3 has no movement in South, so it has no row.
        QTest::newRow("receiving warehouse, goods without movement left out")
            << int(South) << QStringLiteral("0") << 0 << list({"1/5/50/8/80/3/30/10/100", "2/0/0/6/60/1/10/5/50"});
        QTest::newRow("one goods") << int(North) << QStringLiteral("0") << int(Phone)
                                   << list({"1/12/120/1/10/5/50/8/80"});
        QTest::newRow("category") << 0 << QStringLiteral("000002") << 0 << list({"3/20/40/4/8/1/2/23/46"});
    }
    // periodFirst and periodAfter come from the stock fixture and bound the reporting period.
    void storeHz()
    {
        QFETCH(int, store);
        QFETCH(QString, classNo);
        QFETCH(int, goods);
        QFETCH(QStringList, rows);
        Fixture f;
        f.c->exec(QStringLiteral("call sp_store_hz(?,?,?,?,?)"),
                  {QString::fromLatin1(periodFirst), QString::fromLatin1(periodAfter), store, classNo, goods});
        const db::Result r = f.c->query(
            QStringLiteral("select goods_id, start_quantity, start_amount, in_quantity, in_amount, out_quantity, "
                           "out_amount, end_quantity, end_amount from temp_store_hz2 order by goods_id"));
        // The select orders by goods_id, so the rows are compared in order, unsorted.
        QCOMPARE(texts(r), rows);
    }

    // The balance columns are a running total: each row's quantity is the previous balance plus in
    // minus out.
    void storeMx_data()
    {
        QTest::addColumn<int>("store");
        QTest::addColumn<int>("goods");
        // store/reason/in q/out q/balance q/balance a, in id order
        QTest::addColumn<QStringList>("rows");
        // The balance runs across both warehouses. Starting from the combined 17, it goes 18, 23,
        // 22, 20, 17, 20, 19, 18, and 18 is the closing stock that sp_store_hz reports for Phone.
        QTest::newRow("every warehouse: two rows for the transfer")
            << 0 << int(Phone)
            << list({"1/入1/1/0/18/180", "2/入4/5/0/23/230", "1/出13/0/1/22/220", "2/出14/0/2/20/200",
                     "1/出19/0/3/17/170", "2/入19/3/0/20/200", "1/入20/0/1/19/190", "2/出11/0/1/18/180"});
        // A single warehouse keeps its own running balance: 13 after a receipt of 1 means an
        // opening of 12, and it ends at 8.
        QTest::newRow("issuing warehouse: one row for the transfer")
            << int(North) << int(Phone)
            << list({"1/入1/1/0/13/130", "1/出13/0/1/12/120", "1/出19/0/3/9/90", "1/入20/0/1/8/80"});
        QTest::newRow("receiving warehouse")
            << int(South) << int(Phone)
            << list({"2/入4/5/0/10/100", "2/出14/0/2/8/80", "2/入19/3/0/11/110", "2/出11/0/1/10/100"});
        QTest::newRow("positive count difference")
            << int(North) << int(Rice) << list({"1/入3/2/0/22/44", "1/出10/0/1/21/42", "1/入20/2/0/23/46"});
    }
    // The category is fixed at "0", so only the warehouse and goods vary between rows.
    void storeMx()
    {
        QFETCH(int, store);
        QFETCH(int, goods);
        QFETCH(QStringList, rows);
        Fixture f;
        f.c->exec(QStringLiteral("call sp_store_mx(?,?,?,?,?)"),
                  {QString::fromLatin1(periodFirst), QString::fromLatin1(periodAfter), store, QStringLiteral("0"),
                   goods});
        const db::Result r = f.c->query(QStringLiteral(
            "select store_id, reason, in_quantity, out_quantity, quantity, amount from tb_store_mx order by id"));
        // Rows are read in id order, which is the order the balances were accumulated in.
        QCOMPARE(texts(r), rows);
    }

    // Every goods at once: id order is time order, and each goods' last balance is its closing stock.
    void storeMxAllGoodsInTimeOrder()
    {
        // Calls both procedures with the same arguments, so their results cover the same period,
        // warehouses and goods.
        Fixture f;
        const QVariantList args{QString::fromLatin1(periodFirst), QString::fromLatin1(periodAfter), 0,
                                QStringLiteral("0"), 0};
        f.c->exec(QStringLiteral("call sp_store_mx(?,?,?,?,?)"), args);
        f.c->exec(QStringLiteral("call sp_store_hz(?,?,?,?,?)"), args);
        const db::Result mx = f.c->query(
            QStringLiteral("select id, create_date, goods_id, quantity from tb_store_mx order by id"));
        // Every goods' movements come into one table, so the ids must still follow create_date.
        QCOMPARE(mx.rowCount(), 15);  // 13 documents, a second count line, a second transfer side
        QHash<int, double> last;
        for (int i = 0; i < mx.rowCount(); ++i) {
            // Each row's create_date must be no earlier than the one before it.
            if (i > 0)
                QVERIFY(mx.value(i - 1, 1).toDateTime() <= mx.value(i, 1).toDateTime());
            // Later rows overwrite earlier ones, so each goods ends up with its last running
            // balance.
            last[mx.value(i, 2).toInt()] = mx.value(i, 3).toDouble();
        }
        const db::Result hz = f.c->query(QStringLiteral("select goods_id, end_quantity from temp_store_hz2"));
        // Both results must cover the same set of goods, and each last balance must equal that
        // goods' end_quantity.
        QCOMPARE(hz.rowCount(), last.size());
        for (int i = 0; i < hz.rowCount(); ++i)
            QCOMPARE(last.value(hz.value(i, 0).toInt()), hz.value(i, 1).toDouble());
    }

    // The text columns of a movement, with names and notes as long as their source columns allow.
    void storeMxTexts()
    {
        Fixture f;
        // Fills the store name, creator name and header memo to their full length of 30, 30 and
        // 255 characters. The result table must return them without truncation.
        const QString longStore = QString(30, QChar(u'仓'));
        const QString longMemo = QString(255, QChar(u'注'));
        f.c->exec(QStringLiteral("update tb_store set store_name=? where id=1"), {longStore});
        f.c->exec(QStringLiteral("update tb_employee set emp_name=? where id=3"), {QString(30, QChar(u'张'))});
        // Sign 19 is the transfer document. In warehouse North only its out side appears, so
        // exactly one row is expected.
        f.c->exec(QStringLiteral("update tb_in_out_main set memo=? where sign=19"), {longMemo});
        f.c->exec(QStringLiteral("call sp_store_mx(?,?,?,?,?)"),
                  {QString::fromLatin1(periodFirst), QString::fromLatin1(periodAfter), int(North), QStringLiteral("0"),
                   int(Phone)});
        const db::Result r = f.c->query(QStringLiteral(
            "select reason, bill_no, customer, creator, store_name, original_bill_no, memo, emp_name, detail_memo, "
            "sign, depart, create_date, goods_id from tb_store_mx where sign=19"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, QStringLiteral("reason")).toString(), QStringLiteral("出19"));
        QCOMPARE(r.value(0, QStringLiteral("bill_no")).toString(), QStringLiteral("NO19-2024-03-12"));
        QCOMPARE(r.value(0, QStringLiteral("customer")).toString(), QStringLiteral("华东商贸"));
        // The creator is employee 3, whose name was lengthened above.
        QCOMPARE(r.value(0, QStringLiteral("creator")).toString(), QString(30, QChar(u'张')));
        QCOMPARE(r.value(0, QStringLiteral("store_name")).toString(), longStore);
        QCOMPARE(r.value(0, QStringLiteral("original_bill_no")).toString(), QStringLiteral("原19"));
        QCOMPARE(r.value(0, QStringLiteral("memo")).toString(), longMemo);
        // emp_name and creator come from different employees, so a mix-up between them shows.
        QCOMPARE(r.value(0, QStringLiteral("emp_name")).toString(), QStringLiteral("李四"));
        QCOMPARE(r.value(0, QStringLiteral("detail_memo")).toString(), QStringLiteral("行备注"));
        QCOMPARE(r.value(0, QStringLiteral("sign")).toInt(), 19);
        QCOMPARE(r.value(0, QStringLiteral("depart")).toString(), QStringLiteral("销售部"));
        QCOMPARE(r.value(0, QStringLiteral("create_date")).toDateTime(), QDateTime(QDate(2024, 3, 12), QTime(10, 0)));
    }

    // The procedure name is a column, so one test covers both borrow procedures, which share a
    // result table.
    void borrow_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<int>("store");
        QTest::addColumn<QString>("classNo");
        QTest::addColumn<int>("goods");
        QTest::addColumn<QStringList>("rows");  // goods/store/quantity/amount
        QTest::newRow("borrowed in less given back")
            << QStringLiteral("sp_get_borrow_in") << 0 << QStringLiteral("0") << 0 << list({"1/2/3/30"});
        QTest::newRow("lent out less returned")
            << QStringLiteral("sp_get_borrow_out") << 0 << QStringLiteral("0") << 0 << list({"2/1/1/10"});
        QTest::newRow("other warehouse") << QStringLiteral("sp_get_borrow_in") << int(North) << QStringLiteral("0") << 0
                                         << QStringList();
        QTest::newRow("other category") << QStringLiteral("sp_get_borrow_out") << 0 << QStringLiteral("000002") << 0
                                        << QStringList();
        // Only goods 1 has borrowed-in stock, so filtering on Cable leaves nothing.
        QTest::newRow("other goods") << QStringLiteral("sp_get_borrow_in") << 0 << QStringLiteral("0") << int(Cable)
                                     << QStringList();
    }
    void borrow()
    {
        QFETCH(QString, procedure);
        QFETCH(int, store);
        QFETCH(QString, classNo);
        QFETCH(int, goods);
        QFETCH(QStringList, rows);
        Fixture f;
        // The procedure name is put into the statement text. Only the three filters are bound as
        // parameters.
        f.c->exec(QStringLiteral("call %1(?,?,?)").arg(procedure), {store, classNo, goods});
        const db::Result r = f.c->query(
            QStringLiteral("select goods_id, store_id, quantity, amount from tb_borrow_goods order by goods_id"));
        QCOMPARE(texts(r), rows);
    }

    // A connection that did not create the client's tables still gets its results.
    void proceduresMakeMissingResultTables()
    {
        // Builds the connection by hand and skips createClientTempTables. The procedures must then
        // create temp_store_goods and temp_store_hz2 themselves.
        TestDatabase t;
        auto c = t.connect();
        fill(*c);
        c->exec(QStringLiteral("call sp_store_goods(?,?,?)"), {int(North), 0, int(Rice)});
        // North's Rice balance is 23, as in the stock check row of storeGoods_data.
        QCOMPARE(c->scalar(QStringLiteral("select quantity from temp_store_goods")).toDouble(), 23.0);
        c->exec(QStringLiteral("call sp_store_hz(?,?,?,?,?)"),
                {QString::fromLatin1(periodFirst), QString::fromLatin1(periodAfter), 0, QStringLiteral("0"),
                 int(Rice)});
        QCOMPARE(c->scalar(QStringLiteral("select end_quantity from temp_store_hz2")).toDouble(), 23.0);
    }

    // Result rows belong to the calling connection; the server tables stay empty.
    void resultsArePrivateToTheConnection()
    {
        // Three connections to one database: a and b run reports, and other only looks.
        TestDatabase t;
        auto a = t.connect();
        auto b = t.connect();
        auto other = t.connect();
        // The data is written through a alone, but it is shared, so b's calls see it too.
        fill(*a);
        const QVariantList first{QString::fromLatin1(periodFirst), QString::fromLatin1(periodAfter), 0,
                                 QStringLiteral("0")};
        a->exec(QStringLiteral("call sp_store_mx(?,?,?,?,?)"), QVariantList(first) << int(Phone));
        b->exec(QStringLiteral("call sp_store_mx(?,?,?,?,?)"), QVariantList(first) << int(Rice));
        a->exec(QStringLiteral("call sp_get_borrow_in(?,?,?)"), {0, QStringLiteral("0"), 0});
        b->exec(QStringLiteral("call sp_get_borrow_out(?,?,?)"), {0, QStringLiteral("0"), 0});
        const QString mx = QStringLiteral("select distinct goods_id from tb_store_mx");
        const QString borrow = QStringLiteral("select goods_id from tb_borrow_goods");
        // Each connection sees only the goods of its own call: Phone for a, Rice for b.
        QCOMPARE(texts(a->query(mx)), list({"1"}));
        QCOMPARE(texts(b->query(mx)), list({"3"}));
        QCOMPARE(texts(a->query(borrow)), list({"1"}));
        QCOMPARE(texts(b->query(borrow)), list({"2"}));
        // The connection that called nothing sees no rows in either result table.
        QCOMPARE(other->scalar(QStringLiteral("select count(*) from tb_store_mx")).toInt(), 0);
        QCOMPARE(other->scalar(QStringLiteral("select count(*) from tb_borrow_goods")).toInt(), 0);
    }

    // A stock look-up inside the caller's transaction neither commits nor breaks it.
    void callsLeaveTheTransactionOpen()
    {
        Fixture f;
        // The unit insert is the marker. If any call committed, the insert would survive the
        // rollback below.
        f.c->startTransaction();
        f.c->exec(QStringLiteral("insert into tb_unit (unit_name) values ('箱')"));
        f.c->exec(QStringLiteral("call sp_store_goods(?,?,?)"), {0, QStringLiteral("0"), 0});
        f.c->exec(QStringLiteral("call sp_store_hz(?,?,?,?,?)"),
                  {QString::fromLatin1(periodFirst), QString::fromLatin1(periodAfter), 0, QStringLiteral("0"), 0});
        f.c->exec(QStringLiteral("call sp_store_mx(?,?,?,?,?)"),
                  {QString::fromLatin1(periodFirst), QString::fromLatin1(periodAfter), 0, QStringLiteral("0"), 0});
        f.c->exec(QStringLiteral("call sp_get_borrow_in(?,?,?)"), {0, QStringLiteral("0"), 0});
        f.c->rollback();
        // A count of 0 shows the insert was rolled back, so none of the four calls committed the
        // transaction.
        QCOMPARE(f.c->scalar(QStringLiteral("select count(*) from tb_unit")).toInt(), 0);
    }

    // Checks what a freshly loaded database holds before any fixture data is added.
    void seedRows()
    {
        TestDatabase t;
        auto c = t.connect();
        QCOMPARE(texts(c->query(QStringLiteral("select id from tb_role"))), list({"1"}));
        // Both category tables start with the same single root row, code "000", which has no
        // parent.
        for (const char *table : {"tb_goods_class", "tb_customer_class"})
            QCOMPARE(texts(c->query(
                         QStringLiteral("select class_no, class_name, parent_id from %1").arg(QLatin1String(table)))),
                     list({"000/全部/null"}));
        QCOMPARE(c->scalar(QStringLiteral("select count(*) from tb_company")).toInt(), 1);
        QCOMPARE(sorted(texts(c->query(QStringLiteral("select emp_no from tb_employee")))), list({"admin", "test"}));
        // No user rows are seeded, only the employees admin and test.
        QCOMPARE(c->scalar(QStringLiteral("select count(*) from tb_user")).toInt(), 0);
        // the captions the main window tests for can_read, in the order of its action list, and the
        // document search's window caption, under which it prints and exports
        QCOMPARE(texts(c->query(QStringLiteral("select module_name from tb_module order by id"))),
                 list({"公司信息",
                       "仓库",
                       "部门",
                       "职员",
                       "计量单位",
                       "往来单位",
                       "货品",
                       "期初库存",
                       "用户角色",
                       "用户",
                       "采购入库",
                       "销售退货",
                       "生产入库",
                       "退料入库",
                       "借货入库",
                       "借出还入",
                       "采购退货",
                       "销售出库",
                       "生产出库",
                       "领料出库",
                       "借入还出",
                       "借货出库",
                       "库存盘点",
                       "仓库调拨",
                       "货品库存表",
                       "货品库存报警表",
                       "货品收发汇总表",
                       "货品收发明细表",
                       "供应商采购汇总表",
                       "供应商采购明细表",
                       "货品采购汇总表",
                       "货品采购明细表",
                       "客户销售汇总表",
                       "客户销售明细表",
                       "货品销售汇总表",
                       "货品销售明细表",
                       "部门生产汇总表",
                       "部门生产明细表",
                       "产品入库汇总表",
                       "产品入库明细表",
                       "部门领料汇总表",
                       "部门领料明细表",
                       "货品领用汇总表",
                       "货品领用明细表",
                       "借进货品查询",
                       "借出货品查询",
                       "查找单据",
                       "单据查询",
                       "操作日志",
                       "清除数据"}));
    }

    // Each row inserts first, then a near duplicate that must be stored, then a real duplicate
    // that must fail.
    void uniqueKeys_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("allowed");  // a near row that must pass
        QTest::addColumn<QString>("refused");
        // The refused row differs in quantity and in the del flag, yet it is still a second row
        // for warehouse 1 and goods 7.
        QTest::newRow("opening stock per warehouse and goods")
            << QStringLiteral("insert into tb_store_begin (store_id, goods_id, quantity) values (1, 7, 1)")
            << QStringLiteral("insert into tb_store_begin (store_id, goods_id, quantity) values (2, 7, 1)")
            << QStringLiteral("insert into tb_store_begin (store_id, goods_id, quantity, del) values (1, 7, 5, 1)");
        QTest::newRow("document number")
            << QStringLiteral(
                   "insert into tb_bill_no (bill_no, sign, bill_date) values ('CGYK202209140001', 0, '2022-09-14')")
            << QStringLiteral(
                   "insert into tb_bill_no (bill_no, sign, bill_date) values ('CGYK202209140002', 0, '2022-09-14')")
            << QStringLiteral(
                   "insert into tb_bill_no (bill_no, sign, bill_date) values ('CGYK202209140001', 0, '2022-09-14')");
        // The same number under another sign is accepted, so number and sign are only unique
        // together.
        QTest::newRow("document number of a type without prefix")
            << QStringLiteral(
                   "insert into tb_bill_no (bill_no, sign, bill_date) values ('202209140001', 7, '2022-09-14')")
            << QStringLiteral(
                   "insert into tb_bill_no (bill_no, sign, bill_date) values ('202209140001', 8, '2022-09-14')")
            << QStringLiteral(
                   "insert into tb_bill_no (bill_no, sign, bill_date) values ('202209140001', 7, '2022-09-14')");
        // The same code in the partner category table is accepted, so the two tables are keyed
        // apart.
        QTest::newRow("goods category code")
            << QStringLiteral("insert into tb_goods_class (class_no, class_name, parent_id) values ('000001', 'a', 1)")
            << QStringLiteral(
                   "insert into tb_customer_class (class_no, class_name, parent_id) values ('000001', 'a', 1)")
            << QStringLiteral("insert into tb_goods_class (class_no, class_name, parent_id) values ('000001', 'b', 1)");
        // The refused code "000" collides with the seeded root row that seedRows checks, not with
        // the row inserted first.
        QTest::newRow("partner category code")
            << QStringLiteral(
                   "insert into tb_customer_class (class_no, class_name, parent_id) values ('000001', 'a', 1)")
            << QStringLiteral(
                   "insert into tb_customer_class (class_no, class_name, parent_id) values ('000002', 'a', 1)")
            << QStringLiteral(
                   "insert into tb_customer_class (class_no, class_name, parent_id) values ('000', 'b', NULL)");
    }
    // Uses a bare database without the fixture, so only the seed rows can collide.
    void uniqueKeys()
    {
        QFETCH(QString, first);
        QFETCH(QString, allowed);
        QFETCH(QString, refused);
        TestDatabase t;
        auto c = t.connect();
        c->exec(first);
        c->exec(allowed);
        // If the insert succeeds, QFAIL ends the test. If it throws a db::Error, only the code is
        // checked.
        try {
            c->exec(refused);
            QFAIL("the duplicate was stored");
        } catch (const db::Error &e) {
            // MySQL error 1062 is a duplicate key. Any other error code fails the compare.
            QCOMPARE(e.code(), 1062);  // duplicate entry
        }
    }

    void widenedColumns()
    {
        TestDatabase t;
        auto c = t.connect();
        // The stored password text is 130 characters long: a 21-character prefix, 22 characters, a
        // separator and 86 more.
        const QString hash = QStringLiteral("pbkdf2-sha256$200000$") + QString(22, QLatin1Char('s')) + QLatin1Char('$')
                             + QString(86, QLatin1Char('h'));
        c->exec(QStringLiteral("insert into tb_user (role_id, emp_id, password) values (1, 1, ?)"), {hash});
        QCOMPARE(c->scalar(QStringLiteral("select password from tb_user")).toString(), hash);
        const QString name = QString(30, QChar(u'名'));
        // A 30-character name must fit the log's user_name column whole.
        c->exec(QStringLiteral("insert into tb_user_log (a_time, module, action, user_name) values (now(), ?, ?, ?)"),
                {QStringLiteral("采购入库"), QStringLiteral("浏览"), name});
        QCOMPARE(c->scalar(QStringLiteral("select user_name from tb_user_log")).toString(), name);
        const QString digest = QString(64, QLatin1Char('a'));
        // A full 64-character hex digest must fit, and the column must also accept NULL.
        c->exec(QStringLiteral("insert into update_list (filename, sha256) values ('a', ?), ('b', NULL)"), {digest});
        // Ordered by id, the rows read back as the digest first and then "null".
        QCOMPARE(texts(c->query(QStringLiteral("select sha256 from update_list order by id"))),
                 QStringList({digest, QStringLiteral("null")}));
    }

    // Reads a transfer line through v_in_out_detail, which joins each line to its document's
    // header, names and warehouses.
    void viewGivesLinesWithTheirHeader()
    {
        TestDatabase t;
        auto c = t.connect();
        fill(*c);
        const db::Result r = c->query(QStringLiteral(
            "select id, goods_id, quantity, price, amount, memo, in_reason, out_reason, sign, create_date, bill_no, "
            "customer_id, customer_name, depart_id, depart_name, in_store_id, out_store_id "
            "from v_in_out_detail where sign=19"));
        // Sign 19 has exactly one line, and the view must not repeat it.
        QCOMPARE(texts(r).size(), 1);
        QCOMPARE(r.value(0, QStringLiteral("customer_name")).toString(), QStringLiteral("华东商贸"));
        QCOMPARE(r.value(0, QStringLiteral("depart_name")).toString(), QStringLiteral("销售部"));
        // A transfer fills both warehouse columns: South receives and North issues.
        QCOMPARE(r.value(0, QStringLiteral("in_store_id")).toInt(), int(South));
        QCOMPARE(r.value(0, QStringLiteral("out_store_id")).toInt(), int(North));
        QCOMPARE(r.value(0, QStringLiteral("in_reason")).toString(), QStringLiteral("入19"));
        QCOMPARE(r.value(0, QStringLiteral("out_reason")).toString(), QStringLiteral("出19"));
        QCOMPARE(r.value(0, QStringLiteral("price")).toDouble(), 10.0);
        // Equal counts show that the view's joins neither drop lines nor multiply them.
        QCOMPARE(c->scalar(QStringLiteral("select count(*) from v_in_out_detail")).toInt(),
                 c->scalar(QStringLiteral("select count(*) from tb_in_out_detail")).toInt());
    }

    // The schema names no database, so it loads into any number of fresh ones.
    void schemaLoadsIntoSeveralDatabases()
    {
        // Reads the schema script itself, not the loaded database.
        QFile f(TestDatabase::schemaPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The multiline, case-insensitive pattern matches a USE statement at the start of any
        // line, even after leading spaces.
        QVERIFY(!QString::fromUtf8(f.readAll())
                     .contains(QRegularExpression(QStringLiteral("^\\s*USE\\s"),
                                                  QRegularExpression::MultilineOption
                                                      | QRegularExpression::CaseInsensitiveOption)));
        // Two databases load the same script side by side, which works only because the script
        // names no database.
        TestDatabase a(TestDatabase::LoadSchema), b(TestDatabase::LoadSchema);
        for (const TestDatabase *t : {&a, &b}) {
            auto c = t->connect();
            // Each database must hold exactly these 32 routines, sorted by name, under its own
            // schema.
            QCOMPARE(
                sorted(texts(c->query(QStringLiteral("select routine_name from information_schema.routines "
                                                     "where routine_schema=database()")))),
                list(
                    {"fn_clear_data",           "fn_stock_in_store",    "fn_stock_out_store",  "fn_stock_save_lines",
                     "fn_stock_save_new_lines", "fn_stock_target",      "sp_bill_lines_begin", "sp_borrow_goods_fill",
                     "sp_clear_data",           "sp_clear_progress",    "sp_draw_bill_no",     "sp_get_borrow_in",
                     "sp_get_borrow_out",       "sp_get_goods_store",   "sp_init_temp_tables", "sp_reopen_tables",
                     "sp_save_bill_lines",      "sp_stock_balance_add", "sp_stock_begin",      "sp_stock_headers",
                     "sp_stock_line",           "sp_stock_lines",       "sp_stock_lock",       "sp_stock_move",
                     "sp_stock_rebuild",        "sp_stock_roll",        "sp_stock_save_lines", "sp_stock_save_new_bulk",
                     "sp_stock_save_new_lines", "sp_store_goods",       "sp_store_hz",         "sp_store_mx"}));
        }
    }
};

// Runs the tests with a QCoreApplication, with no GUI. The moc include is needed because
// tst_Schema is declared in this .cpp file with Q_OBJECT.
QTEST_GUILESS_MAIN(tst_Schema)
#include "tst_schema.moc"
