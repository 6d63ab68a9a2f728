// The header pickers: department, person of that department, the warehouses; and, in the strip,
// the goods picker with ticked rows.

#include "DocumentsFixture.h"

#include "core/uBaseList.h"
#include "support/ModalHelper.h"

namespace {
// Picks the row of an id in the next picker that opens; records what the picker listed.
void pickNext(int id, QStringList *listed = nullptr, const char *nameField = nullptr, QSize *size = nullptr)
{
    testsupport::onNextModal([=](QWidget *m) {
        auto *l = qobject_cast<TfrmBaseList *>(m);
        QVERIFY(l);
        if (listed)
            for (int r = 0; r < l->FDQuery1.recordCount(); ++r)
                *listed << l->FDQuery1.valueAt(r, l->FDQuery1.field(QString::fromLatin1(nameField)).index()).toString();
        if (size)
            *size = l->size();
        if (id == 0) {
            l->btnclose->click();
            return;
        }
        QVERIFY(l->FDQuery1.locate(QStringLiteral("id"), id));
        l->btnSelect->click();
    });
}
}  // namespace

class tst_BillPickers : public QObject {
    Q_OBJECT
private slots:
    void aNewDepartmentClearsThePersonTheSameKeepsIt()
    {
        DocumentsFixture f;
        f.c->exec(QStringLiteral("insert into tb_depart (depart_no, depart_name) values ('D1','销售部'), ('D2','采购部')"));
        const int sales = f.count(QStringLiteral("select id from tb_depart where depart_no='D1'"));
        const int buying = f.count(QStringLiteral("select id from tb_depart where depart_no='D2'"));
        const int clerk = f.addEmployee(QStringLiteral("张三"), sales);
        f.addEmployee(QStringLiteral("李四"), buying);
        f.storeDocument(11, 0, 1, {}, QStringLiteral("A"));
        auto w = f.open(QStringLiteral("TfrmBill_XSCK"));

        w->cxDBButtonEdit2PropertiesButtonClick();
        QCOMPARE(f.p.last().title, QStringLiteral("提示"));
        QCOMPARE(f.p.last().text, QStringLiteral("请选择部门！"));

        QSize size;
        pickNext(sales, nullptr, nullptr, &size);
        w->cxDBButtonEdit1PropertiesButtonClick();
        QCOMPARE(size, QSize(800, 600));
        QCOMPARE(w->FDQuery1.value(QStringLiteral("depart_id")).toInt(), sales);
        QCOMPARE(w->cxDBButtonEdit1->text(), QStringLiteral("销售部"));
        QVERIFY(w->editing());
        QCOMPARE(f.log(QStringLiteral("销售出库")), (QStringList{QStringLiteral("浏览"), QStringLiteral("修改")}));
        QCOMPARE(f.log(QStringLiteral("部门")), (QStringList{QStringLiteral("浏览"), QStringLiteral("关闭")}));

        QStringList listed;
        pickNext(clerk, &listed, "emp_name");
        w->cxDBButtonEdit2PropertiesButtonClick();
        QCOMPARE(listed, QStringList{QStringLiteral("张三")});
        QCOMPARE(w->FDQuery1.value(QStringLiteral("emp_id")).toInt(), clerk);
        QCOMPARE(w->cxDBButtonEdit2->text(), QStringLiteral("张三"));

        pickNext(sales);
        w->cxDBButtonEdit1PropertiesButtonClick();
        QCOMPARE(w->FDQuery1.value(QStringLiteral("emp_id")).toInt(), clerk);

        pickNext(buying);
        w->cxDBButtonEdit1PropertiesButtonClick();
        QCOMPARE(w->FDQuery1.value(QStringLiteral("emp_id")).toInt(), 0);
        QCOMPARE(w->cxDBButtonEdit2->text(), QString());
        QCOMPARE(w->cxDBButtonEdit1->text(), QStringLiteral("采购部"));
    }

    void theWarehousePickersSetTheirWarehouse()
    {
        DocumentsFixture f;
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        const int south = f.addStore(QStringLiteral("02"), QStringLiteral("南库"));
        auto w = f.open(QStringLiteral("TfrmBill_CKDB"));
        w->btnNew->click();
        pickNext(north);
        w->cxDBButtonEdit4PropertiesButtonClick();
        pickNext(south);
        w->cxDBButtonEdit3PropertiesButtonClick();
        QCOMPARE(w->FDQuery1.value(QStringLiteral("out_store_id")).toInt(), north);
        QCOMPARE(w->FDQuery1.value(QStringLiteral("in_store_id")).toInt(), south);
        QCOMPARE(w->cxDBButtonEdit4->text(), QStringLiteral("北库"));
        QCOMPARE(w->cxDBButtonEdit3->text(), QStringLiteral("南库"));
        // closed without a choice: nothing changes
        pickNext(0);
        w->cxDBButtonEdit3PropertiesButtonClick();
        QCOMPARE(w->FDQuery1.value(QStringLiteral("in_store_id")).toInt(), south);
    }
};

int runBillPickersTests(int argc, char **argv)
{
    tst_BillPickers t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_billpickers.moc"
