// The header pickers: department, person of that department, the warehouses; and, in the strip,
// the goods picker with ticked rows.

#include "DocumentsFixture.h"
#include "support/Checked.h"

#include "core/uBaseList.h"
#include "support/ModalHelper.h"

namespace {
// Stand-ins for the partner and goods catalogues as pickers: the goods one ticks rows in memory.
class TfrmTestCustomers : public TfrmBaseList {
public:
    // Lists only the rows of tb_customer with del=0, ordered by id; opendata opens FDQuery1 with
    // the base list's mainSql when the base list asks for its data.
    explicit TfrmTestCustomers(QWidget *owner) : TfrmBaseList(owner)
    {
        setWindowTitle(QStringLiteral("往来单位"));
        FDQuery1.setSql(QStringLiteral("select * from tb_customer where del=0 order by id"));
    }
    void opendata() override { FDQuery1.open(mainSql); }
};
// Goods picker for the bill strip. It lists goods that are neither deleted nor stopped, and it
// makes the protected setTick public so that tickNext can tick rows from outside.
class TfrmTestGoods : public TfrmBaseList {
public:
    explicit TfrmTestGoods(QWidget *owner) : TfrmBaseList(owner)
    {
        setWindowTitle(QStringLiteral("货品"));
        FDQuery1.setSql(QStringLiteral("select * from tb_goods where del=0 and is_stop=0 order by id"));
        // The in-memory Bool column "select" holds the ticks that setTick sets, so ticking a row
        // never writes to tb_goods.
        FDQuery1.addInMemoryField(QStringLiteral("select"), QMetaType::Bool);
    }
    void opendata() override { FDQuery1.open(mainSql); }
    using TfrmBaseList::setTick;
};

// Ticks the goods of these numbers in the next goods picker and confirms.
void tickNext(const QStringList &numbers, QSize *size = nullptr)
{
    // The callback runs on the next modal widget, so the bill button that opens the picker has to
    // be clicked after this call. The static_cast assumes that modal is a TfrmTestGoods, which
    // holds only when the test has registered it as TfrmListGoods.
    testsupport::onNextModal([=](QWidget *m) {
        auto *l = static_cast<TfrmTestGoods *>(m);
        if (size)
            *size = l->frameGeometry().size();  // the outer size, frame included
        // Checks each record's goods_no against the wanted numbers. For example, with the rows G1,
        // G2, G3 and the numbers {G1, G3}, rows 0 and 2 are ticked and G2 is left unticked.
        for (int r = 0; r < l->FDQuery1.recordCount(); ++r)
            if (numbers.contains(
                    l->FDQuery1.valueAt(r, l->FDQuery1.field(QStringLiteral("goods_no")).index()).toString()))
                l->setTick(r, QStringLiteral("select"), true);
        // Confirming with btnSelect hands every ticked row to the bill. Without this click the
        // modal picker would stay open and the test would hang.
        l->btnSelect->click();
    });
}

// Picks the row of an id in the next picker that opens; records what the picker listed.
void pickNext(int id, QStringList *listed = nullptr, const char *nameField = nullptr, QSize *size = nullptr)
{
    // Unlike tickNext, this works for any base-list picker. The qobject_cast returns null for
    // another widget type, and QVERIFY then fails the test and leaves the callback.
    testsupport::onNextModal([=](QWidget *m) {
        auto *l = qobject_cast<TfrmBaseList *>(m);
        QVERIFY(l);
        // Copies the nameField column of every listed row, in list order. nameField must be given
        // whenever listed is, because it names the column that is read.
        if (listed)
            for (int r = 0; r < l->FDQuery1.recordCount(); ++r)
                *listed << l->FDQuery1.valueAt(r, l->FDQuery1.field(QString::fromLatin1(nameField)).index()).toString();
        if (size)
            *size = l->frameGeometry().size();  // the outer size, frame included
        // An id of 0 stands for "no choice": the picker is closed through btnclose, so the bill's
        // field keeps its value.
        if (id == 0) {
            l->btnclose->click();
            return;
        }
        // locate moves the current record to the row with this id, and the test fails if no such
        // row was listed. btnSelect then returns that current row.
        QVERIFY(l->FDQuery1.locate(QStringLiteral("id"), id));
        l->btnSelect->click();
    });
}
}  // namespace

