// The goods receipt and issue summary and detail.

#include "ReportsFixture.h"

#include "reports/uReportGoodsStoreHZ.h"
#include "reports/uReportGoodsStoreMX.h"

#include "platform/ui/Grid.h"

#include <QDateEdit>
#include <QPushButton>

namespace {

// One goods with an opening stock of 10 worth 100.004, a receipt of 5 and an issue of 3 in March 2024.
struct March : ReportsFixture {
    int store = addStore(QStringLiteral("01"), QStringLiteral("北仓"));
    int goods = addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"));
    // G2 is a second goods, so the detail report gets two groups and the summary gets more than
    // one row.
    int other = addGoods(QStringLiteral("G2"), QStringLiteral("螺母"));
    March()
    {
        // G1 opens with 10 in stock at an amount of 100.004, the figure whose rounding the summary
        // test checks.
        addBegin(store, goods, 10, 100.004);
        addBegin(store, other, 1, 1);
        addDocument(0, QStringLiteral("2024-03-02"), store, goods, 5, 0, QStringLiteral("CGYK202403020001"));
        // This type-11 document is the issue of 3, the bill the detail test expects to be drawn
        // red.
        addDocument(11, QStringLiteral("2024-03-03"), store, goods, 3, 0, QStringLiteral("XSCK202403030001"));
        // G2 gets its own receipt on a later day, which gives the third bill in the detail list.
        addDocument(0, QStringLiteral("2024-03-04"), store, other, 2, 2, QStringLiteral("CGYK202403040001"));
    }
    template <class T>
    std::unique_ptr<T> runMarch()
    {
        auto w = shownReport<T>();
        // The period covers all of March, so each of the three documents falls inside it.
        w->cxDateEdit1->setDate(QDate(2024, 3, 1));
        w->cxDateEdit2->setDate(QDate(2024, 3, 31));
        w->cxButton1->click();
        return w;
    }
};

}  // namespace

class tst_MovementReports : public QObject {
    Q_OBJECT
private slots:
    void summaryWorksOutTheClosingBalanceRounded()
    {
        March f;
        auto w = f.runMarch<TfrmReportGoodsStoreHZ>();
        QCOMPARE(f.p.shown.size(), 0);
        QVERIFY(w->FDQuery1.locate(QStringLiteral("goods_no"), QStringLiteral("G1")));
        // The closing quantity is worked out as 10 opening + 5 received − 3 issued = 12.
        QCOMPARE(w->FDQuery1.value(QStringLiteral("end_quantity")).toDouble(), 12.0);
        // Both G1 documents pass 0 as their amount argument, so the closing amount is 100.004 and
        // it is stored rounded to 100.
        QCOMPARE(w->FDQuery1.value(QStringLiteral("end_amount")).toDouble(), 100.0);
        // locate made G1 the query's current row; its index picks the matching row in the grid
        // model.
        const int row = w->FDQuery1.row();
        auto *m = w->cxGrid1->model();
        QCOMPARE(m->data(m->index(row, w->cxGrid1->columnOf(QStringLiteral("end_quantity"))), Qt::DisplayRole)
                     .toString(),
                 QStringLiteral("12"));
        QCOMPARE(m->data(m->index(row, w->cxGrid1->columnOf(QStringLiteral("end_amount"))), Qt::DisplayRole).toString(),
                 QStringLiteral("100"));
        // read columns show as read, without rounding
        QCOMPARE(m->data(m->index(row, w->cxGrid1->columnOf(QStringLiteral("start_amount"))), Qt::DisplayRole)
                     .toString(),
                 QStringLiteral("100.004"));
    }

