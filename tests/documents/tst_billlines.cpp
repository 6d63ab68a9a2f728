// Lines and goods entry: barcode and goods number, each goods on one line, the price of a new line,
// the reason words, the line arithmetic, deleting a line, the footer.

#include "DocumentsFixture.h"
#include "support/CellTyping.h"
#include "support/Checked.h"
#include "support/ModalHelper.h"

#include "platform/ui/Editors.h"
#include "platform/ui/Grid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

// Each slot and each data row builds its own DocumentsFixture, so the emptied tables, the fresh
// data module and the temporary working directory are never shared between cases.
class tst_BillLines : public QObject {
    Q_OBJECT
private slots:
    // The goods' in_price 2.5 becomes the price of a receipt line; the second scan of the same
    // barcode raises the quantity of the line already there instead of adding a row, so quantity 2
    // gives amount 2 × 2.5 = 5.
    void theSameBarcodeTwiceGivesOneLineOfQuantityTwo()
    {
        DocumentsFixture f;
        const int store = f.addStore(QStringLiteral("01"), QStringLiteral("一号库"));
        const int goods = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2.5);
        // Shown and active, so the focus checks below see the window's own focus widget.
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnNew->click();
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), store);
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        // Each accepted scan empties the box and leaves the focus in it, ready for the next code.
        QVERIFY(w->edBarcode->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), w->edBarcode);
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        QCOMPARE(w->fdDetail.recordCount(), 1);
        QCOMPARE(DocumentsFixture::line(*w, 0, "goods_id").toInt(), goods);
        QCOMPARE(DocumentsFixture::line(*w, 0, "quantity").toDouble(), 2.0);
        QCOMPARE(DocumentsFixture::line(*w, 0, "price").toDouble(), 2.5);
        QCOMPARE(DocumentsFixture::line(*w, 0, "amount").toDouble(), 5.0);
        QCOMPARE(DocumentsFixture::line(*w, 0, "in_reason").toString(), QStringLiteral("采购入库"));
        // the unit comes from the goods at once, as on the other two paths
        QCOMPARE(DocumentsFixture::line(*w, 0, "unit").toString(), QStringLiteral("个"));
        // The goods-number footer counts the lines and the amount footer sums them.
        QCOMPARE(w->cxGrid1->footerText(w->colGoodsNo), QStringLiteral("总共1笔"));
        QCOMPARE(w->cxGrid1->footerValue(w->colAmount).toDouble(), 5.0);
    }

    // The warehouse is checked before the barcode and empties the box; an unknown code and a goods
    // marked deleted are refused with the same words and stay in the box.
    void barcodeEntryChecks_data()
    {
        QTest::addColumn<bool>("withStore");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("left");  // barcode box afterwards
        QTest::newRow("no warehouse") << false << "6901"
                                      << "提示"
                                      << "请输入仓库"
                                      << "";
        QTest::newRow("unknown barcode") << true << "0000"
                                         << "添加货品"
                                         << "请输入正确的条码号!"
                                         << "0000";
        QTest::newRow("deleted goods") << true << "6903"
                                       << "添加货品"
                                       << "请输入正确的条码号!"
                                       << "6903";
    }
    void barcodeEntryChecks()
    {
        QFETCH(bool, withStore);
        QFETCH(QString, barcode);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, left);
        DocumentsFixture f;
        const int store = f.addStore(QStringLiteral("01"), QStringLiteral("一号库"));
        f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"));
        f.addGoods(QStringLiteral("G3"), QStringLiteral("旧货"), QStringLiteral("6903"), 0, false, true);
        // The issue window reads its warehouse from out_store_id, so that is the column the rows
        // with a store fill.
        auto w = f.open(QStringLiteral("TfrmBill_XSCK"));
        w->btnNew->click();
        if (withStore)
            w->FDQuery1.setValue(QStringLiteral("out_store_id"), store);
        w->rbBarCode->click();
        w->edBarcode->setFocus();
        DocumentsFixture::scan(*w, barcode);
        QCOMPARE(f.p.last().title, title);
        QCOMPARE(f.p.last().text, text);
        QCOMPARE(w->edBarcode->text(), left);
        QCOMPARE(w->fdDetail.recordCount(), 0);
        if (withStore) {  // the next scan replaces the wrong code and adds no quantity
            QCOMPARE(QApplication::focusWidget(), w->edBarcode);
            QCOMPARE(w->edBarcode->selectedText(), left);
        }
    }

    // Unlike the deleted goods above, a goods that is only stopped is still accepted by barcode
    // and still found by goods number.
    void aStoppedGoodsIsFoundByBarcodeAndByGoodsNumber()
    {
        DocumentsFixture f;
        const int store = f.addStore(QStringLiteral("01"), QStringLiteral("一号库"));
        f.addGoods(QStringLiteral("G2"), QStringLiteral("停用货"), QStringLiteral("6902"), 1, true);
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnNew->click();
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), store);
        DocumentsFixture::scan(*w, QStringLiteral("6902"));
        QCOMPARE(w->fdDetail.recordCount(), 1);
        w->rbGoodsNo->click();
        w->edGoodsno->setText(QStringLiteral("G2"));
        QTest::keyClick(w->edGoodsno, Qt::Key_Return);
        QCOMPARE(w->edGoodsName->text(), QStringLiteral("停用货"));
    }

    // Goods G1 at in_price 3 with quantity 4 gives amount 12; a second entry of G1 with quantity 4
    // adds to the same line, 4 + 4 = 8.
    void goodsNumberThenConfirmAddsTheGoodsFoundAndClearsTheBoxes()
    {
        DocumentsFixture f;
        const int store = f.addStore(QStringLiteral("01"), QStringLiteral("一号库"));
        f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 3);
        f.addGoods(QStringLiteral("G2"), QStringLiteral("螺母"), QStringLiteral("6902"), 4);
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnNew->click();
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), store);
        w->rbGoodsNo->click();
        // Goods-number mode disables the barcode box, so the two entry paths never run together.
        QVERIFY(!w->edBarcode->isEnabled());
        QVERIFY(w->edGoodsno->isEnabled());
        w->edGoodsno->setText(QStringLiteral("G1"));
        QTest::keyClick(w->edGoodsno, Qt::Key_Return);
        QCOMPARE(w->edGoodsName->text(), QStringLiteral("螺丝"));
        QCOMPARE(w->edModel->text(), QStringLiteral("螺丝型"));
        QCOMPARE(w->edspecs->text(), QStringLiteral("螺丝规"));
        // A found goods moves the focus on to the quantity box.
        QCOMPARE(QApplication::focusWidget(), w->edQuantity);
        w->edQuantity->setValue(4);
        // a changed goods number without Enter: the goods found before is added
        w->edGoodsno->setText(QStringLiteral("G2"));
        // 确定 adds the goods found by the last Enter (G1), not the G2 now typed into the box.
        w->btnAddGoods->click();
        QCOMPARE(w->fdDetail.recordCount(), 1);
        QCOMPARE(DocumentsFixture::line(*w, 0, "goods_no").toString(), QStringLiteral("G1"));
        QCOMPARE(DocumentsFixture::line(*w, 0, "unit").toString(), QStringLiteral("个"));
        QCOMPARE(DocumentsFixture::line(*w, 0, "amount").toDouble(), 12.0);
        for (QLineEdit *e : {static_cast<QLineEdit *>(w->edGoodsno), w->edGoodsName, w->edModel, w->edspecs})
            QVERIFY(e->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), w->edGoodsno);
        // The four boxes are emptied but the quantity stays 4 for the next goods.
        QCOMPARE(w->edQuantity->value(), 4.0);
        // Enter in the quantity box adds as "确定" does
        w->edGoodsno->setText(QStringLiteral("G1"));
        QTest::keyClick(w->edGoodsno, Qt::Key_Return);
        QTest::keyClick(w->edQuantity, Qt::Key_Return);
        QCOMPARE(DocumentsFixture::line(*w, 0, "quantity").toDouble(), 8.0);
    }

    // The window is not put into new mode, yet the lookup still runs and answers with the
    // goods-number message.
    void anUnknownGoodsNumberKeepsTheFocus()
    {
        DocumentsFixture f;
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->rbGoodsNo->click();
        w->edGoodsno->setFocus();
        w->edGoodsno->setText(QStringLiteral("NONE"));
        QTest::keyClick(w->edGoodsno, Qt::Key_Return);
        QCOMPARE(f.p.last().text, QStringLiteral("请输入正确的货号!"));
        QCOMPARE(QApplication::focusWidget(), w->edGoodsno);
        // Focus and selection stay on the refused number, so typing replaces it.
        QCOMPARE(w->edGoodsno->selectedText(), QStringLiteral("NONE"));  // the next number replaces it
    }

    // North holds 3 at amount 10, an average of 10 / 3 = 3.333, shown as 3.33; receipts take
    // in_price 2.5, or 7 from a stored line of quantity 1 and amount 7; the issue and the transfer
    // take north's 3.33.
    void theDefaultPriceByType_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<bool>("stored");  // a stored line of the goods at price 7
        QTest::addColumn<double>("price");
        QTest::newRow("receipt, goods in_price") << "TfrmBill_CGYK" << false << 2.5;
        QTest::newRow("receipt, stored line") << "TfrmBill_SCYK" << true << 7.0;
        QTest::newRow("issue, average cost") << "TfrmBill_XSCK" << false << 3.33;
        QTest::newRow("transfer, source cost") << "TfrmBill_CKDB" << false << 3.33;
    }
    void theDefaultPriceByType()
    {
        QFETCH(QString, cls);
        QFETCH(bool, stored);
        QFETCH(double, price);
        DocumentsFixture f;
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        const int south = f.addStore(QStringLiteral("02"), QStringLiteral("南库"));
        const int goods = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2.5);
        // addStock stores price amount / quantity, here 3.333…
        f.addStock(north, goods, 3, 10);
        if (stored)
            f.storeDocument(0, south, 0, {{goods, 1, 7}});
        auto w = f.open(cls);
        w->btnNew->click();
        // The transfer receives into south and issues from north, so its price is the source's
        // cost; every other class gets north on both sides.
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), cls == QLatin1String("TfrmBill_CKDB") ? south : north);
        w->FDQuery1.setValue(QStringLiteral("out_store_id"), north);
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        QCOMPARE(DocumentsFixture::line(*w, 0, "price").toDouble(), price);
    }

    // With no stock row in north the price is 0, not the goods' in_price 2.5.
    void anIssueOfGoodsWithoutStockGetsPriceZero()
    {
        DocumentsFixture f;
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2.5);
        auto w = f.open(QStringLiteral("TfrmBill_CKDB"));
        w->btnNew->click();
        w->FDQuery1.setValue(QStringLiteral("out_store_id"), north);
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        QCOMPARE(DocumentsFixture::line(*w, 0, "price").toDouble(), 0.0);
    }

    // The reason words of a new line depend on the window's class; an empty word marks the side a
    // class does not move.
    void theReasonWordsOfANewLine_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("inReason");
        QTest::addColumn<QString>("outReason");
        QTest::newRow("transfer") << "TfrmBill_CKDB"
                                  << "调拨入库"
                                  << "调拨出库";
        QTest::newRow("production issue") << "TfrmBill_SCCK"
                                          << ""
                                          << "生产退库";
        QTest::newRow("lent goods back") << "TfrmBill_HHYK"
                                         << "还货入库"
                                         << "";
        QTest::newRow("borrowed goods back") << "TfrmBill_HHCK"
                                             << ""
                                             << "借入还出";
    }
    void theReasonWordsOfANewLine()
    {
        QFETCH(QString, cls);
        QFETCH(QString, inReason);
        QFETCH(QString, outReason);
        DocumentsFixture f;
        const int store = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"));
        auto w = f.open(cls);
        w->btnNew->click();
        // Both warehouses are set, so each class finds the one it checks, whichever side that is.
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), store);
        w->FDQuery1.setValue(QStringLiteral("out_store_id"), store);
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        QCOMPARE(DocumentsFixture::line(*w, 0, "in_reason").toString(), inReason);
        QCOMPARE(DocumentsFixture::line(*w, 0, "out_reason").toString(), outReason);
    }

    // Traced at 2 decimals: amount 100 on quantity 3 gives price 33.33; on quantity 0 the price
    // stays at in_price 2; price 33.336 is held as 33.34, so 3 × 33.34 = 100.02; quantity 1.236 is
    // held as 1.24, so 1.24 × 25.5 = 31.62 rather than 31.52; amount 100.004 is held as 100.00.
    void lineArithmetic_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("wholeMeanwhile");  // the company record goes to 0 decimals while the window is open
        QTest::newRow("amount on quantity 3") << 3.0 << "amount" << 100.0 << 33.33 << 100.0 << false;
        QTest::newRow("amount on quantity 0") << 0.0 << "amount" << 100.0 << 2.0 << 100.0 << false;
        QTest::newRow("quantity") << 3.0 << "quantity" << 5.0 << 2.0 << 10.0 << false;
        QTest::newRow("price held with 2 decimals") << 3.0 << "price" << 33.336 << 33.34 << 100.02 << false;
        QTest::newRow("quantity held with 2 decimals") << 1.236 << "price" << 25.5 << 25.5 << 31.62 << false;
        QTest::newRow("amount held with 2 decimals") << 3.0 << "amount" << 100.004 << 33.33 << 100.0 << false;
        // These three rows expect the same figures after the company record drops to 0 decimals
        // while the window is already open.
        QTest::newRow("price keeps the window's decimals") << 3.0 << "price" << 33.336 << 33.34 << 100.02 << true;
        QTest::newRow("quantity keeps the window's decimals") << 1.236 << "price" << 25.5 << 25.5 << 31.62 << true;
        QTest::newRow("amount keeps the window's decimals") << 3.0 << "amount" << 100.004 << 33.33 << 100.0 << true;
    }
    void lineArithmetic()
    {
        QFETCH(double, quantity);
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(double, price);
        QFETCH(double, amount);
        QFETCH(bool, wholeMeanwhile);
        DocumentsFixture f;
        const int store = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        // The window is opened before the change; the formatFloat check shows the data module
        // itself now rounds to whole numbers, so the expected figures can only come from the
        // window's own decimals.
        if (wholeMeanwhile) {
            f.c->exec(QStringLiteral("update tb_company set quantity_size=0, price_size=0, amount_size=0"));
            f.dm->getCompanyInfo();
            QCOMPARE(f.dm->formatFloat(1.236, 1), 1.0);
        }
        w->btnNew->click();
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), store);
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        // Quantity is set first in the same edit, so the column named in the row decides the price
        // or amount at post.
        w->fdDetail.edit();
        w->fdDetail.setValue(QStringLiteral("quantity"), quantity);
        w->fdDetail.setValue(typed, value);
        w->fdDetail.post();
        QCOMPARE(DocumentsFixture::line(*w, 0, "price").toDouble(), price);
        QCOMPARE(DocumentsFixture::line(*w, 0, "amount").toDouble(), amount);
    }

    // The stored lines have quantities 1 and 2, so the quantity footer reads 3.
    void deletingALineAsksAndStartsEditing()
    {
        DocumentsFixture f;
        const int store = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        const int g1 = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        const int g2 = f.addGoods(QStringLiteral("G2"), QStringLiteral("螺母"), QStringLiteral("6902"), 2);
        const int id = f.storeDocument(0, store, 0, {{g1, 1, 2}, {g2, 2, 4}});
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        QCOMPARE(w->fdDetail.recordCount(), 2);
        QCOMPARE(w->cxGrid1->footerValue(w->colQuantity).toDouble(), 3.0);
        // The answers are used in order: the first question is refused and the second confirmed.
        f.p.answers << false << true;
        // Row 1 is the second stored line, 螺母.
        emit w->cxGrid1->cellButtonClicked(1, w->colDelete);
        QCOMPARE(f.p.last().title, QStringLiteral("删除"));
        QCOMPARE(f.p.last().text, QStringLiteral("确定要删除【螺母】吗？"));
        QCOMPARE(w->fdDetail.recordCount(), 2);
        // A refused delete changes nothing and does not start editing.
        QVERIFY(!w->editing());
        emit w->cxGrid1->cellButtonClicked(1, w->colDelete);
        QCOMPARE(w->fdDetail.recordCount(), 1);
        QVERIFY(w->editing());
        QVERIFY(w->btnSave->isEnabled());
        // pending until saved
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_detail")), 2);
        w->btnSave->click();
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_detail where guid=?"), {f.guidOf(id)}), 1);
        // With a single row left, the scalar of goods_id is that row's goods, which must be g1.
        QCOMPARE(f.count(QStringLiteral("select goods_id from tb_in_out_detail")), g1);
    }

    // A quantity box holding no sum, no number or a quantity that shows as 0 at the company's two
    // decimals (a line of 0) adds nothing, on each of the three paths.
    void aQuantityThatIsNoSumIsRefused_data()
    {
        // Each row names an entry path and the text put into the quantity box.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        // Text that is not a number is tried on all three paths.
        for (const char *path : {"barcode", "goods number", "picker"})
            QTest::addRow("%s, no sum", path) << QString::fromLatin1(path) << "1test";
        QTest::newRow("barcode, below the decimals") << "barcode"
                                                     << "0.004";
        // -0.001 rounds to zero at two decimals, so it is refused like 0.004.
        QTest::newRow("goods number, below the decimals below zero") << "goods number"
                                                                     << "-0.001";
        QTest::newRow("barcode, not a number") << "barcode"
                                               << "nan";
        QTest::newRow("picker, infinite") << "picker"
                                          << "inf";
    }
    void aQuantityThatIsNoSumIsRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        DocumentsFixture f;
        const int store = f.addStore(QStringLiteral("01"), QStringLiteral("一号库"));
        f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2.5);
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnNew->click();
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), store);
        w->edQuantity->setText(text);
        // ModalWatch records closed dialogs; an empty record shows the picker path refused before
        // it opened any picker.
        testsupport::ModalWatch none;
        if (path == QLatin1String("barcode")) {
            w->rbBarCode->click();
            w->edBarcode->setText(QStringLiteral("6901"));
            // The key-press and click handlers are called directly, so each path is driven without
            // the event queue.
            w->edBarcodeKeyPress();
        } else if (path == QLatin1String("goods number")) {
            w->rbGoodsNo->click();
            w->edGoodsno->setText(QStringLiteral("G1"));
            w->cxTextEdit4KeyPress();
            w->edQuantity->setText(text);
            w->btnAddGoodsClick();
        } else {
            w->rbGoodsNo->click();
            // The goods-number box's button is the picker path.
            w->cxTextEdit4PropertiesButtonClick();
        }
        QVERIFY(none.closed().isEmpty());  // no picker opened
        QCOMPARE(f.p.last().text, QStringLiteral("请输入正确的数量!"));
        // After the refusal the focus goes to the quantity box to correct it.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->edQuantity));
        QCOMPARE(w->fdDetail.recordCount(), 0);
    }

    // A quantity typed into a line that shows as 0 at the company's two decimals is refused with the
    // cell's words for a bad number; the line keeps its quantity. 0 itself and a quantity that
    // rounds up are taken.
    void aLineQuantityThatShowsAsZeroIsRefused_data()
    {
        // The scan leaves the line at quantity 1 and amount 2; 0.004 and -0.001 show as zero and
        // are refused, 0 is taken as it is, 0.005 rounds up to 0.01 and is taken.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<double>("held");
        QTest::newRow("below the decimals") << "0.004" << false << 1.0;
        QTest::newRow("below the decimals below zero") << "-0.001" << false << 1.0;
        QTest::newRow("zero") << "0" << true << 0.0;
        QTest::newRow("rounds up") << "0.005" << true << 0.01;
    }
    void aLineQuantityThatShowsAsZeroIsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(double, held);
        DocumentsFixture f;
        const int store = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnNew->click();
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), store);
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        // Clearing drops the earlier prompts, so the shown count covers only this cell edit.
        f.p.clear();
        QTableView *v = w->cxGrid1->view();
        // typeIntoCell goes through the grid's own cell editor, as typing does.
        CHECKED(testsupport::typeIntoCell(v, v->model()->index(0, w->colQuantity), typed));
        // The pending line edit is posted here, which is where the quantity is checked.
        w->fdDetail.checkBrowseMode();
        if (taken) {
            QCOMPARE(f.p.shown.size(), 0);
            QCOMPARE(DocumentsFixture::line(*w, 0, "quantity").toDouble(), held);
        } else {
            QCOMPARE(f.p.shown.size(), 1);
            QCOMPARE(f.p.last().kind, QStringLiteral("warning"));
            QCOMPARE(f.p.last().title, QStringLiteral("错误"));
            QCOMPARE(f.p.last().text, QStringLiteral("“") + typed + QStringLiteral("”不是有效的数值"));
            QCOMPARE(DocumentsFixture::line(*w, 0, "quantity").toDouble(), held);
            // The refused quantity leaves the amount at 1 × 2 = 2.
            QCOMPARE(DocumentsFixture::line(*w, 0, "amount").toDouble(), 2.0);
        }
    }

    // The window goes while a line's cell editor is open: the editor's last commit finds the lines
    // gone and does nothing.
    void theWindowGoesWithALineCellEditorOpen()
    {
        // The line's quantity editor holds an uncommitted 5 when the window is destroyed; no error
        // prompt may follow.
        DocumentsFixture f;
        const int store = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnNew->click();
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), store);
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        QTableView *v = w->cxGrid1->view();
        const QModelIndex quantity = v->model()->index(0, w->colQuantity);
        v->setCurrentIndex(quantity);
        v->edit(quantity);
        // The open cell editor is the focus widget.
        auto *ed = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(ed);
        ed->setText(QStringLiteral("5"));
        w.reset();
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
    }

    void scanningAfterALineWasDeletedFindsTheLinesWhereTheyAreNow()
    {
        DocumentsFixture f;
        const int store = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        const int g1 = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        const int g2 = f.addGoods(QStringLiteral("G2"), QStringLiteral("螺母"), QStringLiteral("6902"), 2);
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnNew->click();
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), store);
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        DocumentsFixture::scan(*w, QStringLiteral("6902"));
        // One confirmation for the delete of row 0.
        f.p.answers << true;
        emit w->cxGrid1->cellButtonClicked(0, w->colDelete);
        QCOMPARE(w->fdDetail.recordCount(), 1);
        DocumentsFixture::scan(*w, QStringLiteral("6902"));
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        QCOMPARE(w->fdDetail.recordCount(), 2);
        QCOMPARE(DocumentsFixture::line(*w, 0, "goods_id").toInt(), g2);
        QCOMPARE(DocumentsFixture::line(*w, 0, "quantity").toDouble(), 2.0);
        QCOMPARE(DocumentsFixture::line(*w, 1, "goods_id").toInt(), g1);
        QCOMPARE(DocumentsFixture::line(*w, 1, "quantity").toDouble(), 1.0);
    }

    // The delete column carries tag 999, is not among the printable columns, and the find panel is
    // hidden.
    void theDeleteColumnIsLeftOutOfPrints()
    {
        DocumentsFixture f;
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        QCOMPARE(w->cxGrid1->column(w->colDelete).tag, 999);
        QVERIFY(!w->cxGrid1->printableColumns().contains(w->colDelete));
        QVERIFY(!w->cxGrid1->findPanelVisible());
    }

    // The first window is destroyed at the end of the block, keeping its goods-number mode; the
    // second window, opened under the same fixture and its temporary working directory, starts in
    // that mode.
    void theInputModeIsKeptWithTheLayout()
    {
        DocumentsFixture f;
        {
            auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
            w->rbGoodsNo->click();
        }
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        // The kept mode also brings the box states with it: goods number enabled, barcode
        // disabled.
        QVERIFY(w->rbGoodsNo->isChecked());
        QVERIFY(w->edGoodsno->isEnabled());
        QVERIFY(!w->edBarcode->isEnabled());
    }
};

// Runs this suite and returns its number of failed tests to main.
int runBillLinesTests(int argc, char **argv)
{
    tst_BillLines t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_billlines.moc"
