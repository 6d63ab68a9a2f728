// The stock count: book values read at entry, counted values from the two boxes or the grid, the
// signed differences as the line's quantity and amount, no stock check at save.

#include "DocumentsFixture.h"

#include "documents/uBill_KCPD.h"
#include "platform/ui/Grid.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {
// Each test builds its own Count. The members are initialised in declaration order: the fixture
// first, then the warehouse and the goods, then the window. So the window opens with both already
// in the data. The goods is G1 with barcode 6901, and the tests scan that barcode.
struct Count {
    DocumentsFixture f;
    int store = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
    int bolt = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
    std::unique_ptr<TfrmBaseBill> base = f.open(QStringLiteral("TfrmBill_KCPD"));
    // w is the same window as base, seen as the count window. base owns it, and w must not outlive
    // this struct.
    TfrmBill_KCPD *w = qobject_cast<TfrmBill_KCPD *>(base.get());

    Count()
    {
        // The book stock is 10 at an amount of 50, so 5 a unit. Every expected difference below is
        // counted minus these values.
        f.addStock(store, bolt, 10, 50);  // book: 10 at 5
        // The warehouse is set on the header only after New has started the document. This way
        // every test begins with a counted warehouse chosen. noCountedWarehouseRefusesTheEntry
        // clears it again.
        w->btnNew->click();
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), store);
    }
    // Both boxes are set before the scan, because the line takes its counted quantity and amount
    // from the boxes at the moment the barcode is entered.
    void enter(const QString &barcode, double quantity, double amount)
    {
        w->edQuantity->setValue(quantity);
        w->edamount->setValue(amount);
        DocumentsFixture::scan(*w, barcode);
    }
    // Reads a field of the given detail row as a number, so a null field reads as 0.
    double at(int row, const char *field) { return DocumentsFixture::line(*w, row, field).toDouble(); }
};
}  // namespace

class tst_StockCount : public QObject {
    Q_OBJECT
private slots:
    void theCountWindow()
    {
        Count k;
        QCOMPARE(k.w->sign, 20);
        QCOMPARE(k.w->windowTitle(), QStringLiteral("库存盘点"));
        QCOMPARE(k.w->lblInStore->text(), QStringLiteral("盘点仓："));
        QVERIFY(k.w->lblInStore->parentWidget()->isVisibleTo(k.w));
        // Only the counted warehouse's row is shown. The department, employee, customer and
        // outgoing warehouse rows are hidden, and each is checked through the widget that holds
        // it.
        for (QLabel *l : {k.w->lblDepart, k.w->lblEmp, k.w->lblCustomer, k.w->lblOutStore})
            QVERIFY(!l->parentWidget()->isVisibleTo(k.w));
        QCOMPARE(k.w->lblQuantity->text(), QStringLiteral("实际数量"));
        QCOMPARE(k.w->edQuantity->value(), 1.0);
        QCOMPARE(k.w->edamount->value(), 1.0);
        QStringList shown;
        ui::Grid *g = k.w->cxGrid1;
        // visualIndex maps a logical column to its place on screen. This inverts it, so
        // order[place] holds the logical column and the captions are gathered in screen order. For
        // example, if logical column 3 is drawn first, visualIndex(3) is 0 and order[0] becomes 3.
        QVector<int> order(g->columnCount());
        for (int c = 0; c < g->columnCount(); ++c)
            order[g->visualIndex(c)] = c;
        for (int c : order)
            if (g->column(c).visible)
                shown << g->column(c).caption;
        QCOMPARE(shown, (QStringList{QStringLiteral("货号"), QStringLiteral("品名"), QStringLiteral("规格"),
                                     QStringLiteral("型号"), QStringLiteral("单位"), QStringLiteral("帐面数量"),
                                     QStringLiteral("帐面金额"), QStringLiteral("实际数量"), QStringLiteral("实际金额"),
                                     QStringLiteral("备注"), QStringLiteral("删除")}));
        // the strip's keyboard order is its order on screen
        const auto nextStop = [](QWidget *from) {
            // Follows the focus chain past widgets that take no Tab focus, are hidden in this
            // window, or hand focus to a proxy. The loop stops back at from when no other stop
            // exists, so it always ends.
            QWidget *n = from->nextInFocusChain();
            while (n != from
                   && !((n->focusPolicy() & Qt::TabFocus) && n->isVisibleTo(from->window()) && !n->focusProxy()))
                n = n->nextInFocusChain();
            return n;
        };
        QCOMPARE(nextStop(k.w->edQuantity), static_cast<QWidget *>(k.w->edamount));
        QCOMPARE(nextStop(k.w->edamount), static_cast<QWidget *>(k.w->btnAddGoods));
    }