// Drives the bill windows' pickers through their button handlers. The answers are queued with
// pickNext or tickNext before each click, and the prompts and log words are read back from the
// fixture.
class tst_BillPickers : public QObject {
    Q_OBJECT
private slots:
    // Picking a department sets depart_id and starts an edit. Picking the same department again
    // keeps the chosen person, and picking another department clears the person.
    void aNewDepartmentClearsThePersonTheSameKeepsIt()
    {
        DocumentsFixture f;
        f.c->exec(
            QStringLiteral("insert into tb_depart (depart_no, depart_name) values ('D1','销售部'), ('D2','采购部')"));
        const int sales = f.count(QStringLiteral("select id from tb_depart where depart_no='D1'"));
        const int buying = f.count(QStringLiteral("select id from tb_depart where depart_no='D2'"));
        const int clerk = f.addEmployee(QStringLiteral("张三"), sales);
        f.addEmployee(QStringLiteral("李四"), buying);
        // Stores a document so the sales issue window opens with a record to edit.
        f.storeDocument(11, 0, 1, {}, QStringLiteral("A"));
        auto w = f.open(QStringLiteral("TfrmBill_XSCK"));

        // With no department chosen, the person button shows only a prompt and opens no picker, so
        // no callback is queued here.
        w->cxDBButtonEdit2PropertiesButtonClick();
        QCOMPARE(f.p.last().title, QStringLiteral("提示"));
        QCOMPARE(f.p.last().text, QStringLiteral("请选择部门！"));

        QSize size;
        pickNext(sales, nullptr, nullptr, &size);
        CHECKED(w->cxDBButtonEdit1PropertiesButtonClick());
        // The department picker is shown with an outer size of 800x600.
        QCOMPARE(size, QSize(800, 600));
        QCOMPARE(w->FDQuery1.value(QStringLiteral("depart_id")).toInt(), sales);
        QCOMPARE(w->cxDBButtonEdit1->text(), QStringLiteral("销售部"));
        QVERIFY(w->editing());
        // The first pick moves the window into editing, which logs "修改" after "浏览"; the department
        // picker logs its own open and close.
        QCOMPARE(f.log(QStringLiteral("销售出库")), (QStringList{QStringLiteral("浏览"), QStringLiteral("修改")}));
        QCOMPARE(f.log(QStringLiteral("部门")), (QStringList{QStringLiteral("浏览"), QStringLiteral("关闭")}));

        QStringList listed;
        pickNext(clerk, &listed, "emp_name");
        CHECKED(w->cxDBButtonEdit2PropertiesButtonClick());
        // Only 张三 is listed, because the person picker shows only employees of the chosen
        // department; 李四 belongs to the other department.
        QCOMPARE(listed, QStringList{QStringLiteral("张三")});
        QCOMPARE(w->FDQuery1.value(QStringLiteral("emp_id")).toInt(), clerk);
        QCOMPARE(w->cxDBButtonEdit2->text(), QStringLiteral("张三"));

        // Picking the department that is already set leaves emp_id as it is.
        pickNext(sales);
        CHECKED(w->cxDBButtonEdit1PropertiesButtonClick());
        QCOMPARE(w->FDQuery1.value(QStringLiteral("emp_id")).toInt(), clerk);

        // A different department empties the person: emp_id becomes 0 and the person field text
        // becomes empty.
        pickNext(buying);
        CHECKED(w->cxDBButtonEdit1PropertiesButtonClick());
        QCOMPARE(w->FDQuery1.value(QStringLiteral("emp_id")).toInt(), 0);
        QCOMPARE(w->cxDBButtonEdit2->text(), QString());
        QCOMPARE(w->cxDBButtonEdit1->text(), QStringLiteral("采购部"));
    }

