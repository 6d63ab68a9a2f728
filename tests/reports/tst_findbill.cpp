// The document search: period, warehouse by name on either side, department and creator by name,
// ticked types, the type texts, opening a found document modally.

#include "QueriesFixture.h"
#include "StandIns.h"

#include "reports/uReportFindBill.h"

#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>
#include <memory>

namespace {

// The document search window made as the main window makes it and shown, with both dates on 1 May
// 2022, so the period is that single day.
struct Search {
    std::unique_ptr<TfrmReportFindBill> w;
    Search()
    {
        w.reset(TfrmBaseForm::create<TfrmReportFindBill>(nullptr));
        w->show();
        w->cxDateEdit1->setDate(QDate(2022, 5, 1));
        w->cxDateEdit2->setDate(QDate(2022, 5, 1));
    }
    // Clicks the search button, then reads bill_no from every record of the result in order. Each
    // call searches again with whatever the fields hold at that moment.
    QStringList run()
    {
        w->cxButton1->click();
        QStringList out;
        for (int r = 0; r < w->FDQuery1.recordCount(); ++r)
            out << w->FDQuery1.valueAt(r, w->FDQuery1.field(QStringLiteral("bill_no")).index()).toString();
        return out;
    }
    // Opens the type check list through the edit's button and ticks exactly the listed texts,
    // unticking the rest. Then it calls the list's exit handler, which hides the list and writes
    // the ticked texts into the edit, e.g. "采购入库;销售出库;". An empty list unticks everything.
    void tick(const QStringList &items)
    {
        w->edBillType->button()->click();
        for (int i = 0; i < w->cxCheckListBox1->count(); ++i) {
            QListWidgetItem *it = w->cxCheckListBox1->item(i);
            it->setCheckState(items.contains(it->text()) ? Qt::Checked : Qt::Unchecked);
        }
        w->cxCheckListBox1Exit();
    }
};

// Adds a document header through addHeader and returns its id. Default (null) variants leave the
// warehouse, department or creator empty.
int doc(QueriesFixture &f, const QString &no, int sign, const QString &date, QVariant in = {}, QVariant out = {},
        QVariant depart = {}, QVariant crater = {})
{
    QueriesFixture::Doc d;
    d.sign = sign;
    d.date = date;
    d.billNo = no;
    d.inStore = in;
    d.outStore = out;
    d.depart = depart;
    d.crater = crater;
    return f.addHeader(d);
}

}  // namespace

