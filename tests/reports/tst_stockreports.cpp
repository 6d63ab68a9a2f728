// Stock on hand, stock warnings and borrowed goods.

#include "ReportsFixture.h"

#include "reports/uReportBorrowIn.h"
#include "reports/uReportBorrowOut.h"
#include "reports/uReportGoodsStore.h"
#include "reports/uReportGoodsStoreWarn.h"

#include "platform/ui/Grid.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Runs the report through its run button, cxButton1, which makes a new call; btnRefresh only reads
// again what the last call left.
void run(TfrmBaseReport &w) { w.cxButton1->click(); }

// The font colour of a cell of the first row whose goods number is goodsNo.
QColor cellColour(TfrmBaseList &w, const QString &goodsNo, const QString &field)
{
    // Scans the grid's displayed goods numbers row by row and returns the font colour of the named
    // field's cell in the first matching row.
    auto *m = w.cxGrid1->model();
    const int noCol = w.cxGrid1->columnOf(QStringLiteral("goods_no"));
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->data(m->index(r, noCol), Qt::DisplayRole).toString() == goodsNo)
            return w.cxGrid1->cellTextColor(r, w.cxGrid1->columnOf(field));
    // Green when no row matches, so a caller that compares with red gets false, and a test
    // expecting red on a missing row fails instead of passing.
    return QColor(Qt::green);  // no such row
}

}  // namespace

class tst_StockReports : public QObject {
    Q_OBJECT
private slots:
    // Traced stock: A has 3 in 北仓 and 0 in 南仓, B has 1, and Z ends with 0 pieces although 2 of its
    // amount remains; only A and B are expected, so a zero quantity alone drops a row.
    void nothingPickedListsEveryNonZeroStock()
    {
        ReportsFixture f;
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北仓"));
        const int south = f.addStore(QStringLiteral("02"), QStringLiteral("南仓"));
        const int a = f.addGoods(QStringLiteral("A"), QStringLiteral("甲"));
        const int b = f.addGoods(QStringLiteral("B"), QStringLiteral("乙"));
        const int z = f.addGoods(QStringLiteral("Z"), QStringLiteral("零"));
        f.addBegin(north, a, 3, 30);
        f.addBegin(south, a, 2, 20);
        f.addBegin(north, b, 1, 5);
        f.addBegin(north, z, 4, 40);
        f.addDocument(11, QStringLiteral("2024-01-02"), north, z, 4, 38);  // leaves 0 pieces worth 2
        f.addDocument(11, QStringLiteral("2024-01-03"), south, a, 2, 20);  // leaves nothing at all
        auto w = shownReport<TfrmReportGoodsStore>();
        run(*w);
        QStringList rows = columnTexts(*w, QStringLiteral("goods_no"));
        rows.sort();
        QCOMPARE(rows, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        // columnOf gives -1 for a field the grid has no column for, so with nothing picked the
        // rows carry no warehouse.
        QCOMPARE(w->cxGrid1->columnOf(QStringLiteral("store_id")), -1);  // no warehouse column
    }

    // Each row sets one goods' upper and lower limits, its quantity, the state it should get, and
    // which limit cells should be red.
    void warningRowsShowTheirStateAndTheExceededLimitInRed_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QVariant>("high");
        QTest::addColumn<QVariant>("low");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("highRed");
        QTest::addColumn<bool>("lowRed");
        QTest::newRow("above the upper limit") << 12.0 << QVariant(10) << QVariant(5) << 0 << true << false;
        QTest::newRow("below the lower limit") << 3.0 << QVariant(10) << QVariant(5) << 1 << false << true;
        // 12 is above 10 and also below 20; the state is 1, as in the case below the lower limit,
        // and both limit cells are red.
        QTest::newRow("both exceeded") << 12.0 << QVariant(10) << QVariant(20) << 1 << true << true;
        // An empty QVariant leaves the upper limit unset; 3 is still below 5, so only the lower
        // limit counts.
        QTest::newRow("no upper limit, below the lower") << 3.0 << QVariant() << QVariant(5) << 1 << false << true;
    }
    void warningRowsShowTheirStateAndTheExceededLimitInRed()
    {
        QFETCH(double, quantity);
        QFETCH(QVariant, high);
        QFETCH(QVariant, low);
        QFETCH(int, state);
        QFETCH(bool, highRed);
        QFETCH(bool, lowRed);
        ReportsFixture f;
        const int s = f.addStore(QStringLiteral("01"), QStringLiteral("北仓"));
        // The amount is twice the quantity; the goods' upper limit is passed before its lower
        // limit.
        f.addBegin(s, f.addGoods(QStringLiteral("W"), QStringLiteral("报警品"), 1, high, low), quantity, quantity * 2);
        // 7 lies between 5 and 10, so this goods is expected to stay off the list, which the next
        // checks rely on.
        f.addBegin(s, f.addGoods(QStringLiteral("OK"), QStringLiteral("正常品"), 1, 10, 5), 7, 14);
        auto w = shownReport<TfrmReportGoodsStoreWarn>();  // runs by itself when shown
        QVERIFY(!w->dxLayoutControl1->isVisible());
        QCOMPARE(columnTexts(*w, QStringLiteral("goods_no")), QStringList{QStringLiteral("W")});
        // Only W is listed, so the query's current row is W's.
        QCOMPARE(w->FDQuery1.value(QStringLiteral("state")).toInt(), state);
        const QColor red(255, 0, 0);
        QCOMPARE(cellColour(*w, QStringLiteral("W"), QStringLiteral("high_limit")) == red, highRed);
        QCOMPARE(cellColour(*w, QStringLiteral("W"), QStringLiteral("low_limit")) == red, lowRed);
        // Only the exceeded limit cells are red; every other listed column keeps its colour.
        for (const char *other : {"goods_no", "goods_name", "quantity", "state"})
            QVERIFY(cellColour(*w, QStringLiteral("W"), QString::fromLatin1(other)) != red);
        // the state column shows the picture of its state and no text
        auto *m = w->cxGrid1->model();
        const QModelIndex i = m->index(0, w->cxGrid1->columnOf(QStringLiteral("state")));
        QCOMPARE(m->data(i, Qt::DisplayRole).toString(), QString());
        // The cache keys match only when the cell shows the very icon kept at the state's index in
        // imgState.
        QCOMPARE(m->data(i, Qt::DecorationRole).value<QIcon>().cacheKey(), w->imgState.at(state).cacheKey());
    }