    // Choosing the department or partner the document has already changes nothing: no edit, no log word.
    void theDepartmentOrPartnerAlreadyChosenStartsNoEdit_data()
    {
        QTest::addColumn<bool>("partner");
        QTest::newRow("department") << false;
        QTest::newRow("partner") << true;
    }
    // The header already holds this department, clerk and customer, so picking the same one again
    // must not start an edit.
    void theDepartmentOrPartnerAlreadyChosenStartsNoEdit()
    {
        QFETCH(bool, partner);
        DocumentsFixture f;
        windows::addList<TfrmTestCustomers>(QStringLiteral("TfrmListCustomer"));
        f.c->exec(QStringLiteral("insert into tb_depart (depart_no, depart_name) values ('D1','销售部')"));
        const int depart = int(f.c->lastInsertId());
        f.c->exec(QStringLiteral("insert into tb_customer (customer_no, customer_name) values ('C1','华东贸易')"));
        const int customer = int(f.c->lastInsertId());
        const int clerk = f.addEmployee(QStringLiteral("张三"), depart);
        const int doc = f.storeDocument(11, 0, 1, {}, QStringLiteral("A"));
        // Writes all three ids into the stored header before the window opens, so the window loads
        // them as its current values.
        f.c->exec(QStringLiteral("update tb_in_out_main set depart_id=?, emp_id=?, customer_id=? where id=?"),
                  {depart, clerk, customer, doc});
        auto w = f.open(QStringLiteral("TfrmBill_XSCK"));
        pickNext(partner ? customer : depart);
        if (partner)
            CHECKED(w->edCustomerPropertiesButtonClick());
        else
            CHECKED(w->cxDBButtonEdit1PropertiesButtonClick());
        // No edit has started, the clerk is kept, and the log has only the opening "浏览" and no
        // "修改".
        QVERIFY(!w->editing());
        QCOMPARE(w->FDQuery1.value(QStringLiteral("emp_id")).toInt(), clerk);
        QCOMPARE(f.log(QStringLiteral("销售出库")), QStringList{QStringLiteral("浏览")});
    }

    // On a transfer, cxDBButtonEdit4 sets out_store_id and cxDBButtonEdit3 sets in_store_id; each
    // field shows the name of the warehouse picked for it.
    void theWarehousePickersSetTheirWarehouse()
    {
        DocumentsFixture f;
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        const int south = f.addStore(QStringLiteral("02"), QStringLiteral("南库"));
        auto w = f.open(QStringLiteral("TfrmBill_CKDB"));
        w->btnNew->click();
        pickNext(north);
        CHECKED(w->cxDBButtonEdit4PropertiesButtonClick());
        pickNext(south);
        CHECKED(w->cxDBButtonEdit3PropertiesButtonClick());
        QCOMPARE(w->FDQuery1.value(QStringLiteral("out_store_id")).toInt(), north);
        QCOMPARE(w->FDQuery1.value(QStringLiteral("in_store_id")).toInt(), south);
        QCOMPARE(w->cxDBButtonEdit4->text(), QStringLiteral("北库"));
        QCOMPARE(w->cxDBButtonEdit3->text(), QStringLiteral("南库"));
        // closed without a choice: nothing changes
        pickNext(0);
        CHECKED(w->cxDBButtonEdit3PropertiesButtonClick());
        QCOMPARE(w->FDQuery1.value(QStringLiteral("in_store_id")).toInt(), south);
    }

    // The partner picker opened from a purchase receipt is shown at 1200x800, larger than the
    // 800x600 department picker.
    void thePartnerPickerIsEnlarged()
    {
        DocumentsFixture f;
        windows::addList<TfrmTestCustomers>(QStringLiteral("TfrmListCustomer"));
        f.c->exec(QStringLiteral("insert into tb_customer (customer_no, customer_name) values ('C1','华东贸易')"));
        const int customer = int(f.c->lastInsertId());
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnNew->click();
        QSize size;
        pickNext(customer, nullptr, nullptr, &size);
        CHECKED(w->edCustomerPropertiesButtonClick());
        QCOMPARE(size, QSize(1200, 800));
        QCOMPARE(w->FDQuery1.value(QStringLiteral("customer_id")).toInt(), customer);
        QCOMPARE(w->edCustomer->text(), QStringLiteral("华东贸易"));
    }

