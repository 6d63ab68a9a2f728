/*
 * Builds the stock test data. createClientTempTables makes the client's session-only work tables,
 * fill inserts warehouses, a category tree, goods, opening stock and a spread of documents, and
 * addDocument writes one header with its lines under a fresh guid. fill inserts fixed ids matching
 * the enums of StockFixture.h and hangs its categories below the seeded top category, so it
 * expects those ids to be free. Documents fall before, inside and after March 2024, so period
 * reports meet all three cases.
 */
#include "StockFixture.h"

#include <QUuid>

namespace stockfixture {

// Temporary tables belong to the connection passed in and disappear when it closes, so they must
// be made on the connection that later uses them.
void createClientTempTables(db::Connection &c)
{
    c.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE temp_store_goods (id int(11) NOT NULL AUTO_INCREMENT, goods_id int(11) DEFAULT NULL, "
        "store_id int(11) DEFAULT NULL, quantity decimal(20,10) DEFAULT NULL, amount decimal(20,10) DEFAULT NULL, "
        "PRIMARY KEY (id)) ENGINE=InnoDB AUTO_INCREMENT=103 DEFAULT CHARSET=utf8"));
    // temp_store_hz and temp_store_hz2 are made from one column list; only the name differs.
    for (const char *name : {"temp_store_hz", "temp_store_hz2"})
        c.exec(QStringLiteral(
                   "CREATE TEMPORARY TABLE %1 (id int(11) NOT NULL AUTO_INCREMENT, goods_id int(11) DEFAULT NULL, "
                   "store_id int(11) DEFAULT NULL, start_quantity decimal(20,10) DEFAULT NULL, "
                   "start_amount decimal(20,10) DEFAULT NULL, in_quantity decimal(20,10) DEFAULT NULL, "
                   "in_amount decimal(20,10) DEFAULT NULL, out_quantity decimal(20,10) DEFAULT NULL, "
                   "end_quantity decimal(20,10) DEFAULT NULL, end_amount decimal(20,10) DEFAULT NULL, "
                   "out_amount decimal(20,10) DEFAULT NULL, sign int(11) DEFAULT NULL, PRIMARY KEY (id)) "
                   "ENGINE=InnoDB AUTO_INCREMENT=703 DEFAULT CHARSET=utf8")
                   .arg(QLatin1String(name)));
}

QString addDocument(db::Connection &c, int sign, const QString &date, QVariant inStore, QVariant outStore,
                    const QVector<Line> &lines, const QString &billNo)
{
    // Id128 gives 32 hex digits without braces or dashes, upper-cased here. The same guid ties the
    // header to each of its lines.
    const QString guid = QUuid::createUuid().toString(QUuid::Id128).toUpper();
    // Creator 3, customer 1, department 1 and employee 4 are fixed ids, rows that fill inserts.
    // Without billNo the number is NO<sign>-<date>; for example, sign 11 on 2024-03-14 gives
    // NO11-2024-03-14, so two documents of one sign on one day would share a number.
    c.exec(QStringLiteral("INSERT INTO tb_in_out_main (create_date, crater_id, in_store_id, out_store_id, customer_id, "
                          "depart_id, emp_id, sign, memo, bill_no, original_bill_no, guid) "
                          "VALUES (?, 3, ?, ?, 1, 1, 4, ?, ?, ?, ?, ?)"),
           {date, inStore, outStore, sign, QStringLiteral("单据备注%1").arg(sign),
            billNo.isEmpty() ? QStringLiteral("NO%1-%2").arg(sign).arg(date.left(10)) : billNo,
            QStringLiteral("原%1").arg(sign), guid});
    // Price is amount over quantity, or 0 for a zero quantity to avoid dividing by zero: {Phone,
    // 4, 40} gets 10. in_reason is set below sign 10 and for 19 and 20, and out_reason for 10 to
    // 19, so a sign 19 line carries both and a sign 20 line only in_reason.
    for (const Line &l : lines)
        c.exec(QStringLiteral("INSERT INTO tb_in_out_detail (goods_id, guid, quantity, price, amount, in_reason, "
                              "out_reason, memo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {l.goods, guid, l.quantity, l.quantity != 0 ? l.amount / l.quantity : 0.0, l.amount,
                sign < 10 || sign == 19 || sign == 20 ? QVariant(QStringLiteral("入%1").arg(sign)) : QVariant(),
                sign >= 10 && sign <= 19 ? QVariant(QStringLiteral("出%1").arg(sign)) : QVariant(),
                QStringLiteral("行备注")});
    return guid;
}

