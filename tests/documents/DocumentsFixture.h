#pragma once
// Document windows against a fresh database: warehouses, goods with stock, stored documents, and
// the windows made through the catalog by class name, as the main window and the search make them.

#include "core/udm.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"

#include "core/WindowCatalog.h"
#include "documents/DocumentWindows.h"
#include "documents/uBaseBill.h"
#include "core/uFunction.h"

#include "platform/ui/DBEditors.h"
#include "platform/ui/Editors.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// One database for the whole executable (making one from the schema takes a second or more);
// every fixture empties the tables the tests write and starts a fresh data module.
struct DocumentsFixture {
    static testsupport::TestDatabase &database()
    {
        static testsupport::TestDatabase t;
        return t;
    }
    testsupport::TestDatabase &t = database();
    std::unique_ptr<db::Connection> c;  // a second connection, as another client
    testsupport::ScriptedPrompter p;
    std::unique_ptr<TfrmDM> dm;
    QTemporaryDir dir;
    QString oldCurrent = QDir::currentPath();

    DocumentsFixture()
    {
        t.exportToEnvironment();
        c = t.connect();
        c->exec(QStringLiteral("drop trigger if exists trg_fail"));  // before the deletes it may refuse
        for (const char *table : {"tb_in_out_detail", "tb_in_out_main", "tb_bill_no", "tb_store_begin", "tb_goods",
                                  "tb_store", "tb_depart", "tb_employee", "tb_customer", "tb_user_log", "tb_report"})
            c->exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
        c->exec(QStringLiteral("delete from tb_role_rights where role_id<>1"));
        c->exec(QStringLiteral("delete from tb_role where id<>1"));
        c->exec(QStringLiteral("update tb_company set quantity_size=2, price_size=2, amount_size=2"));
        QDir::setCurrent(dir.path());
        dm = std::make_unique<TfrmDM>();
        addDocumentWindows();
        signIn(1);
        dm->user->emp_id = addEmployee(QStringLiteral("测试员"));
    }
    ~DocumentsFixture() { QDir::setCurrent(oldCurrent); }

    // Signs in a user of a role: role 1 may do everything.
    void signIn(int roleId)
    {
        delete dm->user;
        dm->user = new TUser;
        dm->user->role_id = roleId;
        dm->user->isSuper = roleId == 1;
        dm->user->name = QStringLiteral("测试员");
        dm->FDRoleRight.close();
        dm->FDRoleRight.open(QStringLiteral("select * from tb_role_rights where role_id=?"), {roleId});
    }
    int addRole(const QString &name)
    {
        c->exec(QStringLiteral("insert into tb_role (role_no, role_name, is_stop, del) values (?, ?, 0, 0)"),
                {name, name});
        return int(c->lastInsertId());
    }
    void addRight(int roleId, const QString &module, bool read, bool edit = false, bool del = false)
    {
        c->exec(QStringLiteral("insert into tb_role_rights (role_id, module, can_read, can_edit, can_del, can_print, "
                               "can_export) values (?, ?, ?, ?, ?, 0, 0)"),
                {roleId, module, read, edit, del});
    }
    int addStore(const QString &no, const QString &name, bool stopped = false)
    {
        c->exec(QStringLiteral("insert into tb_store (store_no, store_name, is_stop, del) values (?, ?, ?, 0)"),
                {no, name, stopped});
        return int(c->lastInsertId());
    }
    // Log words under a module, in order.
    QStringList log(const QString &module)
    {
        db::Result r = c->query(QStringLiteral("select action from tb_user_log where module=? order by id"), {module});
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }

    int addEmployee(const QString &name, int depart = 0)
    {
        c->exec(QStringLiteral(
                    "insert into tb_employee (emp_no, emp_name, depart_id, is_stop, del) values (?, ?, ?, 0, 0)"),
                {name.left(10), name, depart ? QVariant(depart) : QVariant()});
        return int(c->lastInsertId());
    }
    int addGoods(const QString &no, const QString &name, const QString &barcode, double inPrice = 0,
                 bool stopped = false, bool deleted = false)
    {
        c->exec(QStringLiteral(
                    "insert into tb_goods (goods_no, goods_name, barcode, unit, model, specs, in_price, is_stop, "
                    "del) values (?, ?, ?, '个', ?, ?, ?, ?, ?)"),
                {no, name, barcode, name + QStringLiteral("型"), name + QStringLiteral("规"), inPrice, stopped,
                 deleted});
        return int(c->lastInsertId());
    }
    // Opening stock of a goods in a warehouse.
    void addStock(int store, int goods, double quantity, double amount)
    {
        c->exec(QStringLiteral(
                    "insert into tb_store_begin (store_id, goods_id, quantity, price, amount) values (?, ?, ?, ?, ?)"),
                {store, goods, quantity, quantity ? amount / quantity : 0, amount});
    }
    // A stored document with lines (goods, quantity, amount); returns its id.
    int storeDocument(int sign, int inStore, int outStore, const QVector<std::tuple<int, double, double>> &lines = {},
                      const QString &billNo = QString())
    {
        const QString guid = newGuid();
        c->exec(QStringLiteral(
                    "insert into tb_in_out_main (create_date, sign, in_store_id, out_store_id, bill_no, guid) "
                    "values (now(), ?, ?, ?, ?, ?)"),
                {sign, inStore ? QVariant(inStore) : QVariant(), outStore ? QVariant(outStore) : QVariant(),
                 billNo.isEmpty() ? guid.left(16) : billNo, guid});
        const int id = int(c->lastInsertId());
        for (const auto &[goods, q, a] : lines)
            c->exec(QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity, price, amount) values (?, "
                                   "?, ?, ?, ?)"),
                    {guid, goods, q, q ? a / q : 0, a});
        return id;
    }
    QString guidOf(int id)
    {
        return c->scalar(QStringLiteral("select guid from tb_in_out_main where id=?"), {id}).toString();
    }
    int count(const QString &sql, const QVariantList &params = {}) { return c->scalar(sql, params).toInt(); }

    // A document window of the class, made as the main window makes it; shown unless show is false.
    std::unique_ptr<TfrmBaseBill> open(const QString &className, bool show = true)
    {
        const windows::ListMaker make = windows::listMaker(className);
        if (!make)
            qFatal("no window class %s", qPrintable(className));
        std::unique_ptr<TfrmBaseBill> w(qobject_cast<TfrmBaseBill *>(make(nullptr)));
        if (show) {
            w->show();
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w.get()))
                qWarning("window not active");
        }
        return w;
    }

    static QStringList enabledButtons(TfrmBaseBill &w)
    {
        QStringList out;
        for (QToolButton *b : {w.btnFirst, w.btnForward, w.btnNext, w.btnLast, w.btnNew, w.btnEdit, w.btnDel, w.btnSave,
                               w.btnCancel, w.btnexport, w.btnPrint, w.btnRefresh, w.btnSelect, w.btnclose})
            if (b->isEnabled())
                out << b->objectName();
        return out;
    }

    // Enters a barcode in the strip as a scanner does: the text and Enter.
    static void scan(TfrmBaseBill &w, const QString &barcode)
    {
        w.rbBarCode->click();
        w.edBarcode->setText(barcode);
        QTest::keyClick(w.edBarcode, Qt::Key_Return);
    }
    static QVariant line(TfrmBaseBill &w, int row, const char *field)
    {
        return w.fdDetail.valueAt(row, w.fdDetail.field(QString::fromLatin1(field)).index());
    }
};
