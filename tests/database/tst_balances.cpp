// The kept stock balances: after every kind of change they agree with balances made again from
// the lines, and the procedures give what the former line-scanning procedures gave.
#include "StockFixture.h"
#include "support/Checked.h"
#include "platform/db/RunTransaction.h"
#include "support/TestDatabase.h"

#include <QRandomGenerator>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

using testsupport::TestDatabase;
using namespace stockfixture;

namespace {

// Turns one value into comparable text: null as 'null', strings and dates unchanged, and anything
// else as a double with 15 significant digits, so 1/3 prints as 0.333333333333333.
QString cell(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("null");
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return v.toString();
    return QString::number(v.toDouble(), 'g', 15);
}

// One string per row with cells joined by '/', so a failed QCOMPARE of two lists shows the first
// row that differs.
QStringList texts(const db::Result &r)
{
    QStringList out;
    for (const auto &row : r.rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << cell(v);
        out << cells.join(QLatin1Char('/'));
    }
    return out;
}

// Every row of the kept tables, in key order.
QStringList keptTables(db::Connection &c)
{
    QStringList out;
    // Each query's text goes into the list before its rows, so a difference points at its table.
    // The order by clauses fix the row order of the first three tables.
    for (const char *sql :
         {"select * from tb_stock_balance order by store_id, goods_id",
          "select * from tb_stock_day order by day, store_id, goods_id",
          "select * from tb_stock_month order by month, store_id, goods_id", "select * from tb_stock_horizon"}) {
        out << QString::fromLatin1(sql) << texts(c.query(QString::fromLatin1(sql)));
    }
    return out;
}

// What a procedure call leaves in its result table, without the row ids.
QStringList resultOf(db::Connection &c, const QString &call, const QVariantList &args, const QString &read)
{
    // Reads the result table on the same connection that ran the call, so session-only result
    // tables are visible.
    c.exec(call, args);
    return texts(c.query(read));
}

// No read selects the id column, so procedures that number rows differently still compare. kHz and
// kMx order by id, so their row order is compared as well.
const QString kGoods = QStringLiteral(
    "select goods_id, store_id, quantity, amount from temp_store_goods order by goods_id, store_id");
const QString kHz = QStringLiteral(
    "select goods_id, store_id, start_quantity, start_amount, in_quantity, in_amount, out_quantity, "
    "out_amount, end_quantity, end_amount, sign from temp_store_hz2 order by id");
const QString kMx = QStringLiteral(
    "select goods_id, store_id, reason, create_date, bill_no, customer, quantity, amount, creator, store_name, "
    "original_bill_no, memo, emp_name, detail_memo, sign, in_quantity, in_amount, out_quantity, out_amount, depart "
    "from tb_store_mx order by id");
const QString kBorrow = QStringLiteral("select goods_id, store_id, quantity, amount from tb_borrow_goods order by id");

// Compares each procedure with its former line-scanning form over a spread of arguments.
void compareWithReference(db::Connection &c)
{
    // Each triple is a warehouse id, a category number and a goods id in the order the procedures
    // take them, mixing zeros with fixture ids. South's first triple passes its category as the
    // integer 0 rather than the text '0'.
    const QVariantList picks[] = {{0, QStringLiteral("0"), 0},
                                  {int(North), QStringLiteral("0"), 0},
                                  {int(South), 0, 0},
                                  {0, QStringLiteral("0"), int(Phone)},
                                  {int(North), 0, int(Rice)},
                                  {0, QStringLiteral("000001"), 0},
                                  {int(South), QStringLiteral("000002"), 0}};
    for (const QVariantList &p : picks) {
        // Each sp_ procedure gets exactly the arguments of its ref_ twin, and both results are
        // read through one query, so any difference in rows, values or order fails.
        QCOMPARE(resultOf(c, QStringLiteral("call sp_store_goods(?,?,?)"), p, kGoods),
                 resultOf(c, QStringLiteral("call ref_store_goods(?,?,?)"), p, kGoods));
        QCOMPARE(resultOf(c, QStringLiteral("call sp_get_borrow_in(?,?,?)"), p, kBorrow),
                 resultOf(c, QStringLiteral("call ref_get_borrow_in(?,?,?)"), p, kBorrow));
        QCOMPARE(resultOf(c, QStringLiteral("call sp_get_borrow_out(?,?,?)"), p, kBorrow),
                 resultOf(c, QStringLiteral("call ref_get_borrow_out(?,?,?)"), p, kBorrow));
    }
    // Warehouse 7 and goods 9 appear in no fixture row, so a lookup that finds nothing is compared
    // too.
    for (int store : {0, int(North), int(South), 7})
        for (int goods : {int(Phone), int(Cable), int(Rice), 9})
            QCOMPARE(c.call(QStringLiteral("sp_get_goods_store"), {store, goods}, 2),
                     c.call(QStringLiteral("ref_get_goods_store"), {store, goods}, 2));
    // Start and end dates: all of March, a span inside it, one that begins on the day of the
    // February issue, one covering every fixture document, one that begins at the April receipt,
    // and one in 2030 with no documents.
    const QStringList periods[] = {{QStringLiteral("2024-03-01"), QStringLiteral("2024-04-01")},
                                   {QStringLiteral("2024-03-05"), QStringLiteral("2024-03-13")},
                                   {QStringLiteral("2024-02-15"), QStringLiteral("2024-03-20")},
                                   {QStringLiteral("2023-12-31"), QStringLiteral("2025-01-01")},
                                   {QStringLiteral("2024-04-01"), QStringLiteral("2024-04-02")},
                                   {QStringLiteral("2030-01-01"), QStringLiteral("2030-02-01")}};
    for (const QStringList &period : periods)
        for (const QVariantList &p :
             {QVariantList{0, QStringLiteral("0"), 0}, QVariantList{int(North), QStringLiteral("0"), 0},
              QVariantList{0, QStringLiteral("0"), int(Phone)},
              QVariantList{int(South), QStringLiteral("000001"), 0}}) {
            // Arguments in placeholder order: start, end, then the triple.
            const QVariantList args = QVariantList{period[0], period[1]} + p;
            QCOMPARE(resultOf(c, QStringLiteral("call sp_store_hz(?,?,?,?,?)"), args, kHz),
                     resultOf(c, QStringLiteral("call ref_store_hz(?,?,?,?,?)"), args, kHz));
            QCOMPARE(resultOf(c, QStringLiteral("call sp_store_mx(?,?,?,?,?)"), args, kMx),
                     resultOf(c, QStringLiteral("call ref_store_mx(?,?,?,?,?)"), args, kMx));
        }
}

// The kept tables equal those the rebuild makes.
void compareWithRebuilt(db::Connection &c)
{
    // The snapshot is taken before the rebuild overwrites the kept tables, so a difference means
    // the rows kept along the way had drifted from a fresh computation.
    const QStringList kept = keptTables(c);
    c.exec(QStringLiteral("call sp_stock_rebuild()"));
    QCOMPARE(keptTables(c), kept);
}

// Each test gets its own database with the ref_ procedures loaded and the stock data filled. c is
// declared after t, so it is made after t and connects to that database.
struct Fixture {
    TestDatabase t;
    std::unique_ptr<db::Connection> c = t.connect();
    Fixture()
    {
        t.loadFile(QStringLiteral(ZELVO_SOURCE_DIR "/tests/database/reference_procedures.sql"));
        fill(*c);
    }
};

// Returns the lowest detail id among documents of the given sign as text, for pasting into SQL. A
// sign with no lines gives null, whose text is empty.
QString lineOf(db::Connection &c, int sign)
{
    return c
        .scalar(QStringLiteral("select min(d.id) from tb_in_out_detail d join tb_in_out_main h on h.guid=d.guid "
                               "where h.sign=%1")
                    .arg(sign))
        .toString();
}

}  // namespace