    void theFooterCountsTheLinesUnderTheGoodsNumber()
    {
        Count k;
        // Before any line the footer under the goods number reads 0 lines. One entry makes it 1.
        // The counted-quantity footer sums the lines, here 8.
        QCOMPARE(k.w->cxGrid1->footerText(k.w->colGoodsNo), QStringLiteral("合计：总共0笔"));
        k.enter(QStringLiteral("6901"), 8, 40);
        QCOMPARE(k.w->cxGrid1->footerText(k.w->colGoodsNo), QStringLiteral("合计：总共1笔"));
        QCOMPARE(k.w->cxGrid1->footerValue(k.w->colRealQuantity).toDouble(), 8.0);
    }

    void theDifferencesOfACountedLine_data()
    {
        QTest::addColumn<double>("counted");
        QTest::addColumn<double>("countedAmount");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QVariant>("price");
        // The expected differences work out as follows. With the defaults, 1 - 10 = -9 and 1 - 50
        // = -49, and the price is 49 / 9 shown as 5.44. For the shortfall, 8 - 10 = -2 and 40 - 50
        // = -10, giving a price of 5. For the surplus, 12 - 10 = 2 and 61 - 50 = 11, giving 5.5. A
        // count equal to the book leaves the quantity 0, and the price is expected to stay null.
        QTest::newRow("the defaults") << 1.0 << 1.0 << -9.0 << -49.0 << QVariant(5.44);
        QTest::newRow("a shortfall") << 8.0 << 40.0 << -2.0 << -10.0 << QVariant(5.0);
        QTest::newRow("a surplus") << 12.0 << 61.0 << 2.0 << 11.0 << QVariant(5.5);
        QTest::newRow("counted as booked") << 10.0 << 50.0 << 0.0 << 0.0 << QVariant();
    }
    void theDifferencesOfACountedLine()
    {
        QFETCH(double, counted);
        QFETCH(double, countedAmount);
        QFETCH(double, quantity);
        QFETCH(double, amount);
        QFETCH(QVariant, price);
        Count k;
        k.enter(QStringLiteral("6901"), counted, countedAmount);
        QCOMPARE(k.w->fdDetail.recordCount(), 1);
        // The book values are read when the line is entered and stored on the line next to the
        // counted ones.
        QCOMPARE(k.at(0, "page_quantity"), 10.0);
        QCOMPARE(k.at(0, "page_amount"), 50.0);
        QCOMPARE(k.at(0, "real_quantity"), counted);
        QCOMPARE(k.at(0, "real_amount"), countedAmount);
        QCOMPARE(k.at(0, "quantity"), quantity);
        QCOMPARE(k.at(0, "amount"), amount);
        if (price.isValid())
            QCOMPARE(k.at(0, "price"), price.toDouble());
        else
            QVERIFY(DocumentsFixture::line(*k.w, 0, "price").isNull());
        // Each line carries the window's title as its reason and the goods' unit.
        QCOMPARE(DocumentsFixture::line(*k.w, 0, "in_reason").toString(), QStringLiteral("库存盘点"));
        QCOMPARE(DocumentsFixture::line(*k.w, 0, "unit").toString(), QStringLiteral("个"));
    }

    // Entering the same goods again replaces the line rather than adding one, and it reads the
    // book again. The stored document raises the book to 15 at 75, so counting 14 at 70 gives -1
    // and -5.
    void theSameGoodsTwiceKeepsOneLineWithTheSecondEntry()
    {
        Count k;
        k.enter(QStringLiteral("6901"), 8, 40);
        k.f.storeDocument(0, k.store, 0, {{k.bolt, 5, 25}});  // the book stock moves meanwhile
        k.enter(QStringLiteral("6901"), 14, 70);
        QCOMPARE(k.w->fdDetail.recordCount(), 1);
        QCOMPARE(k.at(0, "page_quantity"), 15.0);
        QCOMPARE(k.at(0, "page_amount"), 75.0);
        QCOMPARE(k.at(0, "real_quantity"), 14.0);
        QCOMPARE(k.at(0, "quantity"), -1.0);
        QCOMPARE(k.at(0, "amount"), -5.0);
    }

    // A stopped goods and a deleted goods are still found by barcode, giving two lines. An unknown
    // barcode is refused with a prompt and stays in the box to be corrected.
    void aDeletedOrStoppedGoodsIsCountedByBarcode()
    {
        Count k;
        k.f.addGoods(QStringLiteral("G8"), QStringLiteral("停用"), QStringLiteral("6908"), 0, true);
        k.f.addGoods(QStringLiteral("G9"), QStringLiteral("已删"), QStringLiteral("6909"), 0, false, true);
        k.enter(QStringLiteral("6908"), 1, 1);
        k.enter(QStringLiteral("6909"), 1, 1);
        QCOMPARE(k.w->fdDetail.recordCount(), 2);
        k.enter(QStringLiteral("0000"), 1, 1);
        QCOMPARE(k.f.p.last().text, QStringLiteral("请输入正确的条码号!"));
        QCOMPARE(k.w->edBarcode->text(), QStringLiteral("0000"));
    }

