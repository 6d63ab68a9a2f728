#pragma once
// Report windows against a fresh database: the administrator signed in, catalogue stand-ins behind
// the pickers (warehouses and goods, found by class name as the real catalogues are), and helpers
// that add goods, opening stock and documents.

#include "core/BaseWindowsFixture.h"

#include "core/WindowCatalog.h"
#include "reports/uBaseReport.h"
#include "support/Checked.h"
#include "support/ModalHelper.h"

#include <QToolButton>
#include <QUuid>
#include <QtTest>
#include <memory>

// The goods catalogue as a picker sees it.
class TfrmTestGoodsList : public TfrmBaseList {
public:
    explicit TfrmTestGoodsList(QWidget *owner = nullptr) : TfrmBaseList(owner)
    {
        setObjectName(QStringLiteral("frmTestGoodsList"));
        setWindowTitle(QStringLiteral("货品"));
        nameField = QStringLiteral("goods_name");
        FDQuery1.setSql(QStringLiteral("select * from tb_goods where is_stop=0 and del=0 order by id"));
        cxGrid1->addColumn(QStringLiteral("货号"), QStringLiteral("goods_no"), 90);
        cxGrid1->addColumn(QStringLiteral("品名"), QStringLiteral("goods_name"), 150);
    }
    void opendata() override { FDQuery1.open(mainSql); }
};

struct ReportsFixture : BaseWindowsFixture {
    ReportsFixture()
    {
        signIn(1);
        windows::addList(QStringLiteral("TfrmListStore"),
                         [](QWidget *o) -> TfrmBaseList * { return TfrmBaseForm::create<TfrmTestList>(o); });
        windows::addList(QStringLiteral("TfrmListGoods"),
                         [](QWidget *o) -> TfrmBaseList * { return TfrmBaseForm::create<TfrmTestGoodsList>(o); });
    }

    // A category under a parent; returns its id.
    int addClass(const QString &no, const QString &name, int parentId = 1)
    {
        c->exec(QStringLiteral("insert into tb_goods_class (class_no, class_name, parent_id, is_stop, del) "
                               "values (?, ?, ?, 0, 0)"),
                {no, name, parentId});
        return int(c->lastInsertId());
    }
    int addGoods(const QString &no, const QString &name, int classId = 1, QVariant high = {}, QVariant low = {})
    {
        c->exec(QStringLiteral("insert into tb_goods (goods_no, goods_name, class_id, unit, model, specs, high_limit, "
                               "low_limit, is_stop, del) values (?, ?, ?, '个', 'M1', 'S1', ?, ?, 0, 0)"),
                {no, name, classId, high, low});
        return int(c->lastInsertId());
    }
    void addBegin(int store, int goods, double quantity, double amount)
    {
        c->exec(QStringLiteral("insert into tb_store_begin (store_id, goods_id, quantity, amount, del) "
                               "values (?, ?, ?, ?, 0)"),
                {store, goods, quantity, amount});
    }
    // A document of one line; stock-in types take inStore, stock-out types outStore.
    void addDocument(int sign, const QString &date, int store, int goods, double quantity, double amount,
                     const QString &billNo = QString())
    {
        const QString guid = QUuid::createUuid().toString(QUuid::Id128).toUpper();
        const QVariant in = sign < 10 || sign >= 19 ? QVariant(store) : QVariant();
        const QVariant out = sign >= 10 && sign < 20 ? QVariant(store) : QVariant();
        c->exec(QStringLiteral(
                    "insert into tb_in_out_main (create_date, in_store_id, out_store_id, sign, bill_no, guid) "
                    "values (?, ?, ?, ?, ?, ?)"),
                {date, in, out, sign, billNo.isEmpty() ? QStringLiteral("NO%1").arg(sign) : billNo, guid});
        c->exec(QStringLiteral("insert into tb_in_out_detail (goods_id, guid, quantity, price, amount, in_reason, "
                               "out_reason) values (?, ?, ?, ?, ?, ?, ?)"),
                {goods, guid, quantity, quantity != 0 ? amount / quantity : 0.0, amount,
                 sign < 10 ? QVariant(QStringLiteral("入库")) : QVariant(),
                 sign >= 10 ? QVariant(QStringLiteral("出库")) : QVariant()});
    }
};

// A report window made as the main window makes it, and shown.
template <class T>
std::unique_ptr<T> shownReport()
{
    std::unique_ptr<T> w(TfrmBaseForm::create<T>(nullptr));
    w->show();
    return w;
}

// Texts of a column over the view rows (group rows give their group text).
inline QStringList columnTexts(TfrmBaseList &w, const QString &field)
{
    QStringList out;
    const int col = w.cxGrid1->columnOf(field);
    auto *m = w.cxGrid1->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << (m->isGroupRow(r) ? m->groupText(r) : m->data(m->index(r, col), Qt::DisplayRole).toString());
    return out;
}

// Picks the row of the picker whose name column holds name, or closes the picker when name is empty.
// Its checks run inside the call that opens the picker: wrap that call in CHECKED.
inline void pickNext(const QString &nameField, const QString &name)
{
    testsupport::onNextModal([=](QWidget *m) {
        auto *picker = qobject_cast<TfrmBaseList *>(m);
        QVERIFY(picker);
        EndModal end{picker};
        if (name.isEmpty()) {
            picker->btnclose->click();
            return;
        }
        QVERIFY(picker->FDQuery1.locate(nameField, name));
        picker->btnSelect->click();
    });
}
