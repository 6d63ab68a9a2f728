// The report base through the stock window and the receipt/issue summary: the read-only toolbar and
// grid, the empty first view, the date check, the pickers (ids only from confirmed picks), the
// category tree, the refresh that reads again without a call, the rounded display.

#include "ReportsFixture.h"

#include "reports/uReportGoodsStore.h"
#include "reports/uReportGoodsStoreHZ.h"

#include "masterdata/MasterdataWindows.h"
#include "platform/ui/DBTreeView.h"
#include "platform/ui/Grid.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

// Stock in two warehouses: 手机 4 in 北仓 and 6 in 南仓, 大米 (食品) 9 in 北仓.
struct TwoStores : ReportsFixture {
    int north = addStore(QStringLiteral("01"), QStringLiteral("北仓"));
    int south = addStore(QStringLiteral("02"), QStringLiteral("南仓"));
    int food = addClass(QStringLiteral("000001"), QStringLiteral("食品"));
    int phone = addGoods(QStringLiteral("P1"), QStringLiteral("手机"));
    // 大米 alone belongs to 食品, so the category filter can narrow the list to it.
    int rice = addGoods(QStringLiteral("R1"), QStringLiteral("大米"), food);
    TwoStores()
    {
        // This gives three stock rows in all: 手机 in both warehouses and 大米 in 北仓.
        addBegin(north, phone, 4, 40);
        addBegin(south, phone, 6, 60);
        addBegin(north, rice, 9, 18);
    }
};

// Lists the visible toolbar entries in order, separators as "|" and buttons by object name; an
// action with no widget is left out.
QStringList visibleToolbar(TfrmBaseList &w)
{
    QStringList out;
    for (QAction *a : w.dxBarManager1Bar1->actions()) {
        // Hidden actions are skipped, so the list holds only what the user sees.
        if (!a->isVisible())
            continue;
        if (a->isSeparator())
            out << QStringLiteral("|");
        else if (QWidget *b = w.dxBarManager1Bar1->widgetForAction(a))
            out << b->objectName();
    }
    return out;
}

// cxButton1 is the query button; clicking it runs the report for the set period and filters.
void run(TfrmBaseReport &w) { w.cxButton1->click(); }

}  // namespace

