#pragma once
// The administration windows over a fresh database: a signed-in user, helpers to read rows back.

#include "core/BaseWindowsFixture.h"

#include "support/ModalHelper.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QTableView>
#include <QtTest>

struct AdminFixture : BaseWindowsFixture {
    // One value of a query on the second connection.
    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return c->scalar(sql, params); }
    int count(const QString &table, const QString &where = QStringLiteral("1=1"), const QVariantList &params = {})
    {
        return c->scalar(QStringLiteral("select count(*) from %1 where %2").arg(table, where), params).toInt();
    }
    // A role whose rights on one module the test gives.
    int signInOn(const QString &module, bool edit, bool del = false)
    {
        const int role = addRole(QStringLiteral("操作员"));
        c->exec(QStringLiteral("insert into tb_role_rights (role_id, module, can_read, can_edit, can_del, can_print, "
                               "can_export) values (?, ?, 1, ?, ?, 0, 0)"),
                {role, module, edit, del});
        signIn(role);
        return role;
    }
};

// Opens the editor of a grid cell, types text into it and leaves it with Tab.
inline void typeIntoCell(ui::Grid *g, int row, int column, const QString &text)
{
    QTableView *v = g->view();
    const QModelIndex i = v->model()->index(row, column);
    v->setCurrentIndex(i);
    v->edit(i);
    auto *ed = qobject_cast<QLineEdit *>(v->indexWidget(i));
    QVERIFY(ed);
    ed->setFocus();
    ed->selectAll();
    ed->insert(text);
    QTest::keyClick(ed, Qt::Key_Tab);
}