class tst_Balances : public QObject {
    Q_OBJECT
private slots:
    void keptBalancesAgreeWithTheLines_data()
    {
        QTest::addColumn<QStringList>("changes");  // statements after the fixture; {N}: a line id of sign N
        // The baseline: no changes after the fixture.
        QTest::newRow("the fixture as posted") << QStringList();
        // Line edits: a new quantity and amount, goods moved from Phone to Rice, an amount set to
        // null, and an issue line moved into the sign 1 receipt, which changes its date and
        // warehouse side.
        QTest::newRow("line quantity, amount, goods and document changed")
            << QStringList{QStringLiteral("update tb_in_out_detail set quantity=7, amount=77 where id={0}"),
                           QStringLiteral("update tb_in_out_detail set goods_id=3 where id={11}"),
                           QStringLiteral("update tb_in_out_detail set amount=null where id={19}"),
                           QStringLiteral(
                               "update tb_in_out_detail set guid=(select guid from tb_in_out_main where sign=1) "
                               "where id={13}")};
        // Header edits: the sign 4 receipt moves back to January, out of the period, and the
        // February receipt moves into March. The sign 13 issue switches to South, and the sign 2
        // receipt becomes an issue by swapping its warehouse side. The transfer's receiving side
        // is set to North, the same as its sending side.
        QTest::newRow("header date, warehouse and type changed")
            << QStringList{QStringLiteral("update tb_in_out_main set create_date='2024-01-20 08:00:00' where sign=4"),
                           QStringLiteral("update tb_in_out_main set create_date='2024-03-20 08:00:00' where sign=0 "
                                          "and create_date<'2024-03-01'"),
                           QStringLiteral("update tb_in_out_main set out_store_id=2 where sign=13"),
                           QStringLiteral("update tb_in_out_main set sign=11, out_store_id=in_store_id, "
                                          "in_store_id=null where sign=2"),
                           QStringLiteral("update tb_in_out_main set in_store_id=1 where sign=19")};
        // Deletes in both orders: the sign 14 lines and then its header, the sign 20 header alone
        // with its lines left in place, and one line of sign 10.
        QTest::newRow("documents deleted lines first and header first")
            << QStringList{QStringLiteral("delete from tb_in_out_detail where guid=(select guid from tb_in_out_main "
                                          "where sign=14)"),
                           QStringLiteral("delete from tb_in_out_main where sign=14"),
                           QStringLiteral("delete from tb_in_out_main where sign=20"),
                           QStringLiteral("delete from tb_in_out_detail where id={10}")};
        // Lines whose guid has no header yet, then the header; the comparison at the end shows
        // whether they count once it exists.
        QTest::newRow("lines stored before their header")
            << QStringList{QStringLiteral("insert into tb_in_out_detail (goods_id, guid, quantity, amount) values (1, "
                                          "'LATE', 4, 44), (2, 'LATE', 1, 11)"),
                           QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, guid) values "
                                          "('2024-03-09 12:00:00', 0, 2, 'LATE')")};
        // A sign 20 count into South with four lines: zero quantity with amount -5, an all-zero
        // line, a negative quantity with zero amount, and Phone a second time in the same
        // document.
        QTest::newRow("stock counts: zero, negative and positive differences")
            << QStringList{QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, guid) values "
                                          "('2024-03-21 09:00:00', 20, 2, 'CNT')"),
                           QStringLiteral("insert into tb_in_out_detail (goods_id, guid, quantity, amount) values (1, "
                                          "'CNT', 0, -5), (2, 'CNT', 0, 0), (3, 'CNT', -2, 0), (1, 'CNT', 3, -1)")};
        // A transfer from South to North whose sending side is then changed to warehouse 3, which
        // tb_store does not hold.
        QTest::newRow("transfers back and forth")
            << QStringList{QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, out_store_id, "
                                          "guid) values ('2024-03-03 09:00:00', 19, 1, 2, 'TR1')"),
                           QStringLiteral("insert into tb_in_out_detail (goods_id, guid, quantity, amount) values (1, "
                                          "'TR1', 2, 20), (2, 'TR1', 5, 50)"),
                           QStringLiteral("update tb_in_out_main set out_store_id=3 where guid='TR1'")};
        // Opening stock: rice is added to South, North's phones change, and South's phones move to
        // warehouse 3. North's rice is marked deleted before the row is removed.
        QTest::newRow("opening stock added, changed, moved and deleted")
            << QStringList{QStringLiteral("insert into tb_store_begin (store_id, goods_id, quantity, price, amount) "
                                          "values (2, 3, 4, 1, 4)"),
                           QStringLiteral(
                               "update tb_store_begin set quantity=11, amount=110 where store_id=1 and goods_id=1"),
                           QStringLiteral("update tb_store_begin set store_id=3 where store_id=2 and goods_id=1"),
                           QStringLiteral("update tb_store_begin set del=1 where store_id=1 and goods_id=3"),
                           QStringLiteral("delete from tb_store_begin where del=1")};
        // Missing values: a receipt with no date, an issue with no warehouse, and lines without
        // goods, quantity or amount. Signs 7, 17 and 21, which the fixture never uses, also
        // appear, and S17 gets a sending warehouse after its insert.
        QTest::newRow("empty values: no date, warehouse, goods or quantity") << QStringList{
            QStringLiteral(
                "insert into tb_in_out_main (create_date, sign, in_store_id, guid) values (null, 0, 1, 'ND')"),
            QStringLiteral("insert into tb_in_out_detail (goods_id, guid, quantity, amount) values (1, 'ND', 5, 50)"),
            QStringLiteral("insert into tb_in_out_main (create_date, sign, out_store_id, guid) values ('2024-03-15 "
                           "00:00:00', 11, null, 'NS')"),
            QStringLiteral("insert into tb_in_out_detail (goods_id, guid, quantity, amount) values (null, 'NS', 1, "
                           "10), (2, 'NS', null, 10), (3, 'NS', 1, null)"),
            QStringLiteral(
                "insert into tb_in_out_main (create_date, sign, in_store_id, guid) values ('2024-03-16 00:00:00', 7, "
                "2, 'S7'), ('2024-03-16 00:00:00', 17, 2, 'S17'), ('2024-03-16 00:00:00', 21, 2, 'S21')"),
            QStringLiteral("update tb_in_out_main set out_store_id=1 where guid='S17'"),
            QStringLiteral("insert into tb_in_out_detail (goods_id, guid, quantity, amount) values (1, 'S7', 1, 1), "
                           "(1, 'S17', 1, 1), (1, 'S21', 1, 1)")};
        // Documents a year back and five years ahead; the old one is then moved further back to
        // 2022.
        QTest::newRow("back-dated a year and dated ahead")
            << QStringList{QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, guid) values "
                                          "('2023-02-01 00:00:00', 0, 1, 'OLD'), ('2029-06-30 10:00:00', 0, 2, 'NEW')"),
                           QStringLiteral("insert into tb_in_out_detail (goods_id, guid, quantity, amount) values (2, "
                                          "'OLD', 9, 90), (3, 'NEW', 6, 60)"),
                           QStringLiteral(
                               "update tb_in_out_main set create_date='2022-11-11 11:11:11' where guid='OLD'")};
        // Every header is deleted before every line, then one new issue from North is posted.
        QTest::newRow("documents cleared, then new ones")
            << QStringList{QStringLiteral("delete from tb_in_out_main"), QStringLiteral("delete from tb_in_out_detail"),
                           QStringLiteral("insert into tb_in_out_main (create_date, sign, out_store_id, guid) values "
                                          "('2024-03-10 10:00:00', 15, 1, 'AFTER')"),
                           QStringLiteral("insert into tb_in_out_detail (goods_id, guid, quantity, amount) values (1, "
                                          "'AFTER', 2, 20)")};
        // No opening stock and no documents left.
        QTest::newRow("opening stock and documents cleared")
            << QStringList{QStringLiteral("delete from tb_store_begin"), QStringLiteral("delete from tb_in_out_main"),
                           QStringLiteral("delete from tb_in_out_detail")};
        // Set-based saves: a begin, lines staged in tmp_bill_lines with op 'I', then
        // sp_save_bill_lines with the document's guid. The staged lines include repeated goods, a
        // null goods and a null quantity. The SET14 save follows the SET4 save with no begin in
        // between.
        QTest::newRow("lines saved set-based: a new document of every side") << QStringList{
            QStringLiteral(
                "insert into tb_in_out_main (create_date, sign, in_store_id, out_store_id, guid) values "
                "('2024-03-09 12:00:00', 19, 2, 1, 'SET'), ('2024-03-10 12:00:00', 20, 1, null, 'SETC'), "
                "('2024-03-11 12:00:00', 4, 2, null, 'SET4'), ('2024-03-11 12:00:00', 14, null, 1, 'SET14')"),
            QStringLiteral("call sp_bill_lines_begin()"),
            QStringLiteral("insert into tmp_bill_lines (op, goods_id, quantity, price, amount, out_reason) values "
                           "('I', 1, 2, 10, 20, '调拨'), ('I', 2, 1, 10, 10, '调拨'), ('I', 1, 1, 10, 10, '调拨'), "
                           "('I', null, 1, 1, 1, null), ('I', 3, null, null, 5, null)"),
            QStringLiteral("call sp_save_bill_lines('SET')"),
            QStringLiteral("call sp_bill_lines_begin()"),
            QStringLiteral("insert into tmp_bill_lines (op, goods_id, quantity, amount) values "
                           "('I', 1, -2, -20), ('I', 2, 0, 0), ('I', 3, 0, -1), ('I', 1, 3, 30)"),
            QStringLiteral("call sp_save_bill_lines('SETC')"),
            QStringLiteral("call sp_bill_lines_begin()"),
            QStringLiteral("insert into tmp_bill_lines (op, goods_id, quantity, amount) values ('I', 2, 4, 40)"),
            QStringLiteral("call sp_save_bill_lines('SET4')"),
            QStringLiteral("call sp_save_bill_lines('SET14')")};
        // Staged 'U' and 'D' rows name stored lines by id. The first save mixes an update, an
        // insert and a delete on the pre-period receipt, whose guid comes from a subquery in the
        // call.
        QTest::newRow("lines saved set-based: stored lines changed, deleted and added") << QStringList{
            QStringLiteral("call sp_bill_lines_begin()"),
            QStringLiteral("insert into tmp_bill_lines (op, id, goods_id, quantity, amount) values "
                           "('U', {0}, 3, 7, 77), ('I', null, 2, 5, 50)"),
            QStringLiteral("insert into tmp_bill_lines (op, id) select 'D', max(id) from tb_in_out_detail "
                           "where guid=(select guid from tb_in_out_main where sign=0 and create_date<'2024-03-01')"),
            QStringLiteral(
                "call sp_save_bill_lines((select guid from tb_in_out_main where sign=0 and create_date<'2024-03-01'))"),
            QStringLiteral("call sp_bill_lines_begin()"),
            QStringLiteral(
                "insert into tmp_bill_lines (op, id, goods_id, quantity, amount) values ('U', {19}, 1, 3, 30)"),
            QStringLiteral("call sp_save_bill_lines((select guid from tb_in_out_main where sign=19))"),
            QStringLiteral("call sp_bill_lines_begin()"),
            QStringLiteral(
                "insert into tmp_bill_lines (op, id, goods_id, quantity, amount) values ('D', {20}, null, null, null)"),
            QStringLiteral("call sp_save_bill_lines((select guid from tb_in_out_main where sign=20))")};
        // After one staging, three saves run for OLD, NEW and ND. A null guid argument then saves
        // lines that each name their own document, with TWO and TWOB interleaved. A 'D' later
        // removes OLD's cables, and NEW is moved back to January.
        QTest::newRow("lines saved set-based: back-dated, dated ahead, undated, two documents in one call")
            << QStringList{
                   QStringLiteral(
                       "insert into tb_in_out_main (create_date, sign, in_store_id, out_store_id, guid) values "
                       "('2023-02-01 00:00:00', 0, 1, null, 'OLD'), ('2029-06-30 10:00:00', 11, null, 2, 'NEW'), "
                       "(null, 0, 1, null, 'ND'), ('2024-03-11 09:00:00', 0, 1, null, 'TWO'), "
                       "('2024-03-12 09:00:00', 11, null, 2, 'TWOB')"),
                   QStringLiteral("call sp_bill_lines_begin()"),
                   QStringLiteral("insert into tmp_bill_lines (op, goods_id, quantity, amount) values ('I', 2, 9, 90), "
                                  "('I', 3, 1, 1)"),
                   QStringLiteral("call sp_save_bill_lines('OLD')"),
                   QStringLiteral("call sp_save_bill_lines('NEW')"),
                   QStringLiteral("call sp_save_bill_lines('ND')"),
                   QStringLiteral("call sp_bill_lines_begin()"),
                   QStringLiteral("insert into tmp_bill_lines (op, guid, goods_id, quantity, amount) values "
                                  "('I', 'TWOB', 2, 1, 10), ('I', 'TWO', 2, 9, 90), ('I', 'TWOB', 3, 2, 20), ('I', "
                                  "'TWO', 1, 1, 1)"),
                   QStringLiteral("call sp_save_bill_lines(null)"),
                   QStringLiteral("call sp_bill_lines_begin()"),
                   QStringLiteral(
                       "insert into tmp_bill_lines (op, id, goods_id, quantity, amount) "
                       "select 'D', id, null, null, null from tb_in_out_detail where guid='OLD' and goods_id=2"),
                   QStringLiteral("call sp_save_bill_lines('OLD')"),
                   QStringLiteral("update tb_in_out_main set create_date='2024-01-05 00:00:00' where guid='NEW'")};
        // One call saves lines of seven documents of every sign and date, including B5 with
        // neither warehouse. It also saves a line for NOHEAD, whose header is only inserted
        // afterwards, and a null-goods line for B19.
        QTest::newRow("new lines of documents of every side and date saved in one call") << QStringList{
            QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, out_store_id, guid) values "
                           "('2024-03-09 12:00:00', 19, 2, 1, 'B19'), ('2024-03-10 12:00:00', 20, 1, null, 'B20'), "
                           "('2024-02-11 12:00:00', 4, 2, null, 'B4'), ('2023-12-11 12:00:00', 15, null, 1, 'B15'), "
                           "('2029-06-30 10:00:00', 11, null, 2, 'BNEW'), (null, 0, 1, null, 'BND'), "
                           "('2024-03-11 12:00:00', 5, null, null, 'B5')"),
            QStringLiteral("call sp_bill_lines_begin()"),
            QStringLiteral(
                "insert into tmp_bill_lines (op, guid, goods_id, quantity, amount) values "
                "('I', 'B19', 1, 2, 20), ('I', 'B20', 1, -2, -20), ('I', 'B20', 2, 0, -1), ('I', 'B20', 3, 1, 10), "
                "('I', 'B20', 1, 3, 30), ('I', 'B4', 2, 4, 40), ('I', 'B15', 3, 1, 10), ('I', 'BNEW', 2, 1, 10), "
                "('I', 'BND', 1, null, 5), ('I', 'B5', 1, 1, 1), ('I', 'NOHEAD', 2, 1, 1), "
                "('I', 'B19', null, 1, null)"),
            QStringLiteral("call sp_save_bill_lines(null)"),
            QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, guid) values "
                           "('2024-03-12 12:00:00', 0, 2, 'NOHEAD')")};
        // The session changes the staged column types to text goods, a 20-place quantity and a
        // double amount. It then stages values around 1e-11, below the ten decimal places that
        // detail quantities show.
        QTest::newRow("lines saved set-based from staged columns the session changed")
            << QStringList{QStringLiteral("insert into tb_in_out_main (create_date, sign, out_store_id, guid) values "
                                          "('2024-03-12 12:00:00', 11, 1, 'ALT')"),
                           QStringLiteral("call sp_bill_lines_begin()"),
                           QStringLiteral("alter table tmp_bill_lines modify goods_id varchar(10), "
                                          "modify quantity decimal(30,20), modify amount double"),
                           QStringLiteral("insert into tmp_bill_lines (op, goods_id, quantity, amount) values "
                                          "('I', '2', 1.00000000004, 0.1), ('I', '2', 1.00000000004, 0.2), "
                                          "('I', '3', 0.00000000004, 1e-11)"),
                           QStringLiteral("call sp_save_bill_lines('ALT')"),
                           QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, guid) values "
                                          "('2024-03-13 12:00:00', 20, 1, 'ALTC')"),
                           QStringLiteral("call sp_bill_lines_begin()"),
                           QStringLiteral("insert into tmp_bill_lines (op, goods_id, quantity, amount) values "
                                          "('I', '2', 0.00000000004, -0.1), ('I', '3', -0.00000000004, 0.1)"),
                           QStringLiteral("call sp_save_bill_lines('ALTC')")};
        // Dates taken from now(): this month and last month, saved set-based and by plain insert;
        // NOW is then moved two months back.
        QTest::newRow("documents of this month and of the last, saved set-based and straight") << QStringList{
            QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, out_store_id, guid) values "
                           "(now(), 0, 1, null, 'NOW'), (now() - interval 1 month, 11, null, 2, 'LAST'), "
                           "(now(), 19, 2, 1, 'NOWT')"),
            QStringLiteral("call sp_bill_lines_begin()"),
            QStringLiteral("insert into tmp_bill_lines (op, goods_id, quantity, amount) values ('I', 1, 4, 40), "
                           "('I', 2, 1, 10)"),
            QStringLiteral("call sp_save_bill_lines('NOW')"),
            QStringLiteral("call sp_save_bill_lines('LAST')"),
            QStringLiteral("insert into tb_in_out_detail (goods_id, guid, quantity, amount) values (3, 'NOWT', 2, 20)"),
            QStringLiteral("update tb_in_out_main set create_date = now() - interval 2 month where guid='NOW'")};
        // MIX starts as a February receipt with a plain line, is changed set-based, gains another
        // plain line and moves to March and South. It is then changed set-based again and becomes
        // a January transfer, and a plain update touches its phone lines.
        QTest::newRow(
            "lines saved set-based beside plain inserts, the header moved across months, warehouses and types")
            << QStringList{
                   QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, guid) values "
                                  "('2024-02-10 09:00:00', 0, 1, 'MIX')"),
                   QStringLiteral(
                       "insert into tb_in_out_detail (goods_id, guid, quantity, amount) values (1, 'MIX', 2, 20)"),
                   QStringLiteral("call sp_bill_lines_begin()"),
                   QStringLiteral("insert into tmp_bill_lines (op, id, goods_id, quantity, amount) "
                                  "select 'U', id, 3, 4, 40 from tb_in_out_detail where guid='MIX'"),
                   QStringLiteral("insert into tmp_bill_lines (op, goods_id, quantity, amount) values ('I', 2, 3, 30), "
                                  "('I', 3, 1, 10)"),
                   QStringLiteral("call sp_save_bill_lines('MIX')"),
                   QStringLiteral(
                       "insert into tb_in_out_detail (goods_id, guid, quantity, amount) values (1, 'MIX', 1, 10)"),
                   QStringLiteral(
                       "update tb_in_out_main set create_date='2024-03-25 09:00:00', in_store_id=2 where guid='MIX'"),
                   QStringLiteral("call sp_bill_lines_begin()"),
                   QStringLiteral("insert into tmp_bill_lines (op, id) select 'D', id from tb_in_out_detail where "
                                  "guid='MIX' and goods_id=3"),
                   QStringLiteral("insert into tmp_bill_lines (op, goods_id, quantity, amount) values ('I', 1, 6, 60)"),
                   QStringLiteral("call sp_save_bill_lines('MIX')"),
                   QStringLiteral("update tb_in_out_main set sign=19, out_store_id=1, create_date='2024-01-15 "
                                  "00:00:00' where guid='MIX'"),
                   QStringLiteral("update tb_in_out_detail set quantity=quantity+1 where guid='MIX' and goods_id=1")};
        // One call with a null guid updates lines of signs 0 and 19, deletes lines of signs 11 and
        // 20, and adds a cable line to the sign 11 and 20 documents.
        QTest::newRow("lines of several documents changed and deleted set-based in one call")
            << QStringList{QStringLiteral("call sp_bill_lines_begin()"),
                           QStringLiteral("insert into tmp_bill_lines (op, id, guid, goods_id, quantity, amount) "
                                          "select 'U', id, guid, goods_id, quantity + 1, amount + 10 from "
                                          "tb_in_out_detail where id in ({0}, {19})"),
                           QStringLiteral("insert into tmp_bill_lines (op, id, guid) select 'D', id, guid from "
                                          "tb_in_out_detail where id in ({11}, {20})"),
                           QStringLiteral("insert into tmp_bill_lines (op, guid, goods_id, quantity, amount) "
                                          "select 'I', guid, 2, 2, 20 from tb_in_out_main where sign in (11, 20)"),
                           QStringLiteral("call sp_save_bill_lines(null)")};
        // The session sets @stock_setwise itself and then writes lines plainly; the insert, update
        // and delete must still be counted.
        QTest::newRow("lines written straight while a session sets the set-based flag")
            << QStringList{QStringLiteral("set @stock_setwise = 1"),
                           QStringLiteral("insert into tb_in_out_detail (goods_id, guid, quantity, amount) "
                                          "select 2, guid, 6, 60 from tb_in_out_main where sign=1"),
                           QStringLiteral("update tb_in_out_detail set quantity=8 where id={0}"),
                           QStringLiteral("delete from tb_in_out_detail where id={11}")};
        // After a set-based save, upserts on existing ids take the update branch. The first flips
        // set_based while changing quantity and amount; the second flips it while moving the line
        // to a sign 0 document.
        QTest::newRow("lines changed by an insert's duplicate-key clause that changes set_based")
            << QStringList{QStringLiteral("call sp_bill_lines_begin()"),
                           QStringLiteral("insert into tmp_bill_lines (op, goods_id, quantity, amount) values "
                                          "('I', 2, 4, 40)"),
                           QStringLiteral("call sp_save_bill_lines((select guid from tb_in_out_main where sign=11 "
                                          "order by id limit 1))"),
                           QStringLiteral("insert into tb_in_out_detail (id, guid, goods_id, quantity, amount) "
                                          "select x.id, x.guid, 3, 1, 1 from (select id, guid from tb_in_out_detail "
                                          "where id={0} or set_based=1) x "
                                          "on duplicate key update quantity=9, amount=90, set_based=1-set_based"),
                           QStringLiteral("insert into tb_in_out_detail (id, guid, goods_id, quantity, amount) "
                                          "values ({11}, 'x', 3, 1, 1) on duplicate key update "
                                          "guid=(select guid from tb_in_out_main where sign=0 limit 1), "
                                          "set_based=1-set_based")};
        // The session sets @stock_untracked itself before deleting a header, a line and South's
        // opening stock.
        QTest::newRow("deletes after a session sets the former clearing's flag")
            << QStringList{QStringLiteral("set @stock_untracked = 1"),
                           QStringLiteral("delete from tb_in_out_main where sign=11"),
                           QStringLiteral("delete from tb_in_out_detail where id={0}"),
                           QStringLiteral("delete from tb_store_begin where store_id=2")};
        // sp_clear_data with only its eighth flag set, then a new receipt into South.
        QTest::newRow("documents cleared by the clearing, then new ones")
            << QStringList{QStringLiteral("call sp_clear_data(0, 0, 0, 0, 0, 0, 0, 1, 0)"),
                           QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, guid) values "
                                          "('2024-03-10 10:00:00', 0, 2, 'AFTER')"),
                           QStringLiteral("insert into tb_in_out_detail (goods_id, guid, quantity, amount) values (1, "
                                          "'AFTER', 2, 20)")};
        // sp_clear_data with only its seventh flag set, then the sign 0 headers are deleted.
        QTest::newRow("opening stock cleared by the clearing, then deletes")
            << QStringList{QStringLiteral("call sp_clear_data(0, 0, 0, 0, 0, 0, 1, 0, 0)"),
                           QStringLiteral("delete from tb_in_out_main where sign=0")};
    }
    void keptBalancesAgreeWithTheLines()
    {
        QFETCH(QStringList, changes);
        Fixture f;
        // Each {N} mark is replaced by the first line id of sign N, looked up just before its
        // statement runs, so earlier statements of the row can change which line it finds. replace
        // changes every copy of the same mark.
        const QRegularExpression lineRef(QStringLiteral("\\{(\\d+)\\}"));
        for (QString sql : changes) {
            for (auto m = lineRef.match(sql); m.hasMatch(); m = lineRef.match(sql))
                sql.replace(m.captured(0), lineOf(*f.c, m.captured(1).toInt()));
            try {
                // A failing statement fails the row with its SQL and the server's text, rather
                // than letting the exception leave the test.
                f.c->exec(sql);
            } catch (const db::Error &e) {
                QFAIL(qPrintable(sql + QStringLiteral(": ") + e.text()));
            }
        }
        // Both checks run after the whole row: the procedures against their ref_ twins, then the
        // kept tables against a rebuild.
        CHECKED(compareWithReference(*f.c));
        CHECKED(compareWithRebuilt(*f.c));
    }

    // A document is one header: a second header of its guid (a save sent again after its commit was
    // taken for lost) is refused and its lines are not counted twice.
    void aSecondHeaderOfOneGuidIsRefused()
    {
        Fixture f;
        f.c->exec(
            QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, guid) values "
                           "('2024-03-11 09:00:00', 0, 1, 'TWO')"));
        // The first header gets a line, so a doubled count would show in the kept tables.
        f.c->exec(
            QStringLiteral("insert into tb_in_out_detail (goods_id, guid, quantity, amount) values (1, 'TWO', 3, 30)"));
        const QStringList before = keptTables(*f.c);
        try {
            f.c->exec(
                QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, guid) values "
                               "('2024-03-11 09:00:00', 0, 1, 'TWO')"));
            QFAIL("a second header of one guid was stored");
        } catch (const db::Error &e) {
            // The refusal must be a duplicate key error, not some other failure.
            QVERIFY2(e.duplicateKey(), qPrintable(e.text()));
        }
        QCOMPARE(keptTables(*f.c), before);
        CHECKED(compareWithReference(*f.c));
    }

    // Balances made again from scratch (an upgraded installation) serve the procedures as well.
    void rebuiltBalancesServeTheProcedures()
    {
        Fixture f;
        // Empties the three kept tables and only resets the horizon's month, leaving its row in
        // place.
        f.c->exec(QStringLiteral("delete from tb_stock_balance"));
        f.c->exec(QStringLiteral("delete from tb_stock_day"));
        f.c->exec(QStringLiteral("delete from tb_stock_month"));
        f.c->exec(QStringLiteral("update tb_stock_horizon set month=null"));
        // The rebuild alone must bring back what the procedures read.
        f.c->exec(QStringLiteral("call sp_stock_rebuild()"));
        CHECKED(compareWithReference(*f.c));
    }

    // A save that fails leaves the balances as they were, whether the transaction is rolled back
    // or only its failed statement.
    void failedSaveLeavesTheBalances()
    {
        Fixture f;
        const QStringList before = keptTables(*f.c);
        // Everything from here runs in one transaction, so the rollback at the end can undo it.
        f.c->startTransaction();
        f.c->exec(
            QStringLiteral("insert into tb_in_out_main (create_date, sign, out_store_id, guid) values ('2024-03-30 "
                           "09:00:00', 11, 1, 'FAIL')"));
        f.c->exec(QStringLiteral(
            "insert into tb_in_out_detail (goods_id, guid, quantity, amount) values (1, 'FAIL', 3, 30)"));
        // line is the FAIL line just inserted, the highest id. The next insert writes line+1 first
        // and then line again, so its second row hits a duplicate key after its first was written.
        // The statement fails, but the transaction stays open.
        const int line = f.c->scalar(QStringLiteral("select max(id) from tb_in_out_detail")).toInt();
        QVERIFY_THROWS_EXCEPTION(db::Error,
                                 f.c->exec(QStringLiteral(
                                               "insert into tb_in_out_detail (id, goods_id, guid, quantity, amount) "
                                               "values (%1, 2, 'FAIL', 1, 10), (%2, 3, 'FAIL', 1, 10)")
                                               .arg(line + 1)
                                               .arg(line)));
        // With the failed statement gone and the first two inserts still uncommitted, the
        // procedures must still match their twins.
        CHECKED(compareWithReference(*f.c));
        f.c->rollback();
        // After the rollback the kept tables are as they were before the transaction.
        QCOMPARE(keptTables(*f.c), before);
    }

    // The set-based save writes the staged lines as staged, in order, and gives back each new line's
    // id by its seq; it refuses a staged line of another document, and a save rolled back, whole or
    // after its set-based part, leaves the balances as they were.
    void setBasedSaveWritesTheStagedLines()
    {
        Fixture f;
        db::Connection &c = *f.c;
        c.exec(
            QStringLiteral("insert into tb_in_out_main (create_date, sign, out_store_id, guid) values ('2024-03-20 "
                           "09:00:00', 11, 1, 'S')"));
        c.exec(QStringLiteral("call sp_bill_lines_begin()"));
        c.exec(QStringLiteral(
            "insert into tmp_bill_lines (op, goods_id, quantity, price, amount, out_reason, memo) values "
            "('I', 3, 1, 2, 2, '销售', 'a'), ('I', 1, 2, 10, 20, '销售', 'b'), ('I', 2, 3, 10, 30, '销售', 'c')"));
        // The save returns one row per new line holding its id, in staging order.
        const db::Result ids = c.query(QStringLiteral("call sp_save_bill_lines('S')"));
        QCOMPARE(ids.rows.size(), 3);
        QStringList lines;
        for (const auto &row : ids.rows)
            lines << c.scalar(QStringLiteral("select concat_ws('/', goods_id, quantity + 0, memo, create_date, guid) "
                                             "from tb_in_out_detail "
                                             "where id = ?"),
                              {row[0]})
                         .toString();
        // Lines keep the staging order and take the header's date and guid; quantity + 0 shows the
        // ten decimal places.
        QCOMPARE(lines, (QStringList{QStringLiteral("3/1.0000000000/a/2024-03-20 09:00:00/S"),
                                     QStringLiteral("1/2.0000000000/b/2024-03-20 09:00:00/S"),
                                     QStringLiteral("2/3.0000000000/c/2024-03-20 09:00:00/S")}));
        // The first new line has the lower id.
        QVERIFY(ids.rows[0][0].toInt() < ids.rows[1][0].toInt());
        CHECKED(compareWithReference(c));

        const QStringList before = keptTables(c);
        c.exec(QStringLiteral("call sp_bill_lines_begin()"));
        // Stages an update of a line from the sign 0 document but saves it under 'S'. The refusal
        // text says the detail was changed or deleted by another user and asks for a refresh.
        c.exec(QStringLiteral("insert into tmp_bill_lines (op, id, goods_id, quantity) values ('U', ?, 1, 1)"),
               {lineOf(c, 0)});
        try {
            c.exec(QStringLiteral("call sp_save_bill_lines('S')"));
            QFAIL("a line of another document was saved");
        } catch (const db::Error &e) {
            QCOMPARE(e.text(), QStringLiteral("单据明细已被其他用户修改或删除，请刷新后再保存!"));
        }
        // The refused save changed no kept row.
        QCOMPARE(keptTables(c), before);

        // a save rolled back after its lines were written, and one refused for a stock beyond its columns
        c.startTransaction();
        c.exec(
            QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, guid) values ('2024-03-21 "
                           "09:00:00', 0, 2, 'R')"));
        c.exec(QStringLiteral("call sp_bill_lines_begin()"));
        c.exec(QStringLiteral(
            "insert into tmp_bill_lines (op, goods_id, quantity, amount) values ('I', 1, 5, 50), ('I', 2, 1, 10)"));
        // R's two lines are saved. Then, with no begin in between, two rice lines of 9999999999
        // each are staged, a stock beyond what the columns hold, and the save is refused.
        c.exec(QStringLiteral("call sp_save_bill_lines('R')"));
        c.exec(
            QStringLiteral("insert into tmp_bill_lines (op, goods_id, quantity, amount) values ('I', 3, 9999999999, "
                           "1), ('I', 3, 9999999999, 1)"));
        try {
            c.exec(QStringLiteral("call sp_save_bill_lines('R')"));
            QFAIL("a stock beyond its columns was saved");
        } catch (const db::Error &e) {
            QVERIFY2(e.text().contains(QStringLiteral("货品库存超出范围")), qPrintable(e.text()));
        }
        // Inside the still-open transaction R still has its two lines and tb_stock_setwise is
        // empty, so the refused save left no staged mark.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from tb_in_out_detail where guid='R'")).toInt(), 2);
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from tb_stock_setwise")).toInt(), 0);
        CHECKED(compareWithReference(c));
        c.rollback();
        // The rollback returns the kept tables to their state before R, and they still match a
        // rebuild.
        QCOMPARE(keptTables(c), before);
        CHECKED(compareWithRebuilt(c));
    }

    // A stock beyond what the stock list's columns hold is refused at the posting, in Chinese, and
    // the refused statement leaves the balances as they were.
    void aStockBeyondItsColumnsIsRefused_data()
    {
        QTest::addColumn<QString>("posting");
        // The receipt line's %1 becomes the guid of the document that brings the cables to the
        // limit; the opening-stock row adds its one cable directly.
        QTest::newRow("receipt line") << QStringLiteral(
            "insert into tb_in_out_detail (goods_id, guid, quantity, amount) values (2, '%1', 1, 1)");
        QTest::newRow("opening stock") << QStringLiteral(
            "insert into tb_store_begin (store_id, goods_id, quantity, amount) values (1, 2, 1, 1)");
    }
    void aStockBeyondItsColumnsIsRefused()
    {
        QFETCH(QString, posting);
        Fixture f;
        // the cable in the north warehouse brought to 9999999999, the most the columns hold
        const double held = f.c
                                ->scalar(QStringLiteral(
                                    "select stock_quantity from tb_stock_balance where store_id = 1 and goods_id = 2"))
                                .toDouble();
        // The quantity added is the limit minus what North holds, so the balance lands exactly on
        // 9999999999.
        const QString guid = addDocument(*f.c, 0, QStringLiteral("2024-03-20 10:00:00"), North, QVariant(),
                                         {{Cable, 9999999999.0 - held, 1}});
        QCOMPARE(f.c->scalar(QStringLiteral(
                                 "select stock_quantity from tb_stock_balance where store_id = 1 and goods_id = 2"))
                     .toString(),
                 QStringLiteral("9999999999"));
        const QStringList before = keptTables(*f.c);
        try {
            // Either posting adds one cable to North, one past the limit.
            f.c->exec(posting.contains(QLatin1String("%1")) ? posting.arg(guid) : posting);
            QFAIL("the posting went through");
        } catch (const db::Error &e) {
            QVERIFY2(e.text().contains(QStringLiteral("货品库存超出范围")), qPrintable(e.text()));
        }
        // The refused statement left every kept row as it was.
        QCOMPARE(keptTables(*f.c), before);
    }

    // The same clerks saving as the document window does, through the client's rerun: header, lines
    // in opposite orders, the header's stamp; then each saves one of its documents again with its
    // lines changed. Whatever conflicts the server finds, none reaches a clerk and every line counts.
    void concurrentSavesThroughTheRerunAllGoThrough()
    {
        Fixture f;
        constexpr int kClients = 8;
        constexpr int kDocuments = 10;
        std::vector<std::unique_ptr<db::Connection>> clients;
        // Each client has its own connection; the threads share only errors, which errorsLock
        // guards.
        for (int i = 0; i < kClients; ++i)
            clients.push_back(f.t.connect());
        QStringList errors;
        std::mutex errorsLock;
        std::vector<std::thread> threads;
        for (int i = 0; i < kClients; ++i) {
            threads.emplace_back([&, i] {
                db::Connection &c = *clients[i];
                // Seeded by client number, so every run draws the same warehouses.
                QRandomGenerator rnd(i + 101);
                QList<int> goods{1, 2, 3};
                // Odd clients write the goods in reverse order, the pattern that lets two
                // transactions wait on each other.
                if (i % 2)
                    std::reverse(goods.begin(), goods.end());
                try {
                    for (int n = 0; n < kDocuments; ++n) {
                        // Even documents are receipts into store and odd ones are issues from it,
                        // all dated 5 March.
                        const int sign = n % 2 ? 11 : 0;
                        const int store = 1 + rnd.bounded(2);
                        const QString guid = QStringLiteral("RR-%1-%2").arg(i).arg(n);
                        // Each document is one runTransaction call; a db::Error that gets out
                        // stops this client and is collected.
                        db::runTransaction(c, [&] {
                            c.exec(QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, "
                                                  "out_store_id, guid) "
                                                  "values ('2024-03-05 10:00:00', ?, ?, ?, ?)"),
                                   {sign, sign == 0 ? QVariant(store) : QVariant(),
                                    sign == 0 ? QVariant() : QVariant(store), guid});
                            for (int g : goods)
                                c.exec(QStringLiteral("insert into tb_in_out_detail (goods_id, guid, quantity, amount) "
                                                      "values (?, ?, 1, 10)"),
                                       {g, guid});
                            // The header's change_stamp is set last, after its lines.
                            c.exec(QStringLiteral("update tb_in_out_main set change_stamp=? where guid=?"),
                                   {n + 1, guid});
                        });
                    }
                    // Each client saves its first document again: it locks the header with for
                    // update, adds 1 and 5 to each line, then stamps 99.
                    const QString again = QStringLiteral("RR-%1-0").arg(i);
                    db::runTransaction(c, [&] {
                        c.query(QStringLiteral("select change_stamp from tb_in_out_main where guid=? for update"),
                                {again});
                        for (int g : goods)
                            c.exec(QStringLiteral("update tb_in_out_detail set quantity=quantity+1, amount=amount+5 "
                                                  "where guid=? and goods_id=?"),
                                   {again, g});
                        c.exec(QStringLiteral("update tb_in_out_main set change_stamp=99 where guid=?"), {again});
                    });
                } catch (const db::Error &e) {
                    std::lock_guard<std::mutex> l(errorsLock);
                    errors << e.text();
                }
            });
        }
        for (auto &t : threads)
            t.join();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(f.c->scalar(QStringLiteral("select count(*) from tb_in_out_main where guid like 'RR-%'")).toInt(),
                 kClients * kDocuments);
        // 8 clients × 10 documents × 3 lines of quantity 1 give 240. Each client's re-save adds 1
        // to 3 lines, 24 more, for 264.
        QCOMPARE(f.c->scalar(QStringLiteral("select sum(quantity) from tb_in_out_detail where guid like 'RR-%'"))
                     .toDouble(),
                 double(kClients * kDocuments * 3 + kClients * 3));
        CHECKED(compareWithReference(*f.c));
        CHECKED(compareWithRebuilt(*f.c));
    }

    // Clerks saving documents of the same goods at once, the lines in opposite orders and with
    // transfers between the warehouses: every save goes through and every line counts.
    void concurrentSavesAllCount()
    {
        Fixture f;
        constexpr int kClients = 8;
        constexpr int kDocuments = 15;
        std::vector<std::unique_ptr<db::Connection>> clients;
        for (int i = 0; i < kClients; ++i)
            clients.push_back(f.t.connect());
        std::atomic<int> failures{0};
        QStringList errors;
        std::mutex errorsLock;
        std::vector<std::thread> threads;
        for (int i = 0; i < kClients; ++i) {
            threads.emplace_back([&, i] {
                db::Connection &c = *clients[i];
                QRandomGenerator rnd(i + 1);
                try {
                    for (int n = 0; n < kDocuments; ++n) {
                        // kind 0, 1 or 2 chooses a receipt, an issue or a transfer.
                        const int kind = rnd.bounded(3);
                        const int sign = kind == 0 ? 0 : kind == 1 ? 11 : 19;
                        const int store = 1 + rnd.bounded(2);
                        const QString guid = QStringLiteral("CC-%1-%2").arg(i).arg(n);
                        c.startTransaction();
                        // Days 1 to 28 are padded to two digits, so 5 gives 2024-03-05. Only
                        // issues leave in_store_id null and only receipts leave out_store_id null;
                        // a transfer moves goods from 3-store, the other warehouse, into store.
                        c.exec(QStringLiteral(
                                   "insert into tb_in_out_main (create_date, sign, in_store_id, out_store_id, guid) "
                                   "values (?, ?, ?, ?, ?)"),
                               {QStringLiteral("2024-03-%1 10:00:00").arg(1 + rnd.bounded(28), 2, 10, QLatin1Char('0')),
                                sign, sign == 11 ? QVariant() : QVariant(store),
                                sign == 0 ? QVariant() : QVariant(3 - store), guid});
                        QList<int> goods{1, 2, 3};
                        if (i % 2)
                            std::reverse(goods.begin(), goods.end());
                        for (int g : goods)
                            c.exec(QStringLiteral("insert into tb_in_out_detail (goods_id, guid, quantity, amount) "
                                                  "values (?, ?, 1, 10)"),
                                   {g, guid});
                        // One commit per document; a db::Error ends this client's loop and counts
                        // as a failure.
                        c.commit();
                    }
                } catch (const db::Error &e) {
                    ++failures;
                    std::lock_guard<std::mutex> l(errorsLock);
                    errors << e.text();
                }
            });
        }
        for (auto &t : threads)
            t.join();
        // failures counts the clients that stopped, and errors holds their texts for the message.
        QVERIFY2(failures == 0, qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(f.c->scalar(QStringLiteral("select count(*) from tb_in_out_main where guid like 'CC-%'")).toInt(),
                 kClients * kDocuments);
        CHECKED(compareWithReference(*f.c));
        CHECKED(compareWithRebuilt(*f.c));
    }

    // A document dated before 1970 is refused in Chinese, new or changed, and the balances stay;
    // 1970-01-01 itself posts.
    void aDateBefore1970IsRefused_data()
    {
        QTest::addColumn<QString>("change");
        // Two new headers and one changed date, all before 1970.
        QTest::newRow("new, 1900") << QStringLiteral(
            "insert into tb_in_out_main (create_date, sign, in_store_id, guid) values ('1900-01-02 00:00:00', 0, 1, "
            "'OLD')");
        QTest::newRow("new, year 1") << QStringLiteral(
            "insert into tb_in_out_main (create_date, sign, in_store_id, guid) values ('0001-01-01 00:00:00', 0, 1, "
            "'OLD')");
        QTest::newRow("changed, 1969") << QStringLiteral(
            "update tb_in_out_main set create_date = '1969-12-31 23:59:59' where sign = 11");
    }
    void aDateBefore1970IsRefused()
    {
        QFETCH(QString, change);
        Fixture f;
        const QStringList before = keptTables(*f.c);
        try {
            f.c->exec(change);
            QFAIL("the date went through");
        } catch (const db::Error &e) {
            // The refusal text is compared exactly; it says the date may not be earlier than 1
            // January 1970.
            QCOMPARE(e.text(), QStringLiteral("单据日期不能早于1970年1月1日，请修改后再保存!"));
        }
        QCOMPARE(keptTables(*f.c), before);
        // 1970-01-01 00:00:00 itself is accepted; both sign 11 documents move there before the
        // checks.
        f.c->exec(QStringLiteral("update tb_in_out_main set create_date = '1970-01-01 00:00:00' where sign = 11"));
        CHECKED(compareWithReference(*f.c));
        CHECKED(compareWithRebuilt(*f.c));
    }

    // The clearing stopped half way, by a kill of its statement or of its connection, leaves every
    // table as it was and no mark: deletes after it on the same connection keep the balances.
    void aClearingStoppedHalfWayLeavesNothing_data()
    {
        QTest::addColumn<QString>("kill");
        QTest::newRow("statement") << QStringLiteral("kill query %1");
        QTest::newRow("connection") << QStringLiteral("kill connection %1");
    }
    void aClearingStoppedHalfWayLeavesNothing()
    {
        QFETCH(QString, kill);
        Fixture f;
        // the log goes last: its delete waits long enough for the kill
        f.c->exec(QStringLiteral(
            "insert into tb_user_log (a_time, module, action, user_name) values (now(), '仓库', '浏览', 'x')"));
        // The trigger sleeps 3 seconds for each deleted log row, and the log holds the one row
        // just inserted.
        f.c->exec(QStringLiteral("create trigger tr_log_slow before delete on tb_user_log for each row do sleep(3)"));
        const QStringList before = keptTables(*f.c);
        // The line count is kept so the test can show afterwards that the clearing deleted none.
        const int lines = f.c->scalar(QStringLiteral("select count(*) from tb_in_out_detail")).toInt();
        auto clerk = f.t.connect();
        // The clerk's server-side id, used to find it in the process list and to kill it.
        const QVariant id = clerk->scalar(QStringLiteral("select connection_id()"));
        std::thread clearing([&] {
            try {
                // Every flag is set. The error raised when the kill lands is expected and
                // swallowed.
                clerk->exec(QStringLiteral("call sp_clear_data(1, 1, 1, 1, 1, 1, 1, 1, 1)"));
            } catch (const db::Error &) {
            }
        });
        // Joins the clearing thread on every way out of the test, including a failing QTRY that
        // returns early, since destroying a joinable std::thread calls std::terminate.
        struct Join {
            std::thread &t;
            ~Join() { t.join(); }
        } join{clearing};
        // every other group deleted, the log's delete asleep
        QTRY_VERIFY_WITH_TIMEOUT(f.c->scalar(QStringLiteral("select count(*) from information_schema.processlist "
                                                            "where id = ? and state = 'User sleep'"),
                                             {id})
                                         .toInt()
                                     == 1,
                                 10000);
        // Sent once the clerk is seen asleep, so the clearing is stopped inside its last delete.
        f.c->exec(kill.arg(id.toString()));
        // Joined here, then replaced by a thread that ends at once, so Join's destructor still has
        // a joinable thread; joining a finished one again would throw.
        clearing.join();
        clearing = std::thread([] {});
        // For a connection kill, waits until the server drops the clerk. A query kill keeps the
        // connection, so that case passes at once.
        QTRY_COMPARE_WITH_TIMEOUT(f.c->scalar(QStringLiteral(
                                                  "select count(*) from information_schema.processlist where id = ?"),
                                              {id})
                                              .toInt()
                                          == 0
                                      || kill.startsWith(QLatin1String("kill query")),
                                  true, 10000);
        // No line was deleted, nothing stayed in tb_stock_setwise, and the kept tables are as they
        // were before.
        QCOMPARE(f.c->scalar(QStringLiteral("select count(*) from tb_in_out_detail")).toInt(), lines);
        QCOMPARE(f.c->scalar(QStringLiteral("select count(*) from tb_stock_setwise")).toInt(), 0);
        QCOMPARE(keptTables(*f.c), before);
        // After a query kill the clerk's session is still usable, and its later deletes must keep
        // the balances right.
        if (kill.startsWith(QLatin1String("kill query"))) {
            clerk->exec(QStringLiteral("delete from tb_in_out_main where sign=0"));
            clerk->exec(QStringLiteral("delete from tb_store_begin where store_id=1"));
        }
        f.c->exec(QStringLiteral("drop trigger tr_log_slow"));
        CHECKED(compareWithReference(*f.c));
        CHECKED(compareWithRebuilt(*f.c));
    }

    // Clerks posting and deleting documents of the same goods in both warehouses at once, back-dated
    // into earlier months, the lines in opposite orders, transfers both ways, deleted header first
    // or lines first: no posting waits on another warehouse's rows, so none is refused as a deadlock.
    void concurrentPostingsAndDeletesNeverDeadlock()
    {
        Fixture f;
        constexpr int kClients = 8;
        constexpr int kRounds = 12;
        std::vector<std::unique_ptr<db::Connection>> clients;
        for (int i = 0; i < kClients; ++i)
            clients.push_back(f.t.connect());
        QStringList errors;
        std::mutex errorsLock;
        std::vector<std::thread> threads;
        for (int i = 0; i < kClients; ++i) {
            threads.emplace_back([&, i] {
                db::Connection &c = *clients[i];
                QRandomGenerator rnd(100 + i);
                QStringList posted;
                for (int n = 0; n < kRounds; ++n) {
                    try {
                        // n mod 3 picks a receipt, an issue or a transfer.
                        const int sign = n % 3 == 0 ? 0 : n % 3 == 1 ? 11 : 19;
                        // store alternates with i+n, so each client posts to both warehouses.
                        const int store = 1 + (i + n) % 2;
                        const QString guid = QStringLiteral("DL-%1-%2").arg(i).arg(n);
                        // goods 1 to 3 have movements of the fixture, 7 to 9 only these
                        QList<int> goods{1, 7, 2, 8, 3, 9};
                        if (i % 2)
                            std::reverse(goods.begin(), goods.end());
                        // every other client saves its lines set-based
                        const bool setBased = i % 4 >= 2;
                        c.startTransaction();
                        // Months 1 to 4 and days 10 to 27, such as 2024-02-15, so postings reach
                        // back into January and February and ahead into April.
                        c.exec(QStringLiteral(
                                   "insert into tb_in_out_main (create_date, sign, in_store_id, out_store_id, guid) "
                                   "values (?, ?, ?, ?, ?)"),
                               {QStringLiteral("2024-0%1-%2 10:00:00")
                                    .arg(1 + rnd.bounded(4))
                                    .arg(10 + rnd.bounded(18)),
                                sign, sign == 11 ? QVariant() : QVariant(store),
                                sign == 0 ? QVariant() : QVariant(3 - store), guid});
                        // Set-based clients stage each line and save them with one call; the
                        // others insert their lines straight.
                        if (setBased)
                            c.exec(QStringLiteral("call sp_bill_lines_begin()"));
                        for (int g : goods)
                            c.exec(setBased ? QStringLiteral("insert into tmp_bill_lines (op, goods_id, quantity, "
                                                             "amount) values ('I', ?, 1, 10)")
                                            : QStringLiteral("insert into tb_in_out_detail (goods_id, guid, quantity, "
                                                             "amount) values (?, ?, 1, 10)"),
                                   setBased ? QVariantList{g} : QVariantList{g, guid});
                        if (setBased)
                            c.exec(QStringLiteral("call sp_save_bill_lines(?)"), {guid});
                        c.commit();
                        posted << guid;
                        // Every odd round deletes one document this client posted, picked at
                        // random and possibly the one just posted.
                        if (n % 2 == 1) {
                            const QString gone = posted.takeAt(rnd.bounded(int(posted.size())));
                            const QString header = QStringLiteral("delete from tb_in_out_main where guid=?");
                            const QString lines = QStringLiteral("delete from tb_in_out_detail where guid=?");
                            c.startTransaction();
                            // Set-based clients delete the lines through a 'D' staging and then
                            // the header. Plain clients delete the header first when odd and the
                            // lines first when even.
                            if (setBased) {
                                c.exec(QStringLiteral("call sp_bill_lines_begin()"));
                                c.exec(QStringLiteral("insert into tmp_bill_lines (op, id) select 'D', id from "
                                                      "tb_in_out_detail where guid=?"),
                                       {gone});
                                c.exec(QStringLiteral("call sp_save_bill_lines(?)"), {gone});
                                c.exec(header, {gone});
                            } else {
                                c.exec(i % 2 ? header : lines, {gone});
                                c.exec(i % 2 ? lines : header, {gone});
                            }
                            c.commit();
                        }
                    } catch (const db::Error &e) {
                        // The rollback is tried on its own because it can also fail after a server
                        // error; the client then goes on with its next round.
                        try {
                            c.rollback();
                        } catch (const db::Error &) {
                        }
                        std::lock_guard<std::mutex> l(errorsLock);
                        errors << e.text();
                    }
                }
            });
        }
        for (auto &t : threads)
            t.join();
        // Any error, a deadlock among them, fails the test with every message.
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        CHECKED(compareWithReference(*f.c));
        CHECKED(compareWithRebuilt(*f.c));
    }
};

// Gives this suite a main of its own, with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(tst_Balances)
#include "tst_balances.moc"