    // a pair that ran out is below its lower limit: stock exactly 0, and 0 pieces with an amount
    // left over, are listed with state 1; a warehouse that never held the goods is not
    void warningListsAPairThatRanOut()
    {
        ReportsFixture f;
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北仓"));
        const int south = f.addStore(QStringLiteral("02"), QStringLiteral("南仓"));
        const int out = f.addGoods(QStringLiteral("OUT"), QStringLiteral("已用完"), 1, 100, 5);
        const int residue = f.addGoods(QStringLiteral("RES"), QStringLiteral("尾差"), 1, 100, 5);
        // Without a lower limit this goods is not expected in the list, even though its 2 pieces
        // all leave.
        const int noLow = f.addGoods(QStringLiteral("NOLOW"), QStringLiteral("无下限"), 1, 100, QVariant());
        f.addBegin(north, out, 8, 16);
        f.addBegin(north, residue, 3, 6);
        f.addBegin(north, noLow, 2, 4);
        // 50 lies between 5 and 100, so 南仓 gives no row for RES, and 南仓 never held OUT.
        f.addBegin(south, residue, 50, 100);  // inside its limits
        f.addDocument(11, QStringLiteral("2024-01-02"), north, out, 8, 16);
        f.addDocument(11, QStringLiteral("2024-01-02"), north, residue, 3, 5.5);
        f.addDocument(11, QStringLiteral("2024-01-02"), north, noLow, 2, 4);
        auto w = shownReport<TfrmReportGoodsStoreWarn>();
        QStringList rows = columnTexts(*w, QStringLiteral("goods_no"));
        rows.sort();
        // OUT ends at 8 − 8 = 0 and RES ends at 3 − 3 = 0 pieces with 6 − 5.5 = 0.5 of amount, so
        // both are listed; NOLOW is not.
        QCOMPARE(rows, (QStringList{QStringLiteral("OUT"), QStringLiteral("RES")}));
        // Every listed row is checked by moving the query to it: each has state 1 and comes from
        // 北仓.
        for (int r = 0; r < w->FDQuery1.recordCount(); ++r) {
            w->FDQuery1.moveTo(r);
            QCOMPARE(w->FDQuery1.value(QStringLiteral("state")).toInt(), 1);
            QCOMPARE(w->FDQuery1.value(QStringLiteral("store_id")).toInt(), north);
        }
        QCOMPARE(cellColour(*w, QStringLiteral("OUT"), QStringLiteral("low_limit")), QColor(255, 0, 0));
    }

