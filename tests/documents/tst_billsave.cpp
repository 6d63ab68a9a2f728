// Saving and deleting a document: the checks before saving, the stock check, one transaction for
// header and lines, pending changes kept on a failure, the notice, the delete.

#include "DocumentsFixture.h"

#include <QLabel>

namespace {
// Ids of the two warehouses that theChecksBeforeSaving creates, in the order north, south.
struct Stores {
    int north, south;
};
}  // namespace

class tst_BillSave : public QObject {
    Q_OBJECT
private slots:
    // Each row sets the two warehouses and chooses whether a line exists, then names the warning
    // the save must show. The rows cover receipt, issue, transfer and picking types.
    void theChecksBeforeSaving_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<int>("in");  // 0 none, 1 north, 2 south
        QTest::addColumn<int>("out");
        QTest::addColumn<bool>("lines");
        QTest::addColumn<QString>("text");
        QTest::newRow("receipt without warehouse") << "TfrmBill_CGYK" << 0 << 1 << true << "请输入进货仓库!";
        QTest::newRow("issue without warehouse") << "TfrmBill_XSCK" << 1 << 0 << true << "请输入出货仓库!";
        QTest::newRow("transfer without destination") << "TfrmBill_CKDB" << 0 << 1 << true << "请输入调入仓库!";
        QTest::newRow("transfer without source") << "TfrmBill_CKDB" << 1 << 0 << true << "请输入调出仓库!";
        QTest::newRow("transfer to itself") << "TfrmBill_CKDB" << 1 << 1 << true << "调出仓库不能与调入仓库相同!";
        QTest::newRow("no lines") << "TfrmBill_LLCK" << 0 << 1 << false << "请输入货品!";
    }
    // Each failing check must warn under the title "数据验证", keep the window editing and store no
    // header.
    void theChecksBeforeSaving()
    {
        QFETCH(QString, cls);
        QFETCH(int, in);
        QFETCH(int, out);
        QFETCH(bool, lines);
        QFETCH(QString, text);
        DocumentsFixture f;
        const Stores s{f.addStore(QStringLiteral("01"), QStringLiteral("北库")),
                       f.addStore(QStringLiteral("02"), QStringLiteral("南库"))};
        const int goods = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"));
        f.addStock(s.north, goods, 10, 10);
        // Turns the row codes into warehouse values, so 0 becomes a null QVariant. For example,
        // the row "transfer to itself" (1, 1) puts north into both fields.
        auto id = [&](int which) {
            return which == 1 ? QVariant(s.north) : which == 2 ? QVariant(s.south) : QVariant();
        };
        auto w = f.open(cls);
        w->btnNew->click();
        // A warehouse is set before the scan so the line can be added. The row's own in and out
        // values then replace it.
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), s.north);
        if (lines)
            DocumentsFixture::scan(*w, QStringLiteral("6901"));
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), id(in));
        w->FDQuery1.setValue(QStringLiteral("out_store_id"), id(out));
        w->btnSave->click();
        // The kind "warning" tells a validation message apart from the "question" and "notice"
        // prompts that the fixture also records.
        QCOMPARE(f.p.last().kind, QStringLiteral("warning"));
        QCOMPARE(f.p.last().title, QStringLiteral("数据验证"));
        QCOMPARE(f.p.last().text, text);
        QVERIFY(w->editing());
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_main")), 0);
    }

    void aShortIssueLineAsks_data()
    {
        QTest::addColumn<QString>("cls");
        for (const char *cls :
             {"TfrmBill_CGTK", "TfrmBill_XSCK", "TfrmBill_SCCK", "TfrmBill_LLCK", "TfrmBill_HHCK", "TfrmBill_JHCK"})
            QTest::newRow(cls) << QString::fromLatin1(cls);
    }
    // Stock of 3 against an issue of 5 makes the line short. The first answer, "no", stops the
    // save with nothing stored; the second, "yes", saves the document and ends the edit.
    void aShortIssueLineAsks()
    {
        QFETCH(QString, cls);
        DocumentsFixture f;
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        const int goods = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"));
        f.addStock(north, goods, 3, 9);
        auto w = f.open(cls);
        w->btnNew->click();
        w->FDQuery1.setValue(QStringLiteral("out_store_id"), north);
        w->edQuantity->setValue(5);
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        // The fixture pops queued answers in order, one for each question the window asks.
        f.p.answers << false;
        w->btnSave->click();
        QCOMPARE(f.p.last().title, QStringLiteral("库存不足"));
        QCOMPARE(f.p.last().text, QStringLiteral("【螺丝】库存不足，是否继续执行？"));
        QVERIFY(w->editing());
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_main")), 0);
        f.p.answers << true;
        w->btnSave->click();
        QVERIFY(!w->editing());
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_main")), 1);
    }

    // Neither G1 nor G2 has stock, so both lines are short. Answering "no" to the first question
    // ends the save after one question; answering "yes" twice asks twice and stores both lines.
    void twoShortLinesNoToTheFirstStopsWithoutAskingTheSecond()
    {
        DocumentsFixture f;
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"));
        f.addGoods(QStringLiteral("G2"), QStringLiteral("螺母"), QStringLiteral("6902"));
        auto w = f.open(QStringLiteral("TfrmBill_CKDB"));
        w->btnNew->click();
        w->FDQuery1.setValue(QStringLiteral("out_store_id"), north);
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), f.addStore(QStringLiteral("02"), QStringLiteral("南库")));
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        DocumentsFixture::scan(*w, QStringLiteral("6902"));
        // Clears the recorded prompts so that count("question") counts only this save's questions.
        f.p.clear();
        f.p.answers << false;
        w->btnSave->click();
        QCOMPARE(f.p.count(QStringLiteral("question")), 1);
        QVERIFY(w->editing());
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_main")), 0);
        f.p.clear();
        f.p.answers << true << true;
        w->btnSave->click();
        QCOMPARE(f.p.count(QStringLiteral("question")), 2);
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_detail")), 2);
    }

    // A purchase receipt of -5 with no stock at all still saves without a stock question, so the
    // stock check applies only to issue types.
    void receiptsAndCountsAreSavedWithoutAStockQuestion()
    {
        DocumentsFixture f;
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"));
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnNew->click();
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), north);
        w->FDQuery1.setValue(QStringLiteral("out_store_id"), north);
        w->edQuantity->setValue(-5);
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        w->btnSave->click();
        QCOMPARE(f.p.count(QStringLiteral("question")), 0);
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_main")), 1);
    }

    // Saving again a stored issue that took the last units: its own stored lines are not short.
    void aStoredIssueThatTookTheLastUnitsSavesAgainWithoutAQuestion_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::newRow("sales issue") << "TfrmBill_XSCK";
        QTest::newRow("transfer") << "TfrmBill_CKDB";
    }
    // The issue takes all 5 units in stock. Saving it again without a change asks nothing, because
    // the document's own stored lines are counted back before the check.
    void aStoredIssueThatTookTheLastUnitsSavesAgainWithoutAQuestion()
    {
        QFETCH(QString, cls);
        DocumentsFixture f;
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        const int south = f.addStore(QStringLiteral("02"), QStringLiteral("南库"));
        const int goods = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"));
        f.addStock(north, goods, 5, 10);
        auto w = f.open(cls);
        w->btnNew->click();
        w->FDQuery1.setValue(QStringLiteral("out_store_id"), north);
        if (cls == QLatin1String("TfrmBill_CKDB"))
            w->FDQuery1.setValue(QStringLiteral("in_store_id"), south);
        w->edQuantity->setValue(5);
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        w->btnSave->click();
        QCOMPARE(f.p.count(QStringLiteral("question")), 0);
        w->btnEdit->click();
        w->FDQuery1.setValue(QStringLiteral("memo"), QStringLiteral("再存一次"));
        w->btnSave->click();
        QCOMPARE(f.p.count(QStringLiteral("question")), 0);
        QCOMPARE(f.c->scalar(QStringLiteral("select memo from tb_in_out_main")).toString(), QStringLiteral("再存一次"));
        // one more unit than it issued before is short by that unit
        w->btnEdit->click();
        w->fdDetail.edit();
        // The line now asks for 6 while 5 are stored, one unit more than the stock can give, so
        // the save asks a question. The "no" answer leaves the stored quantity at 5.
        w->fdDetail.setValue(QStringLiteral("quantity"), 6);
        w->fdDetail.post();
        f.p.answers << false;
        w->btnSave->click();
        QCOMPARE(f.p.count(QStringLiteral("question")), 1);
        QCOMPARE(f.c->scalar(QStringLiteral("select quantity from tb_in_out_detail")).toDouble(), 5.0);
    }

    // A document is stored first, so the new id must come after it. The notice joins the type
    // name, the bill number and the success text with CRLF line breaks.
    void theSaveStoresHeaderAndLinesAndShowsTheNotice()
    {
        DocumentsFixture f;
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        const int goods = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        const int before = f.storeDocument(0, north, 0, {}, QStringLiteral("OLD"));
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnNew->click();
        const QString number = w->FDQuery1.value(QStringLiteral("bill_no")).toString();
        const QString guid = w->billGUID;
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), north);
        w->FDQuery1.setValue(QStringLiteral("original_bill_no"), QStringLiteral("外-1"));
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        w->btnSave->click();
        QCOMPARE(f.p.last().kind, QStringLiteral("notice"));
        QCOMPARE(f.p.last().title, QStringLiteral("提示"));
        QCOMPARE(f.p.last().text, QStringLiteral("采购入库\r\n【") + number + QStringLiteral("】\r\n保存成功!"));
        const db::Result h = f.c->query(QStringLiteral("select * from tb_in_out_main where guid=?"), {guid});
        QCOMPARE(h.rowCount(), 1);
        QCOMPARE(h.value(0, QStringLiteral("sign")).toInt(), 0);
        QCOMPARE(h.value(0, QStringLiteral("bill_no")).toString(), number);
        QCOMPARE(h.value(0, QStringLiteral("original_bill_no")).toString(), QStringLiteral("外-1"));
        // The creator column holds the emp_id of the signed-in user.
        QCOMPARE(h.value(0, QStringLiteral("crater_id")).toInt(), f.dm->user->emp_id);
        const db::Result d = f.c->query(QStringLiteral("select * from tb_in_out_detail where guid=?"), {guid});
        QCOMPARE(d.rowCount(), 1);
        QCOMPARE(d.value(0, QStringLiteral("goods_id")).toInt(), goods);
        // The amount of 2.0 is one scanned unit times the 2 given to addGoods for G1.
        QCOMPARE(d.value(0, QStringLiteral("amount")).toDouble(), 2.0);
        QCOMPARE(w->billID, h.value(0, QStringLiteral("id")).toInt());
        QVERIFY(w->billID > before);
        QVERIFY(!w->editing() && !w->isEmpty());
        // After a successful save no updates stay pending, and the window holds only the saved
        // header.
        QVERIFY(!w->FDQuery1.updatesPending() && !w->fdDetail.updatesPending());
        QCOMPARE(w->FDQuery1.recordCount(), 1);
        // stored: a cancel now gives nothing back
        w->btnEdit->click();
        w->btnCancel->click();
        // The saved document's number stays reserved in tb_bill_no after an edit and cancel.
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_bill_no where bill_no=?"), {number}), 1);
        // saving and deleting write no log word
        QCOMPARE(f.log(QStringLiteral("采购入库")),
                 (QStringList{QStringLiteral("浏览"), QStringLiteral("新增"), QStringLiteral("修改")}));
    }

    // A stored receipt edited in the window (a line changed, one deleted, one added, moved to another
    // warehouse and month) and saved: the kept stock equals the stock made again from the lines, and
    // the window's new line has the id it was stored with.
    void anEditedDocumentMovesTheStockAsItsLinesSay()
    {
        DocumentsFixture f;
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        const int south = f.addStore(QStringLiteral("02"), QStringLiteral("南库"));
        const int g1 = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        const int g2 = f.addGoods(QStringLiteral("G2"), QStringLiteral("螺母"), QStringLiteral("6902"), 3);
        const int g3 = f.addGoods(QStringLiteral("G3"), QStringLiteral("垫片"), QStringLiteral("6903"), 1);
        // The receipt starts with G1 4 and G2 2 in north. Document B then issues one G1 from
        // north, so the rebuild below has issues as well as receipts to recompute.
        const int doc = f.storeDocument(0, north, 0, {{g1, 4, 8}, {g2, 2, 6}}, QStringLiteral("A"));
        f.storeDocument(11, 0, north, {{g1, 1, 2}}, QStringLiteral("B"));
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnFirst->click();
        QCOMPARE(w->billID, doc);
        w->btnEdit->click();
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), south);
        // Moves the document to last month and to south, so the day and month rows move too, not
        // only the balance.
        w->FDQuery1.setValue(QStringLiteral("create_date"), QDateTime::currentDateTime().addMonths(-1));
        w->fdDetail.first();
        w->fdDetail.edit();
        w->fdDetail.setValue(QStringLiteral("quantity"), 9);
        w->fdDetail.post();
        w->fdDetail.last();
        w->fdDetail.remove();
        // After the edits the lines are G1 at 9 (edited) and G3 at 1 (scanned), and G2 is gone,
        // which the group_concat below checks as "g1:9,g3:1".
        DocumentsFixture::scan(*w, QStringLiteral("6903"));
        w->btnSave->click();
        QCOMPARE(f.p.last().kind, QStringLiteral("notice"));
        const QString guid = f.guidOf(doc);
        QCOMPARE(f.c->scalar(QStringLiteral("select group_concat(concat(goods_id, ':', quantity+0e0) order by id) "
                                            "from tb_in_out_detail where guid=?"),
                             {guid})
                     .toString(),
                 QStringLiteral("%1:9,%2:1").arg(g1).arg(g3));
        // Joins the balance, day and month tables into one ordered string, so a snapshot taken
        // after the save can be compared whole with one taken after sp_stock_rebuild.
        const QString kept = QStringLiteral(
            "select concat_ws('|', (select group_concat(concat_ws(',', store_id, goods_id, stock_quantity+0e0, "
            "stock_amount+0e0, moves) "
            "order by store_id, goods_id) from tb_stock_balance), (select group_concat(concat_ws(',', day, store_id, "
            "goods_id, "
            "in_quantity+0e0, out_quantity+0e0, moves) order by day, store_id, goods_id) from tb_stock_day), (select "
            "group_concat("
            "concat_ws(',', month, store_id, goods_id, in_quantity+0e0, out_quantity+0e0, moves) order by month, "
            "store_id, goods_id) "
            "from tb_stock_month))");
        const QString before = f.c->scalar(kept).toString();
        // South now holds G1 at quantity 9, which shows that the edited line was booked to the new
        // warehouse.
        QVERIFY(before.contains(QStringLiteral("%1,%2,9,").arg(south).arg(g1)));
        // The rebuild recomputes stock from the stored lines, so an unchanged string proves that
        // the save's own stock updates match the lines.
        f.c->exec(QStringLiteral("call sp_stock_rebuild()"));
        QCOMPARE(f.c->scalar(kept).toString(), before);
        // the new line as the window holds it is the stored one: edited again, it is updated
        w->btnEdit->click();
        w->fdDetail.last();
        w->fdDetail.edit();
        w->fdDetail.setValue(QStringLiteral("quantity"), 5);
        w->fdDetail.post();
        w->btnSave->click();
        QCOMPARE(f.p.last().kind, QStringLiteral("notice"));
        // There are still two lines, and G3 now has quantity 5, so the save updated the stored
        // line instead of inserting a new one.
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_detail where guid=?"), {guid}), 2);
        QCOMPARE(f.count(QStringLiteral("select quantity from tb_in_out_detail where guid=? and goods_id=?"),
                         {guid, g3}),
                 5);
    }

    void aFailureWhileApplyingTheLinesStoresNothingAndASecondSaveStoresAll_data()
    {
        QTest::addColumn<bool>("firstOfType");
        QTest::newRow("after a stored document") << false;
        QTest::newRow("the first document of the type") << true;
    }
    // A trigger refuses only the G2 line, in the middle of the save, after the header and the G1
    // line. Nothing from this save remains afterwards, so header and lines were written in one
    // transaction.
    void aFailureWhileApplyingTheLinesStoresNothingAndASecondSaveStoresAll()
    {
        QFETCH(bool, firstOfType);
        DocumentsFixture f;
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        f.addGoods(QStringLiteral("G2"), QStringLiteral("螺母"), QStringLiteral("6902"), 3);
        const int before = firstOfType ? 0 : f.storeDocument(0, north, 0, {}, QStringLiteral("OLD"));
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnNew->click();
        const QString guid = w->billGUID;
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), north);
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        DocumentsFixture::scan(*w, QStringLiteral("6902"));
        f.c->exec(
            QStringLiteral("create trigger trg_fail before insert on tb_in_out_detail for each row "
                           "if new.goods_id = (select id from tb_goods where goods_no='G2') then "
                           "signal sqlstate '45000' set message_text = 'line refused'; end if"));
        w->btnSave->click();
        QCOMPARE(f.p.last().title, QStringLiteral("保存失败"));
        QVERIFY(f.p.last().text.contains(QStringLiteral("line refused")));
        // Only the older stored header remains, or none when this is the first document of its
        // type.
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_main")), firstOfType ? 0 : 1);
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_detail")), 0);
        // The window leaves editing but keeps its header and both lines pending, and btnEdit stays
        // enabled so the same data can be saved again.
        QVERIFY(!w->editing());
        QVERIFY(w->btnEdit->isEnabled());
        QVERIFY(w->FDQuery1.updatesPending());
        QCOMPARE(w->fdDetail.pendingCount(), 2);
        QCOMPARE(w->fdDetail.recordCount(), 2);

        f.c->exec(QStringLiteral("drop trigger trg_fail"));
        // Once the trigger is dropped, edit and save store the whole document under the guid it
        // had from the start, with a new id above the older one.
        w->btnEdit->click();
        w->btnSave->click();
        QCOMPARE(f.p.last().kind, QStringLiteral("notice"));
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_main where guid=?"), {guid}), 1);
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_detail where guid=?"), {guid}), 2);
        QCOMPARE(w->billID, f.count(QStringLiteral("select id from tb_in_out_main where guid=?"), {guid}));
        QVERIFY(w->billID > before);
    }

    // After a failed save, "修改" then "取消" drops the pending document and gives its number back.
    void aFailedNewDocumentIsDroppedByEditThenCancel_data()
    {
        QTest::addColumn<bool>("firstOfType");
        QTest::newRow("after a stored document") << false;
        QTest::newRow("the first document of the type") << true;
    }
    // The header insert is refused. Edit then cancel drops the pending rows and frees the number,
    // so tb_bill_no no longer holds it. The window then shows the older document, or nothing when
    // there is none.
    void aFailedNewDocumentIsDroppedByEditThenCancel()
    {
        QFETCH(bool, firstOfType);
        DocumentsFixture f;
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        const int before = firstOfType ? 0 : f.storeDocument(0, north, 0, {}, QStringLiteral("OLD"));
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnNew->click();
        const QString number = w->FDQuery1.value(QStringLiteral("bill_no")).toString();
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), north);
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        f.c->exec(
            QStringLiteral("create trigger trg_fail before insert on tb_in_out_main for each row "
                           "signal sqlstate '45000' set message_text = 'header refused'"));
        w->btnSave->click();
        QCOMPARE(f.p.last().title, QStringLiteral("保存失败"));
        w->btnEdit->click();
        QVERIFY(w->btnCancel->isEnabled());
        w->btnCancel->click();
        QVERIFY(!w->editing());
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_bill_no where bill_no=?"), {number}), 0);
        QVERIFY(!w->FDQuery1.updatesPending() && !w->fdDetail.updatesPending());
        QCOMPARE(w->FDQuery1.recordCount(), firstOfType ? 0 : 1);
        if (!firstOfType)
            QCOMPARE(w->FDQuery1.value(QStringLiteral("id")).toInt(), before);
        QCOMPARE(w->fdDetail.recordCount(), 0);
    }

    // A failed document is not stored along with the next new one, nor its header without its lines.
    void aNewDocumentAfterAFailedSaveDropsTheFailedOne()
    {
        DocumentsFixture f;
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        const int g2 = f.addGoods(QStringLiteral("G2"), QStringLiteral("螺母"), QStringLiteral("6902"), 3);
        f.storeDocument(0, north, 0, {}, QStringLiteral("OLD"));
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnNew->click();
        const QString failed = w->FDQuery1.value(QStringLiteral("bill_no")).toString();
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), north);
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        f.c->exec(
            QStringLiteral("create trigger trg_fail before insert on tb_in_out_main for each row "
                           "signal sqlstate '45000' set message_text = 'header refused'"));
        w->btnSave->click();
        QCOMPARE(f.p.last().title, QStringLiteral("保存失败"));
        f.c->exec(QStringLiteral("drop trigger trg_fail"));
        w->btnNew->click();
        // The window holds two headers, the stored one and the new one, and no lines, because the
        // failed document's pending rows are gone.
        QCOMPARE(w->FDQuery1.recordCount(), 2);  // the stored one and the new one
        QCOMPARE(w->fdDetail.recordCount(), 0);
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), north);
        DocumentsFixture::scan(*w, QStringLiteral("6902"));
        w->btnSave->click();
        QCOMPARE(f.p.last().kind, QStringLiteral("notice"));
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_main")), 2);
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_main where bill_no=?"), {failed}), 0);
        QCOMPARE(f.count(QStringLiteral("select goods_id from tb_in_out_detail")), g2);
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_detail")), 1);
        // like a document dropped by closing the window, its number stays reserved
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_bill_no where bill_no=?"), {failed}), 1);
    }

    // Lines added to a stored document another client deleted meanwhile are not stored without a header.
    void savingADocumentDeletedByAnotherClientFails()
    {
        // The stored document is removed directly in the database while the window still shows it.
        // Scanning a line then starts an edit on a header that no longer exists.
        DocumentsFixture f;
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        const int g = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        f.addGoods(QStringLiteral("G2"), QStringLiteral("螺母"), QStringLiteral("6902"), 3);
        const int doc = f.storeDocument(0, north, 0, {{g, 1, 2}}, QStringLiteral("A"));
        const QString guid = f.guidOf(doc);
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        f.c->exec(QStringLiteral("delete from tb_in_out_detail where guid=?"), {guid});
        f.c->exec(QStringLiteral("delete from tb_in_out_main where id=?"), {doc});
        DocumentsFixture::scan(*w, QStringLiteral("6902"));
        QVERIFY(w->editing());
        w->btnSave->click();
        QCOMPARE(f.p.last().title, QStringLiteral("保存失败"));
        // The save fails with the "deleted by another user" text, stores no line, and keeps the
        // scanned line pending in the window.
        QCOMPARE(f.p.last().text, QStringLiteral("该单据已被其他用户删除!"));
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_detail")), 0);
        QCOMPARE(w->fdDetail.pendingCount(), 1);
    }

    void saveAndDeleteNeedTheirRights_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("button");
        QTest::newRow("save without can_edit") << false << "btnSave";
        QTest::newRow("delete without can_del") << true << "btnDel";
    }
    // The role is signed in with rights on 采购入库 set by the row: the first row has no edit right,
    // the second lacks only the delete right, as the row names say.
    void saveAndDeleteNeedTheirRights()
    {
        QFETCH(bool, edit);
        QFETCH(QString, button);
        DocumentsFixture f;
        const int doc = f.storeDocument(0, 1, 0, {}, QStringLiteral("A"));
        const int role = f.addRole(QStringLiteral("库管"));
        f.addRight(role, QStringLiteral("采购入库"), true, edit);
        f.signIn(role);
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->setEditing(true);  // as after a change of a line
        w->setButton();
        // The handlers are called directly, so their rights check is tested even if setButton has
        // disabled the button. The refusal leaves the stored document in place.
        if (button == QLatin1String("btnDel"))
            w->btnDelClick();
        else
            w->btnSaveClick();
        QCOMPARE(f.p.last().title, QStringLiteral("权限验证失败"));
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_main where id=?"), {doc}), 1);
    }

    // The first "no" to the delete question keeps the document. The "yes" then removes header and
    // lines, leaves the window empty and enables only new, refresh and close.
    void deletingTheOnlyDocumentLeavesTheWindowEmptyAndItsNumberUsed()
    {
        DocumentsFixture f;
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        auto w = f.open(QStringLiteral("TfrmBill_LLYK"));
        w->btnNew->click();
        const QString number = w->FDQuery1.value(QStringLiteral("bill_no")).toString();
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), north);
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        w->btnSave->click();
        f.p.answers << false;
        w->btnDel->click();
        QCOMPARE(f.p.last().text, QStringLiteral("确定要删除吗?"));
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_main")), 1);
        f.p.answers << true;
        w->btnDel->click();
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_main")), 0);
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_detail")), 0);
        QVERIFY(w->isEmpty());
        QCOMPARE(DocumentsFixture::enabledButtons(*w),
                 (QStringList{QStringLiteral("btnNew"), QStringLiteral("btnRefresh"), QStringLiteral("btnclose")}));
        w->btnNew->click();
        // The next new document gets a different number ending in 0002, so the deleted document's
        // number is not given out again.
        QVERIFY(w->FDQuery1.value(QStringLiteral("bill_no")).toString() != number);
        QVERIFY(w->FDQuery1.value(QStringLiteral("bill_no")).toString().endsWith(QStringLiteral("0002")));
    }

    // The window is pointed at document A through billGUID and billID before show(). The trigger
    // refuses the delete, so A and its line stay, and the failure is reported with the trigger's
    // text under "错误".
    void aFailedDeleteKeepsTheDocumentWholeAndSaysWhy()
    {
        DocumentsFixture f;
        const int g = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        const int a = f.storeDocument(13, 0, 1, {{g, 1, 1}}, QStringLiteral("A"));
        const int b = f.storeDocument(13, 0, 1, {{g, 2, 2}}, QStringLiteral("B"));
        auto w = f.open(QStringLiteral("TfrmBill_LLCK"), false);
        w->billGUID = f.guidOf(a);
        w->billID = a;
        w->show();
        f.c->exec(
            QStringLiteral("create trigger trg_fail before delete on tb_in_out_main for each row "
                           "signal sqlstate '45000' set message_text = 'delete refused'"));
        f.p.answers << true;
        w->btnDel->click();
        QCOMPARE(f.p.last().kind, QStringLiteral("info"));
        QCOMPARE(f.p.last().title, QStringLiteral("错误"));
        QVERIFY(f.p.last().text.contains(QStringLiteral("delete refused")));
        f.c->exec(QStringLiteral("drop trigger trg_fail"));
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_detail where guid=?"), {f.guidOf(a)}), 1);
        // the newest document of the type, as after every delete
        QCOMPARE(w->billID, b);
        QVERIFY(!w->FDQuery1.updatesPending());
    }

    // Deleting A out of A, B and C leaves two lines, and the window moves to C, the newest
    // document left, with its quantity of 3.
    void deletingShowsTheNewestDocumentLeft()
    {
        DocumentsFixture f;
        const int g = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        const int a = f.storeDocument(12, 0, 1, {{g, 1, 1}}, QStringLiteral("A"));
        const int b = f.storeDocument(12, 0, 1, {{g, 2, 2}}, QStringLiteral("B"));
        f.storeDocument(12, 0, 1, {{g, 3, 3}}, QStringLiteral("C"));
        auto w = f.open(QStringLiteral("TfrmBill_SCCK"), false);
        w->billGUID = f.guidOf(a);
        w->billID = a;
        w->show();
        f.p.answers << true;
        w->btnDel->click();
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_detail")), 2);
        QCOMPARE(w->cxDBTextEdit1->text(), QStringLiteral("C"));
        QCOMPARE(DocumentsFixture::line(*w, 0, "quantity").toDouble(), 3.0);
        // B is not checked; it exists only so that more than one document is left after the
        // delete.
        Q_UNUSED(b);
    }
};

// Runs every private slot of tst_BillSave with the given arguments and returns qExec's result,
// which is 0 when all tests pass.
int runBillSaveTests(int argc, char **argv)
{
    tst_BillSave t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_billsave.moc"
