// The document window: the fourteen types, opening on the newest document, the toolbar by state,
// navigation, new with its one number, the date drawing a number, edit and cancel.

#include "DocumentsFixture.h"
#include "support/Checked.h"

#include "core/uBaseList.h"
#include "core/uFrmPrint.h"
#include "support/ModalHelper.h"
#include "platform/ui/DBEditors.h"

#include <QApplication>
#include <QLabel>

namespace {
// Exact list, in the order `enabledButtons` returns it, of the toolbar buttons left enabled when a
// window has no document to show; the empty-window and cancel-on-empty tests both compare against
// it.
const QStringList kEmptyButtons{QStringLiteral("btnNew"), QStringLiteral("btnRefresh"), QStringLiteral("btnclose")};

// Formats today as yyyyMMdd, the date part of a document number: on a day formatted 20240101, the
// first purchase-in number would be CGYK + 20240101 + 0001.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

// Returns the texts of the header labels that would show, ordered as they sit from left to right,
// so a test can compare a type's header editors with one flat list.
QStringList visibleLabels(TfrmBaseBill &w)
{
    // `isVisibleTo(&w)` asks the parent widget's visibility relative to the window, so the check
    // holds even when the window itself has not been shown.
    QList<QLabel *> shown;
    for (QLabel *l : {w.lblDepart, w.lblEmp, w.lblInStore, w.lblCustomer, w.lblOutStore})
        if (l->parentWidget()->isVisibleTo(&w))
            shown << l;
    // Sorting by the parent widget's x makes the result follow the screen layout, not the fixed
    // order of the five labels in the list above.
    std::sort(shown.begin(), shown.end(),
              [](QLabel *a, QLabel *b) { return a->parentWidget()->x() < b->parentWidget()->x(); });
    QStringList out;
    for (QLabel *l : shown)
        out << l->text();
    return out;
}
}  // namespace