    // Without a counted warehouse the scan adds no line and moves focus to the warehouse box.
    // Saving then refuses with its own, different message.
    void noCountedWarehouseRefusesTheEntry()
    {
        Count k;
        k.w->FDQuery1.setValue(QStringLiteral("in_store_id"), QVariant());
        k.enter(QStringLiteral("6901"), 1, 1);
        QCOMPARE(k.f.p.last().title, QStringLiteral("添加货品"));
        QCOMPARE(k.f.p.last().text, QStringLiteral("请录入要盘点的仓库!"));
        QCOMPARE(QApplication::focusWidget(), k.w->cxDBButtonEdit3);
        QCOMPARE(k.w->fdDetail.recordCount(), 0);
        k.w->btnSave->click();
        QCOMPARE(k.f.p.last().text, QStringLiteral("请输入盘点仓库!"));
    }

    void aCountedAmountThatIsNoSumIsRefused()
    {
        Count k;
        // setText bypasses the box's number handling. The scan therefore meets text that is no
        // number and refuses it before any line is made.
        k.w->edamount->setText(QStringLiteral("abc"));
        DocumentsFixture::scan(*k.w, QStringLiteral("6901"));
        QCOMPARE(k.f.p.last().text, QStringLiteral("请输入正确的实际金额!"));
        QCOMPARE(k.w->fdDetail.recordCount(), 0);
    }

    // Return in the goods-number box looks the goods up and moves focus to the quantity box.
    // Return there adds nothing; only the add button does, giving 7 - 10 = -3. The add clears the
    // goods number and returns focus to it. A second add without a new look-up updates the same
    // line: 11 - 10 = 1.
    void confirmAgainWithoutALookUpUpdatesTheLastGoods()
    {
        Count k;
        k.w->rbGoodsNo->click();
        k.w->edGoodsno->setText(QStringLiteral("G1"));
        QTest::keyClick(k.w->edGoodsno, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), k.w->edQuantity);
        k.w->edQuantity->setValue(7);
        k.w->edamount->setValue(35);
        QTest::keyClick(k.w->edQuantity, Qt::Key_Return);  // Enter in the boxes adds nothing
        QCOMPARE(k.w->fdDetail.recordCount(), 0);
        k.w->btnAddGoods->click();
        QCOMPARE(k.at(0, "quantity"), -3.0);
        QVERIFY(k.w->edGoodsno->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), k.w->edGoodsno);
        k.w->edQuantity->setValue(11);
        k.w->btnAddGoods->click();
        QCOMPARE(k.w->fdDetail.recordCount(), 1);
        QCOMPARE(k.at(0, "real_quantity"), 11.0);
        QCOMPARE(k.at(0, "quantity"), 1.0);
    }

    // Editing the counted quantity in the grid recomputes against the book stored on the line
    // (10), not the book that has since moved to 15. So 12 - 10 = 2.
    void editingTheCountedQuantityRecomputesAgainstTheStoredBook()
    {
        Count k;
        k.enter(QStringLiteral("6901"), 8, 40);
        k.f.storeDocument(0, k.store, 0, {{k.bolt, 5, 25}});
        k.w->fdDetail.edit();
        k.w->fdDetail.setValue(QStringLiteral("real_quantity"), 12);
        k.w->fdDetail.post();
        QCOMPARE(k.at(0, "page_quantity"), 10.0);
        QCOMPARE(k.at(0, "quantity"), 2.0);
    }

    // Saving asks no question, because the count has no stock check. It ends with a notice.
    // Afterwards the stock equals the counted values: 7 at 28 for the goods with a book, and 3 at
    // 3 for the one that had none.
    void aSavedCountBringsTheBookStockToTheCountedStock()
    {
        Count k;
        const int nut = k.f.addGoods(QStringLiteral("G2"), QStringLiteral("螺母"), QStringLiteral("6902"), 1);
        k.enter(QStringLiteral("6901"), 7, 28);
        k.enter(QStringLiteral("6902"), 3, 3);  // no book stock
        k.w->btnSave->click();
        QCOMPARE(k.f.p.count(QStringLiteral("question")), 0);
        QCOMPARE(k.f.p.last().kind, QStringLiteral("notice"));
        double q = 0, a = 0;
        k.f.dm->getGoodsStore(k.store, k.bolt, q, a);
        QCOMPARE(q, 7.0);
        QCOMPARE(a, 28.0);
        k.f.dm->getGoodsStore(k.store, nut, q, a);
        QCOMPARE(q, 3.0);
        QCOMPARE(a, 3.0);
        // The saved detail row keeps the book 10, the counted 7 and their difference -3.
        const db::Result r = k.f.c->query(QStringLiteral(
                                              "select page_quantity, real_quantity, quantity from tb_in_out_detail "
                                              "where goods_id=?"),
                                          {k.bolt});
        QCOMPARE(r.value(0, 0).toDouble(), 10.0);
        QCOMPARE(r.value(0, 1).toDouble(), 7.0);
        QCOMPARE(r.value(0, 2).toDouble(), -3.0);
    }
};

// Runs every slot of tst_StockCount with the given command line and returns the result of qExec.
int runStockCountTests(int argc, char **argv)
{
    tst_StockCount t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_stockcount.moc"