    void warningRunsAgainEachTimeItIsShown()
    {
        ReportsFixture f;
        const int s = f.addStore(QStringLiteral("01"), QStringLiteral("北仓"));
        const int g = f.addGoods(QStringLiteral("W"), QStringLiteral("报警品"), 1, 10, 5);
        f.addBegin(s, g, 7, 14);
        QTabWidget tabs;
        auto *w = TfrmBaseForm::create<TfrmReportGoodsStoreWarn>(nullptr);
        tabs.addTab(w, w->windowTitle());
        tabs.addTab(new QWidget, QStringLiteral("其他"));
        tabs.show();
        // The stock of 7 lies within 5 and 10, so the first showing lists nothing.
        QCOMPARE(w->FDQuery1.recordCount(), 0);
        f.addDocument(0, QStringLiteral("2024-01-02"), s, g, 10, 20);  // 17: above 10
        // Leaving the tab and coming back shows the window again; the new row appears only if that
        // showing runs the report once more.
        tabs.setCurrentIndex(1);
        tabs.setCurrentIndex(0);
        QCOMPARE(columnTexts(*w, QStringLiteral("goods_no")), QStringList{QStringLiteral("W")});
    }

    // Document types used here: 4 borrows in, 14 gives back and 15 lends out.
    void borrowedGoodsListOnlyGoodsStillOnLoan()
    {
        ReportsFixture f;
        const int s = f.addStore(QStringLiteral("01"), QStringLiteral("北仓"));
        const int a = f.addGoods(QStringLiteral("A"), QStringLiteral("甲"));
        const int b = f.addGoods(QStringLiteral("B"), QStringLiteral("乙"));
        f.addDocument(4, QStringLiteral("2024-01-02"), s, a, 5, 50);   // borrowed in
        f.addDocument(14, QStringLiteral("2024-01-03"), s, a, 2, 20);  // part given back
        f.addDocument(4, QStringLiteral("2024-01-02"), s, b, 1, 10);
        f.addDocument(14, QStringLiteral("2024-01-04"), s, b, 1, 9);      // all back: 0 pieces
        f.addDocument(15, QStringLiteral("2024-01-02"), s, b, 2.5, 100);  // lent out
        auto in = shownReport<TfrmReportBorrowIn>();
        QCOMPARE(in->windowTitle(), QStringLiteral("借进货品查询"));
        run(*in);
        // A keeps 5 − 2 = 3 pieces worth 50 − 20 = 30; B went back in full and is left out.
        QCOMPARE(columnTexts(*in, QStringLiteral("goods_no")), QStringList{QStringLiteral("A")});
        QCOMPARE(columnTexts(*in, QStringLiteral("quantity")), QStringList{QStringLiteral("3")});
        QCOMPARE(columnTexts(*in, QStringLiteral("amount")), QStringList{QStringLiteral("30")});

        // a refresh in the other window, without a run there, reads what the last call left
        auto out = shownReport<TfrmReportBorrowOut>();
        QCOMPARE(out->windowTitle(), QStringLiteral("借出货品查询"));
        QVERIFY(out->btnRefresh->isEnabled());
        out->btnRefresh->click();
        // This window has made no call yet, so its refresh shows the borrow-in list, A, rather
        // than the lent goods.
        QCOMPARE(columnTexts(*out, QStringLiteral("goods_no")), QStringList{QStringLiteral("A")});
        run(*out);
        QCOMPARE(columnTexts(*out, QStringLiteral("goods_no")), QStringList{QStringLiteral("B")});
        QCOMPARE(columnTexts(*out, QStringLiteral("quantity")), QStringList{QStringLiteral("2.5")});
        QCOMPARE(columnTexts(*out, QStringLiteral("amount")), QStringList{QStringLiteral("100")});
        // No message box came up through both windows.
        QCOMPARE(f.p.shown.size(), 0);
    }