class tst_FindBill : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { addStandIns(); }

    void oneDayRunsFromItsMidnightToTheNext()
    {
        QueriesFixture &f = freshFixture();
        // Four documents around 1 May: one second before, its midnight, its last second and the
        // next midnight. Only the middle two may be found, so the start midnight counts and the
        // next one does not.
        doc(f, QStringLiteral("before"), 0, QStringLiteral("2022-04-30 23:59:59"));
        doc(f, QStringLiteral("midnight"), 0, QStringLiteral("2022-05-01 00:00:00"));
        doc(f, QStringLiteral("evening"), 11, QStringLiteral("2022-05-01 23:59:59"));
        doc(f, QStringLiteral("next"), 0, QStringLiteral("2022-05-02 00:00:00"));
        Search s;
        // nothing before the first search, not even by 刷新
        QVERIFY(!s.w->btnRefresh->isEnabled());
        s.w->btnRefreshClick();
        QVERIFY(!s.w->FDQuery1.active() || s.w->FDQuery1.isEmpty());
        QCOMPARE(s.run(), (QStringList{QStringLiteral("midnight"), QStringLiteral("evening")}));
        QVERIFY(s.w->btnRefresh->isEnabled());
    }

    void warehouseMatchesReceivingAndIssuingByName()
    {
        QueriesFixture &f = freshFixture();
        // Two warehouses share the name 北仓 under different ids. The search matches by name, so the
        // namesake's document is found with the picked one.
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北仓"));
        const int south = f.addStore(QStringLiteral("02"), QStringLiteral("南仓"));
        const int north2 = f.addStore(QStringLiteral("03"), QStringLiteral("北仓"));
        const QString day = QStringLiteral("2022-05-01 10:00:00");
        doc(f, QStringLiteral("receipt"), 0, day, north);
        doc(f, QStringLiteral("issue"), 11, day, {}, north);
        // Transfers of type 19 with north as the receiving side and then as the issuing side; both
        // must match.
        doc(f, QStringLiteral("to"), 19, day, north, south);
        doc(f, QStringLiteral("from"), 19, day, south, north);
        doc(f, QStringLiteral("south"), 0, day, south);
        doc(f, QStringLiteral("namesake"), 13, day, {}, north2);
        Search s;
        pickThrough(s.w->edStore, north);
        QCOMPARE(s.w->edStore->text(), QStringLiteral("北仓"));
        const QStringList northern{QStringLiteral("receipt"), QStringLiteral("issue"), QStringLiteral("to"),
                                   QStringLiteral("from"), QStringLiteral("namesake")};
        // Expected in insertion order; the 南仓-only receipt is left out.
        QCOMPARE(s.run(), northern);
        s.w->edStore->setText(QStringLiteral("南仓"));  // typed, not picked
        // A typed name matches as a picked one does: both transfers and the 南仓 receipt.
        QCOMPARE(s.run(), (QStringList{QStringLiteral("to"), QStringLiteral("from"), QStringLiteral("south")}));
        s.w->edStore->clear();
        // With the warehouse cleared, all six documents come back.
        QCOMPARE(s.run().size(), 6);
    }

    void departmentAndCreatorMatchByName()
    {
        QueriesFixture &f = freshFixture();
        // Departments and employees with duplicate names, so the match by name can be seen taking
        // in both namesakes.
        const int d1 = f.addDepart(QStringLiteral("仓储部"));
        const int d2 = f.addDepart(QStringLiteral("仓储部"));
        const int d3 = f.addDepart(QStringLiteral("销售部"));
        const int e1 = f.addEmployee(QStringLiteral("张三"));
        const int e2 = f.addEmployee(QStringLiteral("张三"));
        const int e3 = f.addEmployee(QStringLiteral("李四"));
        const QString day = QStringLiteral("2022-05-01 10:00:00");
        doc(f, QStringLiteral("a"), 0, day, {}, {}, d1, e1);
        doc(f, QStringLiteral("b"), 0, day, {}, {}, d2, e2);
        doc(f, QStringLiteral("c"), 0, day, {}, {}, d3, e3);
        doc(f, QStringLiteral("unknown"), 0, day, {}, {}, d3, 9999);  // creator of no employee row
        Search s;
        // The department box holds one entry per department row, namesakes included, and starts
        // with nothing chosen.
        QCOMPARE(s.w->cboDepart->count(), 3);
        QCOMPARE(s.w->cboDepart->currentText(), QString());
        // Index 0 is the first 仓储部, yet both namesakes' documents are found because the match is
        // by name.
        s.w->cboDepart->setCurrentIndex(0);
        QCOMPARE(s.run(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        s.w->cboDepart->setEditText(QString());
        // The creator's name is typed into edGoodsName, and both 张三 documents are found.
        s.w->edGoodsName->setText(QStringLiteral("张三"));
        QCOMPARE(s.run(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        s.w->edGoodsName->clear();
        // With every field empty, all four documents come back, and the one whose creator has no
        // employee row comes last.
        const QStringList all = s.run();
        QCOMPARE(all.last(), QStringLiteral("unknown"));
        const int craterCol = s.w->cxGrid1->columnOf(QStringLiteral("crater_name"));
        // That last row shows an empty creator name, while row 2 shows 李四 from its employee row.
        QCOMPARE(s.w->cxGrid1->model()->cellText(3, craterCol), QString());
        QCOMPARE(s.w->cxGrid1->model()->cellText(2, craterCol), QStringLiteral("李四"));
    }

    void departmentBoxHoldsEachDepartmentOnceWhateverTheShowings()
    {
        QueriesFixture &f = freshFixture();
        f.addDepart(QStringLiteral("一部"));
        f.addDepart(QStringLiteral("二部"));
        Search s;
        // Hiding and showing again shows the window a second time; the box must still list each
        // department once, in insertion order.
        s.w->hide();
        s.w->show();
        QCOMPARE(s.w->cboDepart->count(), 2);
        QCOMPARE(s.w->cboDepart->itemText(1), QStringLiteral("二部"));
    }

    void tickedTypesNarrowTheSearch()
    {
        QueriesFixture &f = freshFixture();
        const QString day = QStringLiteral("2022-05-01 10:00:00");
        // Documents of types 0, 1, 11 and 20, named t0, t1, t11 and t20.
        for (int sign : {0, 1, 11, 20})
            doc(f, QStringLiteral("t%1").arg(sign), sign, day);
        Search s;
        s.tick({QStringLiteral("采购入库"), QStringLiteral("销售出库")});
        // After the exit handler the check list is hidden, and the edit lists the ticked texts,
        // each followed by a semicolon.
        QVERIFY(s.w->cxCheckListBox1->isHidden());
        QCOMPARE(s.w->edBillType->text(), QStringLiteral("采购入库;销售出库;"));
        // 采购入库 and 销售出库 select types 0 and 11, so only t0 and t11 remain.
        QCOMPARE(s.run(), (QStringList{QStringLiteral("t0"), QStringLiteral("t11")}));
        s.tick({QStringLiteral("销售出库")});  // the ticks stay from one use to the next
        QCOMPARE(s.w->edBillType->text(), QStringLiteral("销售出库;"));
        // Unticking everything clears the edit and lifts the type filter, so all four documents
        // return.
        s.tick({});
        QCOMPARE(s.w->edBillType->text(), QString());
        QCOMPARE(s.run().size(), 4);
    }

    void typedTypeTextWithoutTicksFindsNothing()
    {
        QueriesFixture &f = freshFixture();
        doc(f, QStringLiteral("x"), 0, QStringLiteral("2022-05-01 10:00:00"));
        Search s;
        // Text typed into the type edit with nothing ticked filters to no document at all.
        s.w->edBillType->setText(QStringLiteral("采购入库"));
        QCOMPARE(s.run(), QStringList());
    }

    // Expected type texts in the grid. Type 5 shows 还货入库 here, while the check list names it 借出还入.
    // Types 6, 16 and 21 show an empty text.
    void typeTexts_data()
    {
        QTest::addColumn<int>("sign");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << QStringLiteral("采购入库");
        QTest::newRow("5 as given back") << 5 << QStringLiteral("还货入库");
        QTest::newRow("12") << 12 << QStringLiteral("生产出库");
        QTest::newRow("14") << 14 << QStringLiteral("借入还出");
        QTest::newRow("19") << 19 << QStringLiteral("仓库调拨");
        QTest::newRow("20") << 20 << QStringLiteral("库存盘点");
        QTest::newRow("6 no window") << 6 << QString();
        QTest::newRow("16") << 16 << QString();
        QTest::newRow("21") << 21 << QString();
    }
    void typeTexts()
    {
        QFETCH(int, sign);
        QFETCH(QString, text);
        QueriesFixture &f = freshFixture();
        doc(f, QStringLiteral("x"), sign, QStringLiteral("2022-05-01 10:00:00"));
        Search s;
        s.run();
        // Reads the text the grid shows in the sign column for the one found row.
        QCOMPARE(s.w->cxGrid1->model()->cellText(0, s.w->cxGrid1->columnOf(QStringLiteral("sign"))), text);
    }

    void checkListNamesType5AsTheWindowDoes()
    {
        freshFixture();
        Search s;
        // The check list holds fourteen items. Item 5 carries type 5 under Qt::UserRole and the
        // last item carries type 20, so a ticked item maps to its type through that role.
        QCOMPARE(s.w->cxCheckListBox1->count(), 14);
        QCOMPARE(s.w->cxCheckListBox1->item(5)->text(), QStringLiteral("借出还入"));
        QCOMPARE(s.w->cxCheckListBox1->item(5)->data(Qt::UserRole).toInt(), 5);
        QCOMPARE(s.w->cxCheckListBox1->item(13)->data(Qt::UserRole).toInt(), 20);
    }

    void doubleClickOpensTheStockCountModallyOnThatDocument()
    {
        QueriesFixture &f = freshFixture();
        // A receipt at 9:00 and then a stock count of type 20 at 10:00, so the stock count is row
        // 1 of the result.
        doc(f, QStringLiteral("receipt"), 0, QStringLiteral("2022-05-01 09:00:00"));
        QueriesFixture::Doc d;
        d.sign = 20;
        d.date = QStringLiteral("2022-05-01 10:00:00");
        d.billNo = QStringLiteral("KCPD202205010001");
        const int id = f.addHeader(d);
        Search s;
        QCOMPARE(s.run().size(), 2);
        QString guid;
        int billId = 0;
        bool modal = false, maximised = false;
        QWidget *owner = nullptr;
        QPointer<QWidget> opened;
        // Runs inside the call that opens the window modally. It captures the properties,
        // modality, state and owner before closing, because the window is freed once closed.
        testsupport::onNextModal([&](QWidget *m) {
            opened = m;
            guid = m->property("billGUID").toString();
            billId = m->property("billID").toInt();
            modal = m->isModal();
            // the offscreen platform reports the state it applied through queued events
            maximised = QTest::qWaitFor([m] { return bool(m->windowState() & Qt::WindowMaximized); }, 2000);
            owner = m->parentWidget();
            // Clicking close ends the modal loop, and the double-click call returns after that.
            qobject_cast<TfrmBaseList *>(m)->btnclose->click();
        });
        const int col = s.w->cxGrid1->columnOf(QStringLiteral("bill_no"));
        // Emits the grid's double-click signal directly on row 1, the stock count.
        emit s.w->cxGrid1->cellDoubleClicked(1, col);
        QCOMPARE(guid, d.guid);
        QCOMPARE(billId, id);
        QVERIFY(modal);
        QVERIFY(maximised);
        QCOMPARE(owner, s.w.get());
        QVERIFY(opened.isNull());  // freed when closed
        // The search keeps its two records and its current row on the opened document after the
        // window closes.
        QCOMPARE(s.w->FDQuery1.recordCount(), 2);
        QCOMPARE(s.w->FDQuery1.row(), 1);
    }

    // View detail is clicked with no result, with an empty result and with a row of type 7, which
    // has no window. No window may be shown in any case.
    void viewDetailWithoutWindowOrRowDoesNothing()
    {
        QueriesFixture &f = freshFixture();
        Search s;
        s.w->btnViewDetail->click();  // no result yet
        s.run();
        s.w->btnViewDetail->click();                                            // empty result
        doc(f, QStringLiteral("x"), 7, QStringLiteral("2022-05-01 10:00:00"));  // a type without a window
        s.run();
        s.w->btnViewDetail->click();
        QCOMPARE(f.p.shown.size(), 0);
    }

    // The search exports (and prints) under its window caption, not under its action's caption.
    void exportNeedsTheRightOnTheWindowCaption_data()
    {
        // Each row grants a role rights on one module name; only the window caption 单据查询 should
        // allow the export.
        QTest::addColumn<QString>("module");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("单据查询") << QStringLiteral("单据查询") << true;
        QTest::newRow("查找单据") << QStringLiteral("查找单据") << false;
    }
    void exportNeedsTheRightOnTheWindowCaption()
    {
        QFETCH(QString, module);
        QFETCH(bool, allowed);
        QueriesFixture &f = freshFixture();
        // Its destructor signs the administrator back in even when a failed check leaves the test
        // early, so later tests do not run under the reduced role.
        struct Admin {
            QueriesFixture &f;
            ~Admin() { f.signIn(1); }
        } admin{f};
        // A role that may read, print and export, but neither edit nor delete, on the module of
        // this row.
        const int role = f.addRole(QStringLiteral("查询") + module);
        f.c->exec(QStringLiteral("insert into tb_role_rights (role_id, module, can_read, can_edit, can_del, can_print, "
                                 "can_export) values (?, ?, 1, 0, 0, 1, 1)"),
                  {role, module});
        f.signIn(role);
        doc(f, QStringLiteral("x"), 0, QStringLiteral("2022-05-01 10:00:00"));
        Search s;
        QCOMPARE(s.run().size(), 1);
        s.w->btnexport->click();  // the file dialog, if asked, is cancelled
        // Allowed: one save dialog and no warning. Refused: one warning titled 权限验证失败 and no save
        // dialog.
        QCOMPARE(f.p.count(QStringLiteral("save")), allowed ? 1 : 0);
        QCOMPARE(f.p.count(QStringLiteral("warning")), allowed ? 0 : 1);
        if (!allowed)
            QCOMPARE(f.p.last().title, QStringLiteral("权限验证失败"));
    }

    void toolbarHasViewDetailBeforeClose()
    {
        freshFixture();
        Search s;
        QCOMPARE(s.w->windowTitle(), QStringLiteral("单据查询"));
        const QList<QAction *> acts = s.w->dxBarManager1Bar1->actions();
        int detail = -1, close = -1;
        for (int i = 0; i < acts.size(); ++i) {
            // Maps each toolbar action to its button, so the positions of btnViewDetail and
            // btnclose can be compared.
            QWidget *b = s.w->dxBarManager1Bar1->widgetForAction(acts[i]);
            if (b == s.w->btnViewDetail)
                detail = i;
            if (b == s.w->btnclose)
                close = i;
        }
        // The view detail button must be on the toolbar and come before close.
        QVERIFY(detail >= 0 && detail < close);
        QCOMPARE(s.w->btnViewDetail->text(), QStringLiteral("查看详情"));
    }
};

// Returns QTest::qExec's failure count, which main adds to the total.
int runFindBillTests(int argc, char **argv)
{
    tst_FindBill t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_findbill.moc"