    void summaryBandsHeadQuantityAndAmount()
    {
        ReportsFixture f;
        auto w = shownReport<TfrmReportGoodsStoreHZ>();
        // Band headers must be on for the five bands below to show at all.
        QVERIFY(w->cxGrid1->bandHeadersVisible());
        QStringList bands;
        for (const ui::GridBand &b : w->cxGrid1->bands())
            bands << b.caption;
        QCOMPARE(bands, (QStringList{QStringLiteral("货品"), QStringLiteral("期初"), QStringLiteral("入库"),
                                     QStringLiteral("出库"), QStringLiteral("结存")}));
        const ui::GridColumn &c = w->cxGrid1->column(w->cxGrid1->columnOf(QStringLiteral("end_amount")));
        QCOMPARE(c.caption, QStringLiteral("金额"));
        // Band 4 is the last of the five, 结存, so the closing amount sits under the closing band.
        QCOMPARE(c.band, 4);
    }

    void emptyReceiptsCountAsZero()
    {
        March f;
        auto w = f.runMarch<TfrmReportGoodsStoreHZ>();
        // the result table filled by hand on the same connection, then read again without a call
        frmDM->execSQL(QStringLiteral("delete from temp_store_hz2"));
        // The receipt columns are NULL here, yet the closing figures must come out as 4 + 0 − 1 =
        // 3 and 8 + 0 − 2 = 6.
        frmDM->execSQL(QStringLiteral(
                           "insert into temp_store_hz2 (goods_id, store_id, start_quantity, start_amount, "
                           "in_quantity, in_amount, out_quantity, out_amount) values (?, ?, 4, 8, NULL, NULL, 1, 2)"),
                       {f.goods, f.store});
        // A run would work the table out again from the documents; refresh only reads it, so the
        // hand-made row is what shows.
        w->btnRefresh->click();
        QCOMPARE(w->FDQuery1.recordCount(), 1);
        QCOMPARE(w->FDQuery1.value(QStringLiteral("end_quantity")).toDouble(), 3.0);
        QCOMPARE(w->FDQuery1.value(QStringLiteral("end_amount")).toDouble(), 6.0);
    }

    void detailGroupsByGoodsExpandedWithIssueRowsRed()
    {
        March f;
        auto w = f.runMarch<TfrmReportGoodsStoreMX>();
        QCOMPARE(f.p.shown.size(), 0);
        auto *m = w->cxGrid1->model();
        // One group row per goods, G1 and G2.
        QCOMPARE(m->groupCount(), 2);
        // The goods number is hidden as a column because it already heads each group.
        QVERIFY(!w->cxGrid1->column(w->cxGrid1->columnOf(QStringLiteral("goods_no"))).visible);
        QStringList groups, bills;
        QVector<bool> red;
        const int billCol = w->cxGrid1->columnOf(QStringLiteral("bill_no"));
        for (int r = 0; r < m->rowCount(); ++r) {
            // Group rows are collected by their text and left out of the colour check.
            if (m->isGroupRow(r)) {
                groups << m->groupText(r);
                continue;
            }
            bills << m->data(m->index(r, billCol), Qt::DisplayRole).toString();
            bool allRed = true;
            // A row counts as red only when the text of every column is pure red.
            for (int c = 0; c < m->columnCount(); ++c)
                allRed = allRed && w->cxGrid1->cellTextColor(r, c) == QColor(255, 0, 0);
            red << allRed;
        }
        QCOMPARE(groups, (QStringList{QStringLiteral("货号 : G1"), QStringLiteral("货号 : G2")}));
        QCOMPARE(bills, (QStringList{QStringLiteral("CGYK202403020001"), QStringLiteral("XSCK202403030001"),
                                     QStringLiteral("CGYK202403040001")}));
        // Only the XSCK issue bill is red; both receipts keep the normal colour.
        QCOMPARE(red, (QVector<bool>{false, true, false}));
        // the balance after each movement
        QCOMPARE(columnTexts(*w, QStringLiteral("quantity")).mid(1, 2),
                 (QStringList{QStringLiteral("15"), QStringLiteral("12")}));

        // a second run expands the groups again
        m->expandAll(false);
        w->cxButton1->click();
        // The 2 group rows and 3 bill rows are all counted only when both groups are open again.
        QCOMPARE(m->rowCount(), 5);
    }
};

int runMovementReportTests(int argc, char **argv)
{
    // Runs every slot of the class through QTest::qExec with the given arguments and returns its
    // result, nonzero when a test failed.
    tst_MovementReports t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_movementreports.moc"