    // A failing call leaves the grid as it was; a failing read after a good call leaves it empty.
    void failingRunShowsTheErrorAndKeepsOrEmptiesTheGrid_data()
    {
        // Each row gives the SQL that breaks the database, the name the error text must contain,
        // and the goods numbers the grid must keep.
        QTest::addColumn<QString>("breaking");
        QTest::addColumn<QString>("errorNames");
        QTest::addColumn<QStringList>("rows");
        // Without the procedure the call fails, so the grid keeps A from the earlier run.
        QTest::newRow("the call") << QStringLiteral("drop procedure sp_get_borrow_in")
                                  << QStringLiteral("sp_get_borrow_in") << QStringList{QStringLiteral("A")};
        // Without the column the call goes through but the read fails, and the grid is left empty.
        QTest::newRow("the read") << QStringLiteral("alter table tb_goods drop column specs") << QStringLiteral("specs")
                                  << QStringList{};
    }
    void failingRunShowsTheErrorAndKeepsOrEmptiesTheGrid()
    {
        QFETCH(QString, breaking);
        QFETCH(QString, errorNames);
        QFETCH(QStringList, rows);
        ReportsFixture f;
        const int s = f.addStore(QStringLiteral("01"), QStringLiteral("北仓"));
        f.addDocument(4, QStringLiteral("2024-01-02"), s, f.addGoods(QStringLiteral("A"), QStringLiteral("甲")), 5, 50);
        auto w = shownReport<TfrmReportBorrowIn>();
        run(*w);
        QCOMPARE(w->FDQuery1.recordCount(), 1);
        // The break is made after a good run, so the second run meets it with rows already on the
        // grid.
        f.c->exec(breaking);
        run(*w);
        QCOMPARE(f.p.count(QStringLiteral("error")), 1);
        // The last box shown names the broken procedure or column; its text is printed when the
        // check fails.
        QVERIFY2(f.p.last().text.contains(errorNames), qPrintable(f.p.last().text));
        QCOMPARE(columnTexts(*w, QStringLiteral("goods_no")), rows);
        QVERIFY(!QApplication::overrideCursor());  // the wait cursor went before the box
    }

    // the wait cursor while a run, a refresh or a first showing reads, and none after
    void theWaitCursorShowsWhileTheWindowReads()
    {
        ReportsFixture f;
        // The stock of 5 is below the lower limit of 20, so the warning report lists this one row.
        f.addBegin(f.addStore(QStringLiteral("01"), QStringLiteral("北仓")),
                   f.addGoods(QStringLiteral("A"), QStringLiteral("甲"), 1, 10, 20), 5, 50);
        QList<int> shapes;
        auto *w = TfrmBaseForm::create<TfrmReportGoodsStoreWarn>(nullptr);
        // its one row's state is worked out at each read
        w->FDQuery1.OnCalcFields = [&shapes, calc = w->FDQuery1.OnCalcFields](db::Dataset &ds) {
            shapes << (QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1);
            calc(ds);
        };
        w->show();  // runs by itself
        run(*w);
        w->btnRefresh->click();
        // Three reads of the one row, from the showing, the run and the refresh, all under the
        // wait cursor.
        QCOMPARE(shapes, (QList<int>{Qt::WaitCursor, Qt::WaitCursor, Qt::WaitCursor}));
        QVERIFY(!QApplication::overrideCursor());
        // Created without a parent, so the test deletes the window itself.
        delete w;
    }
};

// Runs every slot of tst_StockReports with the given command-line arguments and returns the exit
// code from QTest.
int runStockReportTests(int argc, char **argv)
{
    tst_StockReports t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_stockreports.moc"
