#pragma once
// A signed-in administrator over one database shared by the tests of the executable (making a
// database takes seconds), emptied of business rows before each test, with helpers that add the
// catalogue rows and documents that the queries read.

#include "core/BaseWindowsFixture.h"

#include <QUuid>

struct QueriesFixture : BaseWindowsFixture {
    QueriesFixture() { signIn(1); }

    // Empties what the tests fill; the seed rows stay.
    void wipe()
    {
        for (const char *t : {"tb_in_out_main", "tb_in_out_detail", "tb_customer", "tb_goods", "tb_depart", "tb_store",
                              "tb_user_log", "tb_user"})
            c->exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        c->exec(QStringLiteral("delete from tb_employee where emp_no not in ('admin', 'test')"));
        c->exec(QStringLiteral("delete from tb_customer_class where class_no<>'000'"));
        c->exec(QStringLiteral("delete from tb_goods_class where class_no<>'000'"));
        p.clear();
        p.answers.clear();
    }

    int insert(const QString &sql, const QVariantList &params)
    {
        c->exec(sql, params);
        return int(c->lastInsertId());
    }
    // A category under the top category "000" (id 1) of tb_customer_class or tb_goods_class.
    int addClass(const QString &table, const QString &no, const QString &name, int parent = 1)
    {
        return insert(QStringLiteral(
                          "insert into %1 (class_no, class_name, parent_id, is_stop, del) values (?, ?, ?, 0, 0)")
                          .arg(table),
                      {no, name, parent});
    }
    int addCustomer(const QString &name, const QVariant &classId = QVariant())
    {
        return insert(QStringLiteral(
                          "insert into tb_customer (customer_name, class_id, is_stop, del) values (?, ?, 0, 0)"),
                      {name, classId});
    }
    int addDepart(const QString &name)
    {
        return insert(QStringLiteral("insert into tb_depart (depart_name, is_stop, del) values (?, 0, 0)"), {name});
    }
    int addEmployee(const QString &name)
    {
        return insert(QStringLiteral("insert into tb_employee (emp_no, emp_name, is_stop, del) values (?, ?, 0, 0)"),
                      {name.left(10), name});
    }
    int addGoods(const QString &no, const QString &name, const QVariant &classId = QVariant())
    {
        return insert(QStringLiteral(
                          "insert into tb_goods (goods_no, goods_name, model, specs, unit, class_id, is_stop, "
                          "del) values (?, ?, 'M', 'S', '个', ?, 0, 0)"),
                      {no, name, classId});
    }

    struct Doc {
        int sign = 0;
        QString date;  // "yyyy-MM-dd hh:mm:ss"
        QVariant customer, depart, inStore, outStore, crater;
        QString billNo;
        QString guid;  // empty: a new one
    };
    // A header; returns its id (the guid is left in d.guid).
    int addHeader(Doc &d)
    {
        if (d.guid.isEmpty())
            d.guid = QUuid::createUuid().toString(QUuid::Id128).toUpper();
        if (d.billNo.isEmpty())
            d.billNo = QStringLiteral("B%1-%2").arg(d.sign).arg(d.guid.left(6));
        return insert(QStringLiteral("insert into tb_in_out_main (create_date, crater_id, in_store_id, out_store_id, "
                                     "customer_id, depart_id, sign, bill_no, guid) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {d.date, d.crater, d.inStore, d.outStore, d.customer, d.depart, d.sign, d.billNo, d.guid});
    }
    // A line of the document: the reasons as the document types give them ("入"/"出" and the type).
    int addLine(const Doc &d, int goods, double quantity, double amount, const QString &memo = QStringLiteral("备注"))
    {
        const bool in = d.sign < 10 || d.sign >= 19;
        const bool out = d.sign >= 10 && d.sign <= 19;
        return insert(QStringLiteral(
                          "insert into tb_in_out_detail (goods_id, guid, quantity, price, amount, in_reason, "
                          "out_reason, memo) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {goods, d.guid, quantity, quantity != 0 ? amount / quantity : 0.0, amount,
                       in ? QVariant(QStringLiteral("入%1").arg(d.sign)) : QVariant(),
                       out ? QVariant(QStringLiteral("出%1").arg(d.sign)) : QVariant(), memo});
    }
    // A document of one line.
    int addDoc(int sign, const QString &date, const QVariant &customer, const QVariant &depart, int goods,
               double quantity, double amount)
    {
        Doc d;
        d.sign = sign;
        d.date = date;
        d.customer = customer;
        d.depart = depart;
        addHeader(d);
        return addLine(d, goods, quantity, amount);
    }
};

// The executable's fixture, emptied by each call.
QueriesFixture &freshFixture();