class tst_ReportBase : public QObject {
    Q_OBJECT
private slots:
    void freshWindowIsEmptyReadOnlyAndWithoutEditingButtons()
    {
        ReportsFixture f;
        auto w = shownReport<TfrmReportGoodsStore>();
        QCOMPARE(w->windowTitle(), QStringLiteral("货品库存表"));
        // Navigation, export and print, refresh and auto width, then close, with no editing
        // buttons among them.
        QCOMPARE(visibleToolbar(*w),
                 (QStringList{QStringLiteral("btnFirst"), QStringLiteral("btnForward"), QStringLiteral("btnNext"),
                              QStringLiteral("btnLast"), QStringLiteral("|"), QStringLiteral("btnexport"),
                              QStringLiteral("btnPrint"), QStringLiteral("|"), QStringLiteral("btnRefresh"),
                              QStringLiteral("btnAutoWidth"), QStringLiteral("|"), QStringLiteral("btnclose")}));
        // A fresh window runs nothing, so the grid starts with no rows and shows its empty text.
        QCOMPARE(w->cxGrid1->model()->rowCount(), 0);
        QCOMPARE(w->cxGrid1->emptyText(), QStringLiteral("<空空如也>"));
        QVERIFY(!w->cxGrid1->findPanelVisible());
        QVERIFY(!w->cxGrid1->columnAutoWidth());
        QVERIFY(!w->cxGrid1->editable());
        // Clicks select whole rows, as fits a read-only grid.
        QCOMPARE(w->cxGrid1->view()->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(f.log(QStringLiteral("货品库存表")), QStringList{QStringLiteral("浏览")});
    }

    void runListsStockAndGridStaysReadOnly()
    {
        TwoStores f;
        auto w = shownReport<TfrmReportGoodsStore>();
        run(*w);
        QCOMPARE(f.p.shown.size(), 0);
        // One row per warehouse and goods pair: 手机 twice and 大米 once.
        QCOMPARE(w->FDQuery1.recordCount(), 3);
        QVERIFY(!w->cxGrid1->editable());
        // Export, print and refresh are usable once there is a result.
        QVERIFY(w->btnexport->isEnabled());
        QVERIFY(w->btnPrint->isEnabled());
        QVERIFY(w->btnRefresh->isEnabled());
    }

    void endDateBeforeStartWarnsAndKeepsTheGrid()
    {
        TwoStores f;
        auto w = shownReport<TfrmReportGoodsStoreHZ>();
        // The window must be active so the later check of where the focus went means something.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // Both dates default to today.
        QCOMPARE(w->cxDateEdit1->date(), QDate::currentDate());
        QCOMPARE(w->cxDateEdit2->date(), QDate::currentDate());
        run(*w);
        const int rows = w->FDQuery1.recordCount();
        QVERIFY(rows > 0);
        // The end date is moved a day before the start to trigger the date check.
        w->cxDateEdit2->setDate(QDate::currentDate().addDays(-1));
        f.addDocument(0, QDate::currentDate().toString(Qt::ISODate), f.north, f.rice, 1, 2);
        run(*w);
        // Exactly one warning is shown; its caption and text are checked next.
        QCOMPARE(f.p.count(QStringLiteral("warning")), 1);
        QCOMPARE(f.p.last().title, QStringLiteral("提示"));
        QCOMPARE(f.p.last().text, QStringLiteral("截止日期不能小于起始日期!"));
        // The focus goes back to the end date so it can be corrected.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->cxDateEdit2));
        // The grid still holds the earlier result, because the run did not go ahead.
        QCOMPARE(w->FDQuery1.recordCount(), rows);
    }

    void oneDayPeriodCoversThatDayOnly()
    {
        TwoStores f;
        // Both of these lines on 5 March, at midnight and at 23:59, fall inside the one-day
        // period.
        f.addDocument(0, QStringLiteral("2024-03-05 00:00:00"), f.north, f.rice, 5, 10);
        f.addDocument(0, QStringLiteral("2024-03-05 23:59:00"), f.north, f.rice, 2, 4);
        // The line at midnight on 6 March lies outside the period, and the one late on 4 March
        // goes into the opening stock.
        f.addDocument(0, QStringLiteral("2024-03-06 00:00:00"), f.north, f.rice, 7, 14);
        f.addDocument(0, QStringLiteral("2024-03-04 23:59:00"), f.north, f.rice, 1, 2);
        auto w = shownReport<TfrmReportGoodsStoreHZ>();
        w->cxDateEdit1->setDate(QDate(2024, 3, 5));
        w->cxDateEdit2->setDate(QDate(2024, 3, 5));
        run(*w);
        QCOMPARE(f.p.shown.size(), 0);
        QVERIFY(w->FDQuery1.locate(QStringLiteral("goods_no"), QStringLiteral("R1")));
        // Received during the day: 5 + 2 = 7.
        QCOMPARE(w->FDQuery1.value(QStringLiteral("in_quantity")).toDouble(), 7.0);
        // Opening stock: 9 + the 1 received on 4 March = 10.
        QCOMPARE(w->FDQuery1.value(QStringLiteral("start_quantity")).toDouble(), 10.0);
    }

    // The stock rows listed after picks and edits of edStore: warehouse names of the rows.
    void storeFilterComesOnlyFromConfirmedPicks_data()
    {
        // Each step is either "pick:name", which chooses through the picker (an empty name
        // cancels), or "type:text", which sets the box text directly; rows is the expected row
        // count and text is the box text at the end.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing picked") << QStringList{} << 3 << QString();
        // 北仓 holds 手机 and 大米, so 2 rows.
        QTest::newRow("picked") << QStringList{QStringLiteral("pick:北仓")} << 2 << QStringLiteral("北仓");
        QTest::newRow("picked then cleared")
            << QStringList{QStringLiteral("pick:北仓"), QStringLiteral("type:")} << 3 << QString();
        // Typed text with no pick sets no filter, so all 3 rows show.
        QTest::newRow("typed without a pick")
            << QStringList{QStringLiteral("type:南仓")} << 3 << QStringLiteral("南仓");
        // After typing over a pick, 北仓's id still applies even though the box reads 南仓.
        QTest::newRow("typed over a pick")
            << QStringList{QStringLiteral("pick:北仓"), QStringLiteral("type:南仓")} << 2 << QStringLiteral("南仓");
        // A cancelled pick keeps both the id and the text of 北仓.
        QTest::newRow("cancelled after a pick")
            << QStringList{QStringLiteral("pick:北仓"), QStringLiteral("pick:")} << 2 << QStringLiteral("北仓");
        // A second confirmed pick replaces the first, and 南仓 holds only 手机.
        QTest::newRow("picked again") << QStringList{QStringLiteral("pick:北仓"), QStringLiteral("pick:南仓")} << 1
                                      << QStringLiteral("南仓");
    }
    void storeFilterComesOnlyFromConfirmedPicks()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, rows);
        QFETCH(QString, text);
        TwoStores f;
        auto w = shownReport<TfrmReportGoodsStore>();
        for (const QString &s : steps) {
            // The part after the colon, which may be empty.
            const QString arg = s.section(QLatin1Char(':'), 1);
            if (s.startsWith(QLatin1String("pick:"))) {
                // The store_name to choose is set up before the button opens the picker.
                pickNext(QStringLiteral("store_name"), arg);
                CHECKED(w->edStore->button()->click());
            } else {
                w->edStore->setText(arg);
            }
        }
        QCOMPARE(w->edStore->text(), text);
        run(*w);
        QCOMPARE(w->FDQuery1.recordCount(), rows);
        // the picker logs under its own caption each time it is made
        int picks = 0;
        for (const QString &s : steps)
            picks += s.startsWith(QLatin1String("pick:"));
        QCOMPARE(f.log(QStringLiteral("仓库")).count(QStringLiteral("浏览")), picks);
        QCOMPARE(f.log(QStringLiteral("仓库")).count(QStringLiteral("关闭")), picks);
    }

    void warehouseCatalogueServesAsThePicker()
    {
        TwoStores f;
        addMasterdataWindows();  // the real catalogues in place of the stand-ins
        auto w = shownReport<TfrmReportGoodsStore>();
        QString pickerClass;
        // The handler runs on the next modal window, which is the picker the button opens.
        testsupport::onNextModal([&](QWidget *m) {
            auto *picker = qobject_cast<TfrmBaseList *>(m);
            QVERIFY(picker);
            EndModal end{picker};
            pickerClass = QString::fromLatin1(picker->metaObject()->className());
            // 南仓 is located in the real warehouse list and confirmed with btnSelect.
            QVERIFY(picker->FDQuery1.locate(QStringLiteral("store_name"), QStringLiteral("南仓")));
            picker->btnSelect->click();
        });
        CHECKED(w->edStore->button()->click());
        // The warehouse button opens TfrmListStore from the catalogue.
        QCOMPARE(pickerClass, QStringLiteral("TfrmListStore"));
        QCOMPARE(w->edStore->text(), QStringLiteral("南仓"));
        run(*w);
        // 南仓 stocks only 手机.
        QCOMPARE(columnTexts(*w, QStringLiteral("goods_name")), QStringList{QStringLiteral("手机")});
        // The real catalogue logs one open and one close under 仓库.
        QCOMPARE(f.log(QStringLiteral("仓库")), (QStringList{QStringLiteral("浏览"), QStringLiteral("关闭")}));
    }

    void goodsPickerIsEnlargedAndNarrowsToTheGoods()
    {
        TwoStores f;
        auto w = shownReport<TfrmReportGoodsStore>();
        QSize size;
        testsupport::onNextModal([&](QWidget *m) {
            auto *picker = qobject_cast<TfrmBaseList *>(m);
            EndModal end{picker};
            // The picker's frame size is read while it is still open.
            size = picker->frameGeometry().size();
            QVERIFY(picker->btnSelect->isVisible());
            QVERIFY(picker->FDQuery1.locate(QStringLiteral("goods_name"), QStringLiteral("手机")));
            picker->btnSelect->click();
        });
        CHECKED(w->edGoodsName->button()->click());
        // The goods picker opens at 1200 by 800.
        QCOMPARE(size, QSize(1200, 800));
        QCOMPARE(w->edGoodsName->text(), QStringLiteral("手机"));
        run(*w);
        // 手机 is stocked in both warehouses, so it is listed twice.
        QCOMPARE(columnTexts(*w, QStringLiteral("goods_name")),
                 (QStringList{QStringLiteral("手机"), QStringLiteral("手机")}));
    }

    void categoryTreeIsReadAgainAndDropsUnderTheEdit()
    {
        TwoStores f;
        auto w = shownReport<TfrmReportGoodsStore>();
        w->resize(1037, 652);
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        ui::DBTreeView *tree = w->dxDBTreeView1;
        // The tree stays hidden until the category button is clicked.
        QVERIFY(!tree->isVisible());
        w->edGoodsClass->button()->click();
        QVERIFY(tree->isVisible());
        const QPoint below = w->edGoodsClass->mapTo(w.get(), QPoint(0, w->edGoodsClass->height() + 1));
        // The tree drops one pixel below the edit's bottom edge, mapped into window coordinates,
        // and takes the edit's width.
        QCOMPARE(tree->geometry().topLeft(), below);
        QCOMPARE(tree->width(), w->edGoodsClass->width());
        QCOMPARE(tree->topLevelItemCount(), 1);
        // One root, 全部, opened, with the single category 食品 under it.
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("全部"));
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        QCOMPARE(tree->topLevelItem(0)->childCount(), 1);

        // leaving the tree hides it and takes nothing
        w->edStore->setFocus();
        QVERIFY(!tree->isVisible());
        QCOMPARE(w->edGoodsClass->text(), QString());

        // A second category is added after the tree has been opened once.
        f.addClass(QStringLiteral("000002"), QStringLiteral("家电"));
        w->edGoodsClass->button()->click();
        // The tree is read again on each opening, so the new category 家电 shows up.
        QCOMPARE(tree->topLevelItem(0)->childCount(), 2);
        QTreeWidgetItem *food = tree->topLevelItem(0)->child(0);
        QCOMPARE(food->text(0), QStringLiteral("食品"));
        const QRect r = tree->visualItemRect(food);
        // The single click selects the node before the double-click picks it.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, r.center());
        QVERIFY(!tree->isVisible());
        QCOMPARE(w->edGoodsClass->text(), QStringLiteral("食品"));
        run(*w);
        // Only 大米 belongs to 食品.
        QCOMPARE(columnTexts(*w, QStringLiteral("goods_name")), QStringList{QStringLiteral("大米")});

        // an emptied category box lists every category again
        w->edGoodsClass->clear();
        run(*w);
        QCOMPARE(w->FDQuery1.recordCount(), 3);
    }

    void refreshReadsTheResultAgainWithoutACall()
    {
        TwoStores f;
        auto w = shownReport<TfrmReportGoodsStore>();
        run(*w);
        QCOMPARE(w->FDQuery1.recordCount(), 3);
        // 大米 in 南仓 is a new pair of warehouse and goods, so a fresh run adds a fourth row.
        f.addDocument(0, QStringLiteral("2024-01-01"), f.south, f.rice, 1, 2);
        w->btnRefresh->click();
        // Refresh reads the stored result again, so the new line is not in it yet.
        QCOMPARE(w->FDQuery1.recordCount(), 3);
        run(*w);
        // A new run works the result out again and picks the line up.
        QCOMPARE(w->FDQuery1.recordCount(), 4);
    }

    void quantitiesAndAmountsShowRoundedInGeneralFormat_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("quantityText");
        QTest::addColumn<QString>("amountText");
        QTest::newRow("no trailing zeros") << 2.5 << 100.0 << QStringLiteral("2.5") << QStringLiteral("100");
        // 1.006 rounds to 1.01, and 100.004 rounds to 100 with its trailing zeros dropped.
        QTest::newRow("rounded to two") << 1.006 << 100.004 << QStringLiteral("1.01") << QStringLiteral("100");
        QTest::newRow("no thousands separator")
            << 12345.0 << 1234567.5 << QStringLiteral("12345") << QStringLiteral("1234567.5");
        // −0.001 rounds to zero and shows as 0, without a minus sign.
        QTest::newRow("negative") << -3.25 << -0.001 << QStringLiteral("-3.25") << QStringLiteral("0");
    }
    void quantitiesAndAmountsShowRoundedInGeneralFormat()
    {
        QFETCH(double, quantity);
        QFETCH(double, amount);
        QFETCH(QString, quantityText);
        QFETCH(QString, amountText);
        ReportsFixture f;
        const int s = f.addStore(QStringLiteral("01"), QStringLiteral("北仓"));
        // A single opening line gives one stock row, whose two cells are checked.
        f.addBegin(s, f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝")), quantity, amount);
        auto w = shownReport<TfrmReportGoodsStore>();
        run(*w);
        QCOMPARE(columnTexts(*w, QStringLiteral("quantity")), QStringList{quantityText});
        QCOMPARE(columnTexts(*w, QStringLiteral("amount")), QStringList{amountText});
    }

    // the first run of a window without a stored layout fits the columns to their content; after
    // that, with auto width off the widths stay; with it on each run fits them to the grid's width
    void runsFitTheColumnsAsAutoWidthSays()
    {
        TwoStores f;
        auto w = shownReport<TfrmReportGoodsStore>();
        QCOMPARE(w->cxButton1->text(), QStringLiteral("查询"));
        QCOMPARE(w->cxButton1->toolTip(), QStringLiteral("查询"));
        const int col = w->cxGrid1->columnOf(QStringLiteral("goods_name"));
        QTableView *v = w->cxGrid1->view();
        const int before = v->columnWidth(col);
        const QString name = QStringLiteral("一个名字很长很长很长很长很长的货品");
        // A long name makes the first run widen the column past its earlier width.
        f.c->exec(QStringLiteral("update tb_goods set goods_name=? where id=?"), {name, f.phone});
        run(*w);
        QVERIFY(!w->cxGrid1->columnAutoWidth());
        QVERIFY(v->columnWidth(col) > before);
        // The fitted width is at least the long name's text width in the view's font.
        QVERIFY(v->columnWidth(col) >= QFontMetrics(v->font()).horizontalAdvance(name));
        const int fitted = v->columnWidth(col);
        // Both goods are renamed short, which would narrow the column if the run fitted it again.
        f.c->exec(QStringLiteral("update tb_goods set goods_name=? where id=?"), {QStringLiteral("短"), f.phone});
        f.c->exec(QStringLiteral("update tb_goods set goods_name=? where id=?"), {QStringLiteral("短"), f.rice});
        run(*w);
        QCOMPARE(v->columnWidth(col), fitted);  // auto width off: the widths stay
        w->btnAutoWidth->click();
        // Once auto width is on, the button's text turns to 取消自动宽度.
        QCOMPARE(w->btnAutoWidth->text(), QStringLiteral("取消自动宽度"));
        run(*w);
        int total = 0;
        for (int c = 0; c < w->cxGrid1->columnCount(); ++c)
            if (!v->isColumnHidden(c))
                total += v->columnWidth(c);
        // The visible column widths must add up to the viewport width, within one pixel per
        // column.
        QVERIFY2(qAbs(total - v->viewport()->width()) <= w->cxGrid1->columnCount(),
                 qPrintable(QStringLiteral("%1 of %2").arg(total).arg(v->viewport()->width())));
    }
};

int runReportBaseTests(int argc, char **argv)
{
    // Runs every slot of the class through QTest::qExec with the given arguments and returns its
    // result, nonzero when a test failed.
    tst_ReportBase t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_reportbase.moc"