    // G1 is already on a line from the scan of 6901, so ticking G1 and G3 adds only G3. G3's
    // quantity comes from edQuantity (5), and its amount of 20 is 5 times the 4 given to addGoods
    // for G3.
    void theGoodsPickerAddsTheTickedGoodsAndSkipsThoseOnALine()
    {
        DocumentsFixture f;
        windows::addList<TfrmTestGoods>(QStringLiteral("TfrmListGoods"));
        const int store = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        f.addGoods(QStringLiteral("G2"), QStringLiteral("螺母"), QStringLiteral("6902"), 3);
        f.addGoods(QStringLiteral("G3"), QStringLiteral("垫圈"), QStringLiteral("6903"), 4);
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnNew->click();
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), store);
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        // Picks the goods-number mode before opening the goods picker from cxTextEdit4.
        w->rbGoodsNo->click();
        w->edQuantity->setValue(5);
        QSize size;
        tickNext({QStringLiteral("G1"), QStringLiteral("G3")}, &size);
        w->cxTextEdit4PropertiesButtonClick();
        QCOMPARE(size, QSize(1200, 800));
        QCOMPARE(w->fdDetail.recordCount(), 2);
        QCOMPARE(DocumentsFixture::line(*w, 0, "quantity").toDouble(), 1.0);  // already there: not increased
        QCOMPARE(DocumentsFixture::line(*w, 1, "goods_no").toString(), QStringLiteral("G3"));
        QCOMPARE(DocumentsFixture::line(*w, 1, "quantity").toDouble(), 5.0);
        QCOMPARE(DocumentsFixture::line(*w, 1, "amount").toDouble(), 20.0);
        QCOMPARE(DocumentsFixture::line(*w, 1, "unit").toString(), QStringLiteral("个"));
        // The goods picker logs its own "浏览" and "关闭".
        QCOMPARE(f.log(QStringLiteral("货品")), (QStringList{QStringLiteral("浏览"), QStringLiteral("关闭")}));
    }

    // A stock count line takes the book quantity from the stock of the chosen warehouse (10) and
    // the typed quantity as real_quantity (8). The difference 8 - 10 = -2 goes into quantity.
    void aCountTakesTheBookValuesOfPickedGoods()
    {
        DocumentsFixture f;
        windows::addList<TfrmTestGoods>(QStringLiteral("TfrmListGoods"));
        const int store = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        const int g = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        f.addStock(store, g, 10, 50);
        auto w = f.open(QStringLiteral("TfrmBill_KCPD"));
        w->btnNew->click();
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), store);
        w->rbGoodsNo->click();
        w->edQuantity->setValue(8);
        tickNext({QStringLiteral("G1")});
        w->cxTextEdit4PropertiesButtonClick();
        QCOMPARE(DocumentsFixture::line(*w, 0, "page_quantity").toDouble(), 10.0);
        QCOMPARE(DocumentsFixture::line(*w, 0, "real_quantity").toDouble(), 8.0);
        QCOMPARE(DocumentsFixture::line(*w, 0, "real_amount").toDouble(), 1.0);
        QCOMPARE(DocumentsFixture::line(*w, 0, "quantity").toDouble(), -2.0);
    }

    // With no warehouse on a count, the goods button only warns and adds no line.
    void aCountWithoutItsWarehouseOpensNoPicker()
    {
        DocumentsFixture f;
        windows::addList<TfrmTestGoods>(QStringLiteral("TfrmListGoods"));
        f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        auto w = f.open(QStringLiteral("TfrmBill_KCPD"));
        w->btnNew->click();
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), QVariant());
        w->rbGoodsNo->click();
        // ModalWatch records every modal that closes while it lives; an empty list proves that no
        // picker opened.
        testsupport::ModalWatch none;
        w->cxTextEdit4PropertiesButtonClick();
        QVERIFY(none.closed().isEmpty());
        QCOMPARE(f.p.last().title, QStringLiteral("添加货品"));
        QCOMPARE(f.p.last().text, QStringLiteral("请录入要盘点的仓库!"));
        QCOMPARE(w->fdDetail.recordCount(), 0);
    }
};

// Runs every private slot of tst_BillPickers with the given command-line arguments and returns
// qExec's result, which is 0 when all tests pass.
int runBillPickersTests(int argc, char **argv)
{
    tst_BillPickers t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_billpickers.moc"