void fill(db::Connection &c)
{
    c.exec(
        QStringLiteral("INSERT INTO tb_store (id, store_no, store_name, is_stop, del) VALUES "
                       "(1, '01', '北仓', 0, 0), (2, '02', '南仓', 0, 0)"));
    // categories below the seeded top category (id 1, "000")
    c.exec(
        QStringLiteral("INSERT INTO tb_goods_class (id, class_no, class_name, parent_id) VALUES "
                       "(2, '000001', '电子', 1), (3, '000001001', '手机', 2), (4, '000002', '食品', 1)"));
    // Phone sits in 000001001 under 000001, Cable in 000001 itself and Rice in 000002, so each
    // level of the tree holds goods.
    c.exec(
        QStringLiteral("INSERT INTO tb_goods (id, goods_no, goods_name, class_id, is_stop, del) VALUES "
                       "(1, 'P1', '手机', 3, 0, 0), (2, 'C1', '数据线', 2, 0, 0), (3, 'R1', '大米', 4, 0, 0)"));
    c.exec(QStringLiteral("INSERT INTO tb_customer (id, customer_name) VALUES (1, '华东商贸')"));
    c.exec(QStringLiteral("INSERT INTO tb_depart (id, depart_name) VALUES (1, '销售部')"));
    c.exec(
        QStringLiteral("INSERT INTO tb_employee (id, emp_no, emp_name) VALUES (3, 'e3', '张三'), (4, 'e4', '李四')"));
    // Opening stock: North holds 10 phones worth 100 and 20 rice worth 40, and South holds 5
    // phones worth 50. No warehouse starts with cables.
    c.exec(
        QStringLiteral("INSERT INTO tb_store_begin (store_id, goods_id, quantity, price, amount) VALUES "
                       "(1, 1, 10, 10, 100), (2, 1, 5, 10, 50), (1, 3, 20, 2, 40)"));
    // A null QVariant for the warehouse side a document does not use.
    const QVariant none;
    // before the period
    addDocument(c, 0, QStringLiteral("2024-02-10 09:00:00"), North, none, {{Phone, 4, 40}, {Cable, 3, 30}});
    // Before March, North takes in 4 phones and 3 cables and then issues 2 phones, so these move
    // the stock the period starts with.
    addDocument(c, 11, QStringLiteral("2024-02-15 09:00:00"), none, North, {{Phone, 2, 20}});
    // inside the period: every other type once
    addDocument(c, 1, QStringLiteral("2024-03-02 00:00:00"), North, none, {{Phone, 1, 10}});
    addDocument(c, 2, QStringLiteral("2024-03-03 10:00:00"), South, none, {{Cable, 6, 60}});
    addDocument(c, 3, QStringLiteral("2024-03-04 10:00:00"), North, none, {{Rice, 2, 4}});
    addDocument(c, 4, QStringLiteral("2024-03-05 10:00:00"), South, none, {{Phone, 5, 50}});
    addDocument(c, 5, QStringLiteral("2024-03-06 10:00:00"), North, none, {{Cable, 2, 20}});
    addDocument(c, 10, QStringLiteral("2024-03-07 10:00:00"), none, North, {{Rice, 1, 2}});
    addDocument(c, 12, QStringLiteral("2024-03-08 10:00:00"), none, South, {{Cable, 1, 10}});
    addDocument(c, 13, QStringLiteral("2024-03-09 10:00:00"), none, North, {{Phone, 1, 10}});
    addDocument(c, 14, QStringLiteral("2024-03-10 10:00:00"), none, South, {{Phone, 2, 20}});
    addDocument(c, 15, QStringLiteral("2024-03-11 10:00:00"), none, North, {{Cable, 3, 30}});
    // The sign 19 document sends 3 phones out of North into South.
    addDocument(c, 19, QStringLiteral("2024-03-12 10:00:00"), South, North, {{Phone, 3, 30}});
    // Sign 20 mixes a negative phone line with a positive rice line in one document.
    addDocument(c, 20, QStringLiteral("2024-03-13 10:00:00"), North, none, {{Phone, -1, -10}, {Rice, 2, 4}});
    // A second sign 11 document, from South, at the last second of 14 March, so its day is the
    // 14th and not the 15th.
    addDocument(c, 11, QStringLiteral("2024-03-14 23:59:59"), none, South, {{Phone, 1, 10}});
    // the first moment after the period: current stock only
    addDocument(c, 0, QStringLiteral("2024-04-01 00:00:00"), North, none, {{Phone, 100, 1000}});
}

}  // namespace stockfixture
