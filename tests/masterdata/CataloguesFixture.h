#pragma once
// A fresh database with a signed-in user, the current folder in a scratch folder (layouts), rows
// added as another client would, and helpers that drive a list window's grid as a user does.

#include "core/BaseWindowsFixture.h"
#include "support/CellTyping.h"

#include "support/ModalHelper.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTableView>
#include <QtTest>

struct CataloguesFixture : BaseWindowsFixture {
    // without the seeded employees, whose rows have no department
    CataloguesFixture() { c->exec(QStringLiteral("delete from tb_employee")); }

    // A user of a role holding the given rights on one module.
    void signInOn(const QString &module, bool edit, bool del)
    {
        const int role = addRole(QStringLiteral("库管"));
        c->exec(QStringLiteral("insert into tb_role_rights (role_id, module, can_read, can_edit, can_del, can_print, "
                               "can_export) values (?, ?, 1, ?, ?, 0, 0)"),
                {role, module, edit, del});
        signIn(role);
    }
    int insert(const QString &sql, const QVariantList &params)
    {
        c->exec(sql, params);
        return int(c->lastInsertId());
    }
    int addDepart(const QString &no, const QString &name, bool stopped = false, bool deleted = false)
    {
        return insert(QStringLiteral(
                          "insert into tb_depart (depart_no, depart_name, is_stop, del) values (?, ?, ?, ?)"),
                      {no, name, stopped, deleted});
    }
    int addEmployee(const QString &no, const QString &name, int depart, bool stopped = false, bool deleted = false)
    {
        return insert(QStringLiteral("insert into tb_employee (emp_no, emp_name, depart_id, is_stop, del) "
                                     "values (?, ?, ?, ?, ?)"),
                      {no, name, depart, stopped, deleted});
    }
    int addUnit(const QString &name, bool stopped = false, bool deleted = false)
    {
        return insert(QStringLiteral("insert into tb_unit (unit_name, is_stop, del) values (?, ?, ?)"),
                      {name, stopped, deleted});
    }
    QVariant value(const QString &table, int id, const QString &column)
    {
        db::Result r =
            c->query(QStringLiteral("select %1 from %2 where id=?").arg(db::quoteName(column), db::quoteName(table)),
                     {id});
        return r.rowCount() ? r.value(0, 0) : QVariant();
    }
    QStringList column(const QString &sql, const QVariantList &params = {})
    {
        db::Result r = c->query(sql, params);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }
};

// The values of one field over every row of a dataset, in order.
inline QStringList fieldValues(const db::Dataset &ds, const QString &field)
{
    QStringList out;
    const int fi = ds.field(field).index();
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.valueAt(r, fi).toString();
    return out;
}

// Types text into a grid cell as a user does and leaves it with Tab.
inline void typeIntoCell(TfrmBaseList &w, int row, const QString &field, const QString &text)
{
    QTableView *v = w.cxGrid1->view();
    testsupport::typeIntoCell(v, v->model()->index(row, w.cxGrid1->columnOf(field)), text);
}

// Makes a window of class T as the catalog does, optionally as a picker, and shows it.
template <class T>
std::unique_ptr<T> shownWindow(bool picker = false)
{
    std::unique_ptr<T> w(TfrmBaseForm::create<T>(nullptr));
    w->setSelectmode(picker);
    w->show();
    return w;
}