// Drives `TfrmBaseBill` windows through `DocumentsFixture`, checking window state, toolbar
// buttons, stored rows in `tb_bill_no`, `tb_in_out_main` and `tb_in_out_detail`, and the
// per-module log.
class tst_BillWindow : public QObject {
    Q_OBJECT
private slots:
    // One row per window class: its expected `sign`, title and left-to-right header labels.
    void eachTypeHasItsSignTitleAndHeaderEditors_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<int>("sign");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("labels");
        // The row name is the class name, so a failure report names the window class; the title is
        // a narrow UTF-8 literal, hence `fromUtf8`.
        auto row = [](const char *cls, int sign, const char *title, QStringList labels) {
            QTest::newRow(cls) << QString::fromLatin1(cls) << sign << QString::fromUtf8(title) << labels;
        };
        // The in-store and out-store labels and the two lending labels are shared by several
        // types, so they are built once and reused.
        const QString in = QStringLiteral("进货仓："), out = QStringLiteral("出货仓：");
        const QStringList lend{QStringLiteral("借货部门："), QStringLiteral("借货人：")};
        row("TfrmBill_CGYK", 0, "采购入库",
            {QStringLiteral("采购部门："), QStringLiteral("采购人："), in, QStringLiteral("供应商：")});
        row("TfrmBill_XSYK", 1, "销售退货",
            {QStringLiteral("销售部门："), QStringLiteral("业务员："), in, QStringLiteral("客户：")});
        row("TfrmBill_SCYK", 2, "生产入库", {QStringLiteral("生产部门："), QStringLiteral("生产员工："), in});
        row("TfrmBill_LLYK", 3, "退料入库", {QStringLiteral("退料部门："), QStringLiteral("退料人："), in});
        row("TfrmBill_JHYK", 4, "借货入库", lend + QStringList{in, QStringLiteral("借货单位：")});
        row("TfrmBill_HHYK", 5, "借出还入", lend + QStringList{in, QStringLiteral("借货单位：")});
        row("TfrmBill_CGTK", 10, "采购退货",
            {QStringLiteral("采购部门："), QStringLiteral("采购人："), out, QStringLiteral("供应商：")});
        row("TfrmBill_XSCK", 11, "销售出库",
            {QStringLiteral("销售部门："), QStringLiteral("业务员："), out, QStringLiteral("客户：")});
        row("TfrmBill_SCCK", 12, "生产出库", {QStringLiteral("生产部门："), QStringLiteral("生产员工："), out});
        row("TfrmBill_LLCK", 13, "领料出库", {QStringLiteral("领料部门："), QStringLiteral("领料人："), out});
        row("TfrmBill_HHCK", 14, "借入还出", lend + QStringList{out, QStringLiteral("借货单位：")});
        row("TfrmBill_JHCK", 15, "借货出库", lend + QStringList{out, QStringLiteral("借货单位：")});
        row("TfrmBill_CKDB", 19, "仓库调拨", {QStringLiteral("调出仓："), QStringLiteral("调入仓：")});
    }
    // For each class the window's `sign`, window title and title label must agree with the row,
    // its visible header labels must match in order, and opening must leave exactly one log entry
    // under the title.
    void eachTypeHasItsSignTitleAndHeaderEditors()
    {
        QFETCH(QString, cls);
        QFETCH(int, sign);
        QFETCH(QString, title);
        QFETCH(QStringList, labels);
        DocumentsFixture f;
        auto w = f.open(cls);
        QCOMPARE(w->sign, sign);
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->lblTitle->text(), title);
        QCOMPARE(visibleLabels(*w), labels);
        QCOMPARE(f.log(title), QStringList{QStringLiteral("浏览")});
    }

    // A window whose type has no stored document opens empty even though a document of another
    // type exists.
    void aTypeWithoutDocumentsOpensEmpty()
    {
        DocumentsFixture f;
        // Stored with 11, the `sign` that the data table gives `TfrmBill_XSCK`, so the purchase-in
        // window must ignore it.
        f.storeDocument(11, 0, 1);  // another type's document
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        QVERIFY(w->isEmpty());
        QVERIFY(w->FDQuery1.isEmpty());
        QCOMPARE(w->fdDetail.recordCount(), 0);
        QCOMPARE(DocumentsFixture::enabledButtons(*w), kEmptyButtons);
    }

    // Two sign-0 documents and a later sign-11 one are stored; the window must land on the second
    // sign-0 document, not on the last row stored overall.
    void opensOnTheNewestDocumentOfItsType()
    {
        DocumentsFixture f;
        f.storeDocument(0, 1, 0);
        const int newest = f.storeDocument(0, 1, 0, {}, QStringLiteral("CGYK202401010002"));
        f.storeDocument(11, 0, 1);
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        QCOMPARE(w->billID, newest);
        QCOMPARE(w->cxDBTextEdit1->text(), QStringLiteral("CGYK202401010002"));
    }

    // Two New-fill-Save cycles on one day must draw consecutive numbers, each reserved in
    // `tb_bill_no`, and each New must fill the creator name and id from the signed-in user.
    void newDocumentsOfADayAreNumberedInTurn()
    {
        DocumentsFixture f;
        const int store = f.addStore(QStringLiteral("01"), QStringLiteral("一号库"));
        const int goods = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("111"), 2);
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        // With today formatted as 20240101, the first pass expects CGYK202401010001 and the second
        // CGYK202401010002.
        for (const char *seq : {"0001", "0002"}) {
            w->btnNew->click();
            // While editing, only Save and Cancel are enabled.
            QVERIFY(w->editing());
            QCOMPARE(DocumentsFixture::enabledButtons(*w),
                     (QStringList{QStringLiteral("btnSave"), QStringLiteral("btnCancel")}));
            QCOMPARE(w->FDQuery1.value(QStringLiteral("bill_no")).toString(),
                     QStringLiteral("CGYK") + today() + QLatin1String(seq));
            QCOMPARE(w->FDQuery1.value(QStringLiteral("制单")).toString(), QStringLiteral("测试员"));
            QCOMPARE(w->FDQuery1.value(QStringLiteral("crater_id")).toInt(), f.dm->user->emp_id);
            QCOMPARE(w->fdDetail.recordCount(), 0);
            // Each document gets a store and one scanned line before Save.
            w->FDQuery1.setValue(QStringLiteral("in_store_id"), store);
            DocumentsFixture::scan(*w, QStringLiteral("111"));
            w->btnSave->click();
            QVERIFY(!w->editing());
        }
        // Both reservations, both headers and one detail line per document must remain after the
        // two saves.
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_bill_no")), 2);
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_main where sign=0")), 2);
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_detail where goods_id=?"), {goods}), 2);
        QCOMPARE(f.log(QStringLiteral("采购入库")),
                 (QStringList{QStringLiteral("浏览"), QStringLiteral("新增"), QStringLiteral("新增")}));
    }

    // Cancelling a new document must delete its reservation and return to the document shown
    // before New, with its `id` and `billGUID`.
    void cancellingANewDocumentGivesItsNumberBack()
    {
        DocumentsFixture f;
        const int shown = f.storeDocument(11, 0, 1, {}, QStringLiteral("XSCK202401010001"));
        auto w = f.open(QStringLiteral("TfrmBill_XSCK"));
        w->btnNew->click();
        const QString number = w->FDQuery1.value(QStringLiteral("bill_no")).toString();
        QCOMPARE(number, QStringLiteral("XSCK") + today() + QStringLiteral("0001"));
        // The number is reserved in `tb_bill_no` as soon as New is clicked, before any save.
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_bill_no where bill_no=?"), {number}), 1);
        w->btnCancel->click();
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_bill_no")), 0);
        QVERIFY(!w->editing());
        // the document shown before
        QCOMPARE(w->FDQuery1.recordCount(), 1);
        QCOMPARE(w->FDQuery1.value(QStringLiteral("id")).toInt(), shown);
        QCOMPARE(w->billGUID, f.guidOf(shown));
        // Because the reservation was removed, the next New draws the very same number again.
        w->btnNew->click();
        QCOMPARE(w->FDQuery1.value(QStringLiteral("bill_no")).toString(), number);
    }

    // Cancelling an edit of a saved document keeps that document's number reserved and rolls back
    // both header and lines.
    void cancellingAnEditOfAStoredDocumentGivesNothingBack()
    {
        DocumentsFixture f;
        const int store = f.addStore(QStringLiteral("01"), QStringLiteral("一号库"));
        f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("111"), 2);
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnNew->click();
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), store);
        DocumentsFixture::scan(*w, QStringLiteral("111"));
        w->btnSave->click();
        const QString number = w->cxDBTextEdit1->text();
        w->btnEdit->click();
        QVERIFY(w->editing());
        w->FDQuery1.setValue(QStringLiteral("memo"), QStringLiteral("改了"));
        DocumentsFixture::scan(*w, QStringLiteral("111"));
        // Scanning barcode 111 a second time lifts the first line's quantity from 1 to 2, so the
        // rollback below has a change to undo.
        QCOMPARE(DocumentsFixture::line(*w, 0, "quantity").toDouble(), 2.0);
        w->btnCancel->click();
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_bill_no where bill_no=?"), {number}), 1);
        QVERIFY(w->FDQuery1.value(QStringLiteral("memo")).isNull());
        // After Cancel the line is back to 1 and the memo is null again, with no pending updates
        // on either dataset.
        QCOMPARE(DocumentsFixture::line(*w, 0, "quantity").toDouble(), 1.0);
        QVERIFY(!w->FDQuery1.updatesPending());
        QVERIFY(!w->fdDetail.updatesPending());
    }

    // Picking a date draws a number for that date; the number drawn for the previous date is not
    // given back.
    void aNewDateDrawsANumberAndTheOldOneStaysReserved()
    {
        DocumentsFixture f;
        const int store = f.addStore(QStringLiteral("01"), QStringLiteral("一号库"));
        f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("111"), 2);
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnNew->click();
        const QString first = w->FDQuery1.value(QStringLiteral("bill_no")).toString();
        // Picking 2024-03-05 replaces the number with CGYK202403050001 and sets `create_date` to
        // midnight of that day.
        w->cxDBDateEdit1->pick(QDate(2024, 3, 5));
        QCOMPARE(w->FDQuery1.value(QStringLiteral("bill_no")).toString(), QStringLiteral("CGYK202403050001"));
        QCOMPARE(w->FDQuery1.value(QStringLiteral("create_date")).toDateTime(),
                 QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), store);
        DocumentsFixture::scan(*w, QStringLiteral("111"));
        w->btnSave->click();
        QCOMPARE(f.c->scalar(QStringLiteral("select bill_no from tb_in_out_main")).toString(),
                 QStringLiteral("CGYK202403050001"));
        // Today's first-drawn number stays reserved even though the saved header carries the March
        // 5 number.
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_bill_no where bill_no=?"), {first}), 1);

        // a stored document's new date: a new number, the stored one kept reserved
        w->btnEdit->click();
        // Editing the saved document and picking March 6 draws CGYK202403060001, which the saved
        // header then carries.
        w->cxDBDateEdit1->pick(QDate(2024, 3, 6));
        w->btnSave->click();
        QCOMPARE(f.c->scalar(QStringLiteral("select bill_no from tb_in_out_main")).toString(),
                 QStringLiteral("CGYK202403060001"));
        // Three reservations remain: today's number, CGYK202403050001 and CGYK202403060001.
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_bill_no")), 3);
    }

    // Only the number drawn by the latest date is released on Cancel; numbers drawn earlier in the
    // same edit stay reserved.
    void twoDateChangesThenCancelGiveBackOnlyTheLastNumber()
    {
        DocumentsFixture f;
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnNew->click();
        w->cxDBDateEdit1->pick(QDate(2024, 3, 5));
        w->cxDBDateEdit1->pick(QDate(2024, 3, 6));
        w->btnCancel->click();
        // Of today's number, the March 5 number and the March 6 number, the count is 2 because
        // only the March 6 one was removed.
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_bill_no")), 2);
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_bill_no where bill_no='CGYK202403060001'")), 0);
        QVERIFY(w->isEmpty());
        QCOMPARE(DocumentsFixture::enabledButtons(*w), kEmptyButtons);
    }

    // The navigation flags are not set on arrival at the newest document; they change only after a
    // move is tried past an end, or after First or Last.
    void navigationFlagsAtBothEnds()
    {
        DocumentsFixture f;
        const int a = f.storeDocument(13, 0, 1, {}, QStringLiteral("A"));
        const int b = f.storeDocument(13, 0, 1, {}, QStringLiteral("B"));
        const int cc = f.storeDocument(13, 0, 1, {}, QStringLiteral("C"));
        auto w = f.open(QStringLiteral("TfrmBill_LLCK"));
        const QStringList ops{QStringLiteral("btnNew"),    QStringLiteral("btnEdit"),  QStringLiteral("btnDel"),
                              QStringLiteral("btnexport"), QStringLiteral("btnPrint"), QStringLiteral("btnRefresh"),
                              QStringLiteral("btnclose")};
        const QStringList back{QStringLiteral("btnFirst"), QStringLiteral("btnForward")};
        const QStringList forward{QStringLiteral("btnNext"), QStringLiteral("btnLast")};
        // Opening on the newest document still leaves every navigation button enabled.
        QCOMPARE(w->billID, cc);
        QCOMPARE(DocumentsFixture::enabledButtons(*w), back + forward + ops);
        // Next from the newest stays on it but sets `isLast` and disables Next and Last.
        w->btnNext->click();  // nothing after the newest
        QVERIFY(w->isLast());
        QCOMPARE(w->billID, cc);
        QCOMPARE(DocumentsFixture::enabledButtons(*w), back + ops);
        w->btnForward->click();
        QCOMPARE(w->billID, b);
        QCOMPARE(w->cxDBTextEdit1->text(), QStringLiteral("B"));
        QCOMPARE(DocumentsFixture::enabledButtons(*w), back + forward + ops);
        w->btnForward->click();
        // The second Forward is the attempt past the oldest: it stays on A, sets `isFirst` and
        // disables First and Forward.
        w->btnForward->click();  // nothing before the oldest
        QCOMPARE(w->billID, a);
        QVERIFY(w->isFirst());
        QCOMPARE(DocumentsFixture::enabledButtons(*w), forward + ops);
        w->btnLast->click();
        QVERIFY(w->isLast() && !w->isFirst());
        QCOMPARE(w->billID, cc);
        w->btnFirst->click();
        QVERIFY(w->isFirst() && !w->isLast());
        QCOMPARE(w->billID, a);
        QCOMPARE(w->cxDBTextEdit1->text(), QStringLiteral("A"));
    }

    // Mirrors the document search: the window is opened without the flag set to false, the target
    // document is set through properties, then the window is shown and must display that document.
    void aDocumentOpenedByIdShowsWithEveryNavigationButton()
    {
        DocumentsFixture f;
        const int a = f.storeDocument(19, 2, 1, {}, QStringLiteral("A"));
        const int b = f.storeDocument(19, 2, 1, {}, QStringLiteral("B"));
        f.storeDocument(19, 2, 1, {}, QStringLiteral("C"));
        auto w = f.open(QStringLiteral("TfrmBill_CKDB"), false);
        // as the document search sets them on a window found by class name
        QVERIFY(w->setProperty("billGUID", f.guidOf(b)));
        QVERIFY(w->setProperty("billID", b));
        w->show();
        QCOMPARE(w->cxDBTextEdit1->text(), QStringLiteral("B"));
        for (QToolButton *btn : {w->btnFirst, w->btnForward, w->btnNext, w->btnLast})
            QVERIFY(btn->isEnabled());
        QCOMPARE(w->windowTitle(), QStringLiteral("仓库调拨"));
        w->btnForward->click();
        QCOMPARE(w->billID, a);
    }

    // Typing into the header memo editor of a browsed document must switch to editing and log an
    // edit entry, as the Edit button would.
    void aChangeOfTheHeaderStartsEditingWithTheEditCheck()
    {
        DocumentsFixture f;
        f.storeDocument(0, 1, 0, {}, QStringLiteral("A"));
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->cxDBTextEdit4->setFocus();
        QTest::keyClicks(w->cxDBTextEdit4, QStringLiteral("x"));
        QVERIFY(w->editing());
        QCOMPARE(DocumentsFixture::enabledButtons(*w),
                 (QStringList{QStringLiteral("btnSave"), QStringLiteral("btnCancel")}));
        QCOMPARE(f.log(QStringLiteral("采购入库")), (QStringList{QStringLiteral("浏览"), QStringLiteral("修改")}));
    }

    // The title label must stay centred within one pixel at two window widths and stay bold;
    // Return in one header editor must move focus to the next.
    void theTitleStaysCentredAndEnterMovesTheFocus()
    {
        DocumentsFixture f;
        f.storeDocument(0, 1, 0, {}, QStringLiteral("A"));
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        // `qWait(50)` gives the layout time to apply each resize before the centre is measured.
        for (int width : {1100, 1500}) {
            w->resize(width, 700);
            QTest::qWait(50);
            const QWidget *box = w->lblTitle->parentWidget();
            QVERIFY(qAbs(w->lblTitle->geometry().center().x() - box->width() / 2) <= 1);
            QVERIFY(w->lblTitle->font().bold());
        }
        w->cxDBTextEdit2->setFocus();
        // `QTRY_COMPARE` retries until its timeout, so focus may move after the key event returns.
        QTest::keyClick(w->cxDBTextEdit2, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->cxDBTextEdit3));
    }

    // Changes written straight to the database must show after Refresh, on the same document and
    // without entering edit mode.
    void refreshReadsHeaderAndLinesAgain()
    {
        DocumentsFixture f;
        const int g = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        const int doc = f.storeDocument(0, 1, 0, {{g, 1, 2}}, QStringLiteral("A"));
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        // Detail rows are matched to the header by its guid, not its id, so both `update`s must
        // target the same document.
        f.c->exec(QStringLiteral("update tb_in_out_main set memo='别处改的' where id=?"), {doc});
        f.c->exec(QStringLiteral("update tb_in_out_detail set quantity=4 where guid=?"), {f.guidOf(doc)});
        w->btnRefresh->click();
        QCOMPARE(w->cxDBTextEdit4->text(), QStringLiteral("别处改的"));
        QCOMPARE(DocumentsFixture::line(*w, 0, "quantity").toDouble(), 4.0);
        QCOMPARE(w->billID, doc);
        QVERIFY(!w->editing());
    }

    // Refresh after the shown document is deleted elsewhere, once with an older document left and
    // once with none.
    void refreshOfADocumentDeletedElsewhereShowsTheNewestLeft_data()
    {
        QTest::addColumn<bool>("another");
        QTest::newRow("an older one stays") << true;
        QTest::newRow("none left") << false;
    }
    void refreshOfADocumentDeletedElsewhereShowsTheNewestLeft()
    {
        QFETCH(bool, another);
        DocumentsFixture f;
        const int g = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        // 0 when no older document is stored; it is read only when `another` is true.
        const int older = another ? f.storeDocument(0, 1, 0, {{g, 1, 2}}, QStringLiteral("A")) : 0;
        const int doc = f.storeDocument(0, 1, 0, {{g, 2, 2}}, QStringLiteral("B"));
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        QCOMPARE(w->billID, doc);
        f.c->exec(QStringLiteral("delete from tb_in_out_detail where guid=?"), {f.guidOf(doc)});
        f.c->exec(QStringLiteral("delete from tb_in_out_main where id=?"), {doc});
        w->btnRefresh->click();
        // With an older document left, the window shows it with its line; with none left it is
        // empty, Edit and Delete are disabled and New stays enabled.
        QCOMPARE(w->isEmpty(), !another);
        QCOMPARE(w->btnEdit->isEnabled(), another);
        QCOMPARE(w->btnDel->isEnabled(), another);
        QVERIFY(w->btnNew->isEnabled());
        if (another) {
            QCOMPARE(w->FDQuery1.value(QStringLiteral("id")).toInt(), older);
            QCOMPARE(DocumentsFixture::line(*w, 0, "quantity").toDouble(), 1.0);
        }
        // Edit must start only when a document is shown, and in neither case may a number be
        // drawn.
        w->btnEdit->click();  // nothing starts on a document that is gone
        QCOMPARE(w->editing(), another);
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_bill_no")), 0);
    }

    // Print must open a `TfrmPrint` wired to the window's own header and detail datasets, module
    // name and grid, compared by pointer.
    void printHandsHeaderAndLinesUnderTheTitle()
    {
        DocumentsFixture f;
        const int g = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        f.storeDocument(19, 2, 1, {{g, 1, 2}}, QStringLiteral("A"));
        auto w = f.open(QStringLiteral("TfrmBill_CKDB"));
        bool seen = false;
        // The handler closes every modal it meets so the click returns; the checks apply only when
        // the modal is a `TfrmPrint`.
        testsupport::onNextModal([&](QWidget *m) {
            if (auto *p = qobject_cast<TfrmPrint *>(m)) {
                seen = true;
                QCOMPARE(p->dataset(), &w->FDQuery1);
                QCOMPARE(p->datasetDetail(), &w->fdDetail);
                QCOMPARE(p->ModularName, QStringLiteral("仓库调拨"));
                QCOMPARE(p->BandedTableView, w->cxGrid1);
            }
            m->close();
        });
        CHECKED(w->btnPrint->click());
        QVERIFY(seen);
        // Closing the dialog must leave no `TfrmPrint` instance behind.
        QVERIFY(!TfrmPrint::instance());
        QCOMPARE(f.log(QStringLiteral("仓库调拨")), QStringList{QStringLiteral("浏览")});  // no print was made
    }

    // A role that has a rights row for the module with flags true and false must be refused New: a
    // prompt with the refusal title, no editing, no number reserved.
    void newWithoutTheRightIsRefused()
    {
        DocumentsFixture f;
        const int role = f.addRole(QStringLiteral("库管"));
        f.addRight(role, QStringLiteral("采购入库"), true, false);
        f.signIn(role);
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnNew->click();
        // The last entry in `f.p` carries the title of the refusal prompt.
        QCOMPARE(f.p.last().title, QStringLiteral("权限验证失败"));
        QVERIFY(!w->editing());
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_bill_no")), 0);
    }
};

// Runs every private slot of `tst_BillWindow` through `QTest::qExec` with the given arguments and
// returns its result, zero when every test passes.
int runBillWindowTests(int argc, char **argv)
{
    tst_BillWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_billwindow.moc"
