// The dashboard of the main window's first tab: tiles and charts from small document fixtures.
#include "MainWindowFixture.h"

#include "core/uDashboard.h"
#include "core/uFunction.h"
#include "platform/ui/Tile.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QLabel>
#include <QPieSeries>
#include <QToolButton>
#include <QtTest>

namespace {

// One detail row for addDocument and the opening-stock helper: the goods id, the quantity and the
// amount. The unit price is never given; it is derived as amount divided by quantity.
struct Line {
    int goods;
    double quantity;
    double amount;
};

// Every test builds one of these first. It creates two warehouses, keeps their ids in storeA and
// storeB, and signs in with 1. The rows the helpers insert are what TfrmMain and TfrmDashboard
// read when initData or the refresh button runs.
struct DashboardFixture : BaseWindowsFixture {
    int storeA = 0, storeB = 0;
    DashboardFixture()
    {
        storeA = addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        storeB = addStore(QStringLiteral("S2"), QStringLiteral("二号库"));
        signIn(1);
    }
    // The name is used as both the goods number and the goods name. A limit left as an invalid
    // QVariant is stored as null, which is how goods without limits are made. The row id from
    // lastInsertId is returned as an int.
    int addGoods(const QString &name, const QVariant &high = QVariant(), const QVariant &low = QVariant())
    {
        c->exec(QStringLiteral("insert into tb_goods (goods_no, goods_name, unit, high_limit, low_limit, del, is_stop) "
                               "values (?, ?, '个', ?, ?, 0, 0)"),
                {name, name, high, low});
        return int(c->lastInsertId());
    }
    // Opening stock for one warehouse and goods pair. The price is amount divided by quantity, and
    // a zero quantity gives a price of 0 so nothing is divided by zero.
    void addBegin(int store, int goods, double quantity, double amount)
    {
        c->exec(QStringLiteral(
                    "insert into tb_store_begin (store_id, goods_id, quantity, price, amount) values (?, ?, ?, "
                    "?, ?)"),
                {store, goods, quantity, quantity ? amount / quantity : 0.0, amount});
    }
    // A stored document of the type with its lines, each line with the type's reasons.
    void addDocument(int sign, const QDateTime &date, int inStore, int outStore, const QList<Line> &lines,
                     const QString &inReason, const QString &outReason)
    {
        // The main row and all its detail rows carry this same guid, which is how the detail lines
        // belong to their document.
        const QString guid = newGuid();
        // A store id of 0 is written as null, so a receipt has no out store and an issue has no in
        // store. The bill number is just B followed by the sign, so sign 11 gives B11.
        c->exec(QStringLiteral(
                    "insert into tb_in_out_main (create_date, sign, in_store_id, out_store_id, bill_no, guid) "
                    "values (?, ?, ?, ?, ?, ?)"),
                {date, sign, inStore ? QVariant(inStore) : QVariant(), outStore ? QVariant(outStore) : QVariant(),
                 QStringLiteral("B%1").arg(sign), guid});
        // Each line is stored with the document's in and out reasons, and an empty reason is
        // stored as null. With an amount of 50 for a quantity of 20, the stored price is 2.5.
        for (const Line &l : lines)
            c->exec(QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity, price, amount, in_reason, "
                                   "out_reason) values (?, ?, ?, ?, ?, ?, ?)"),
                    {guid, l.goods, l.quantity, l.quantity ? l.amount / l.quantity : 0.0, l.amount,
                     inReason.isEmpty() ? QVariant() : QVariant(inReason),
                     outReason.isEmpty() ? QVariant() : QVariant(outReason)});
    }
    // A purchase receipt: sign 0, into the given store, with the in reason 采购入库.
    void receipt(const QDateTime &date, int store, const QList<Line> &lines)
    {
        addDocument(0, date, store, 0, lines, QStringLiteral("采购入库"), QString());
    }
    // A sales issue: sign 11, out of the given store, with the out reason 销售出库.
    void issue(const QDateTime &date, int store, const QList<Line> &lines)
    {
        addDocument(11, date, 0, store, lines, QString(), QStringLiteral("销售出库"));
    }
};

// A local date and time on today's date. Tests shift it with addDays, addSecs or addMonths to land
// just inside or just outside today.
QDateTime todayAt(int h, int m = 0, int s = 0) { return QDateTime(QDate::currentDate(), QTime(h, m, s)); }

// Returns the shown text of the six tiles in a fixed order: quantity, amount, over the upper
// limit, under the lower limit, today's receipts and today's issues.
QStringList tiles(TfrmDashboard *d)
{
    QStringList out;
    for (ui::Tile *t : {d->TotalQuantity, d->TotalAmount, d->UpLimit, d->LowLimit, d->TotalYK, d->TotalCK})
        out << t->valueText();
    return out;
}

// "label=value" of each slice
QStringList slices(QChartView *v)
{
    QStringList out;
    // When the chart has no series, value(0) yields null, so s is null and the list stays empty.
    auto *s = qobject_cast<QPieSeries *>(v->chart()->series().value(0));
    if (s)
        for (QPieSlice *sl : s->slices())
            out << sl->label() + QLatin1Char('=') + QString::number(sl->value());
    return out;
}

// "day:quantity/amount" of each point of the week chart
QStringList weekPoints(QChartView *v)
{
    QStringList out;
    const QList<QAbstractSeries *> series = v->chart()->series();
    // The first series holds the quantities and the second the amounts. The category axis supplies
    // each point's day label.
    auto *q = qobject_cast<QLineSeries *>(series.value(0));
    auto *a = qobject_cast<QLineSeries *>(series.value(1));
    auto *x = qobject_cast<QBarCategoryAxis *>(v->chart()->axes(Qt::Horizontal).value(0));
    // The "no chart" marker keeps a missing chart from matching the empty list that tests expect
    // from a chart with no points.
    if (!q || !a || !x)
        return {QStringLiteral("no chart")};
    // The loop runs over the quantity series and reads the amount series and the axis at the same
    // index.
    for (int i = 0; i < q->count(); ++i)
        out << x->at(i) + QLatin1Char(':') + QString::number(q->at(i).y()) + QLatin1Char('/')
                   + QString::number(a->at(i).y());
    return out;
}

// "name=quantity/amount" of each column pair of "库存排行榜"
QStringList ranking(TfrmDashboard *d)
{
    QStringList out;
    // The single bar series has two sets: set 0 holds the quantities and set 1 the amounts, one
    // column pair per category.
    auto *s = qobject_cast<QBarSeries *>(d->chartGoodsStore->chart()->series().value(0));
    auto *x = qobject_cast<QBarCategoryAxis *>(d->chartGoodsStore->chart()->axes(Qt::Horizontal).value(0));
    if (!s || !x)
        return {QStringLiteral("no chart")};
    const QList<QBarSet *> sets = s->barSets();
    for (int i = 0; i < sets[0]->count(); ++i) {
        QString name = x->at(i);
        // Zero-width spaces are removed from the category label. After that, two columns for the
        // same goods in two warehouses both read as the plain goods name.
        name.remove(QChar(0x200B));
        out << name + QLatin1Char('=') + QString::number(sets[0]->at(i)) + QLatin1Char('/')
                   + QString::number(sets[1]->at(i));
    }
    return out;
}

}  // namespace

class tst_Dashboard : public QObject {
    Q_OBJECT
private slots:
    // With no goods and no documents, the dashboard shows its fixed title, tooltip and six tile
    // titles. After initData the quantity and today tiles are empty, the amount tile shows only
    // the currency sign, the limit tiles show 0, every chart is empty and no message is shown.
    void emptyDatabase()
    {
        DashboardFixture f;
        TfrmMain m;
        TfrmDashboard *d = m.dashboard;
        QCOMPARE(d->lblTitle->text(), QStringLiteral("库存状态总览"));
        QCOMPARE(d->cxButton1->toolTip(), QStringLiteral("刷新"));
        QStringList titles;
        for (ui::Tile *t : d->dxTileControl1->tiles())
            titles << t->title();
        QCOMPARE(titles, (QStringList{QStringLiteral("库存数量"), QStringLiteral("库存金额"),
                                      QStringLiteral("库存量超出上限"), QStringLiteral("库存量低于下限"),
                                      QStringLiteral("今日入库"), QStringLiteral("今日出库")}));
        // The gradient is checked before any data is loaded.
        QCOMPARE(d->TotalCK->gradientTo().isValid(), false);
        m.initData();
        QCOMPARE(tiles(d), (QStringList{QString(), QStringLiteral("￥"), QStringLiteral("0"), QStringLiteral("0"),
                                        QString(), QString()}));
        QCOMPARE(slices(d->chartInReason), QStringList{});
        QCOMPARE(slices(d->chartOutReason), QStringList{});
        QCOMPARE(weekPoints(d->chartWeekYK), QStringList{});
        QCOMPARE(weekPoints(d->chartWeekCK), QStringList{});
        QCOMPARE(ranking(d), QStringList{});
        QCOMPARE(f.p.shown.size(), 0);
    }

    // On today's receipt, bolt 20 plus nut 12.5 gives 32.5 in the tile, the pie and the week
    // quantity. The receipt's amounts, 50 plus 25, give 75. Today's issues, bolt 30 plus nut 2.5,
    // give 32.5 with amounts 75 plus 5, which is 80. The sign 13 document's out reason appears as
    // its own pie slice.
    void receiptsIssuesAndStockOfToday()
    {
        DashboardFixture f;
        const int bolt = f.addGoods(QStringLiteral("螺栓"));
        const int nut = f.addGoods(QStringLiteral("螺母"));
        f.addBegin(f.storeA, bolt, 100, 250);
        f.receipt(todayAt(9), f.storeA, {{bolt, 20, 50}, {nut, 12.5, 25}});
        f.issue(todayAt(10), f.storeA, {{bolt, 30, 75}});
        f.addDocument(13, todayAt(11), 0, f.storeA, {{nut, 2.5, 5}}, QString(), QStringLiteral("领料出库"));
        TfrmMain m;
        m.initData();
        TfrmDashboard *d = m.dashboard;
        // stock: bolt 100+20-30 = 90 (225), nut 12.5-2.5 = 10 (20); values unrounded, without trailing zeros
        QCOMPARE(tiles(d), (QStringList{QStringLiteral("100"), QStringLiteral("￥245"), QStringLiteral("0"),
                                        QStringLiteral("0"), QStringLiteral("32.5"), QStringLiteral("32.5")}));
        QCOMPARE(slices(d->chartInReason), QStringList{QStringLiteral("采购入库=32.5")});
        QCOMPARE(slices(d->chartOutReason),
                 (QStringList{QStringLiteral("销售出库=30"), QStringLiteral("领料出库=2.5")}));
        const QString today = QString::number(QDate::currentDate().day());
        QCOMPARE(weekPoints(d->chartWeekYK), QStringList{today + QStringLiteral(":32.5/75")});
        QCOMPARE(weekPoints(d->chartWeekCK), QStringList{today + QStringLiteral(":32.5/80")});
        // The ranking goes by the larger stock first: bolt 90 with amount 225, then nut 10 with
        // amount 20.
        QCOMPARE(ranking(d), (QStringList{QStringLiteral("螺栓=90/225"), QStringLiteral("螺母=10/20")}));
    }

    // A sign 19 document moves 30 bolts from storeA to storeB. Both pies and the week of issues
    // count it, but today's tiles stay empty. Total stock stays at 100, now split as 70 in A and
    // 30 in B.
    void transferCountsInChartsButNotInTodaysTiles()
    {
        DashboardFixture f;
        const int bolt = f.addGoods(QStringLiteral("螺栓"));
        f.addBegin(f.storeA, bolt, 100, 200);
        f.addDocument(19, todayAt(9), f.storeB, f.storeA, {{bolt, 30, 60}}, QStringLiteral("调拨入库"),
                      QStringLiteral("调拨出库"));
        TfrmMain m;
        m.initData();
        TfrmDashboard *d = m.dashboard;
        QCOMPARE(d->TotalYK->valueText(), QString());
        QCOMPARE(d->TotalCK->valueText(), QString());
        QCOMPARE(d->TotalQuantity->valueText(), QStringLiteral("100"));
        QCOMPARE(slices(d->chartInReason), QStringList{QStringLiteral("调拨入库=30")});
        QCOMPARE(slices(d->chartOutReason), QStringList{QStringLiteral("调拨出库=30")});
        QCOMPARE(weekPoints(d->chartWeekYK).size(), 1);
        QCOMPARE(weekPoints(d->chartWeekCK).size(), 1);
        QVERIFY(weekPoints(d->chartWeekCK).first().endsWith(QStringLiteral(":30/60")));
        // The two warehouses of the bolt show as two columns with the same name, A first because
        // its stock is larger.
        QCOMPARE(ranking(d), (QStringList{QStringLiteral("螺栓=70/140"), QStringLiteral("螺栓=30/60")}));
    }

    // Receipts at 00:00 and 00:00:01 both count as today, so 5 plus 7 gives 12 with an amount of
    // 24.
    void documentAtMidnightIsToday()
    {
        DashboardFixture f;
        const int bolt = f.addGoods(QStringLiteral("螺栓"));
        f.receipt(todayAt(0), f.storeA, {{bolt, 5, 10}});
        f.receipt(todayAt(0, 0, 1), f.storeA, {{bolt, 7, 14}});
        f.receipt(todayAt(0).addDays(-2), f.storeA, {{bolt, 1, 2}});
        f.receipt(todayAt(0).addDays(-9), f.storeA, {{bolt, 100, 200}});
        TfrmMain m;
        m.initData();
        TfrmDashboard *d = m.dashboard;
        QCOMPARE(d->TotalYK->valueText(), QStringLiteral("12"));
        QCOMPARE(slices(d->chartInReason), QStringList{QStringLiteral("采购入库=12")});
        // the week: from this moment a week back, by day; nine days ago is out
        const QString today = QString::number(QDate::currentDate().day());
        const QString twoDaysAgo = QString::number(QDate::currentDate().addDays(-2).day());
        QCOMPARE(weekPoints(d->chartWeekYK),
                 (QStringList{twoDaysAgo + QStringLiteral(":1/2"), today + QStringLiteral(":12/24")}));
        // Stock counts every receipt whatever its date: 5 plus 7 plus 1 plus 100 gives 113.
        QCOMPARE(d->TotalQuantity->valueText(), QStringLiteral("113"));
    }

    // today's tiles and pies take the documents of today's date: 00:00 and 23:59:59 in, the last
    // second of yesterday and a document dated next month out
    void todayIsTodaysDateOnly()
    {
        // Today counts 5 plus 2, so 7 in, and 3 out. The 40 received one second before midnight
        // only shows as yesterday's point of the week, and the month-ahead documents show nowhere.
        DashboardFixture f;
        const int bolt = f.addGoods(QStringLiteral("螺栓"));
        f.addBegin(f.storeA, bolt, 1000, 1000);
        f.receipt(todayAt(0), f.storeA, {{bolt, 5, 5}});
        f.receipt(todayAt(23, 59, 59), f.storeA, {{bolt, 2, 2}});
        f.receipt(todayAt(0).addSecs(-1), f.storeA, {{bolt, 40, 40}});
        f.receipt(todayAt(9).addMonths(1), f.storeA, {{bolt, 300, 300}});
        f.issue(todayAt(0), f.storeA, {{bolt, 3, 3}});
        f.issue(todayAt(10).addMonths(1), f.storeA, {{bolt, 200, 200}});
        TfrmMain m;
        m.initData();
        TfrmDashboard *d = m.dashboard;
        QCOMPARE(d->TotalYK->valueText(), QStringLiteral("7"));
        QCOMPARE(d->TotalCK->valueText(), QStringLiteral("3"));
        QCOMPARE(slices(d->chartInReason), QStringList{QStringLiteral("采购入库=7")});
        QCOMPARE(slices(d->chartOutReason), QStringList{QStringLiteral("销售出库=3")});
        // nor is next month part of the week
        const QString today = QString::number(QDate::currentDate().day());
        const QString yesterday = QString::number(QDate::currentDate().addDays(-1).day());
        QCOMPARE(weekPoints(d->chartWeekYK),
                 (QStringList{yesterday + QStringLiteral(":40/40"), today + QStringLiteral(":7/7")}));
        QCOMPARE(weekPoints(d->chartWeekCK), QStringList{today + QStringLiteral(":3/3")});
    }

    // Goods with null limits are never counted. The upper limit counts warehouse and goods pairs,
    // so the goods with limit 10 is counted twice, for 20 in A and 15 in B. Stock 40 against a
    // lower limit of 50 gives the one low pair.
    void limitTilesCountWarehouseAndGoodsPairs()
    {
        DashboardFixture f;
        const int free = f.addGoods(QStringLiteral("无限量"));         // no limits
        const int high = f.addGoods(QStringLiteral("超上限"), 10, 0);  // over in both warehouses
        const int low = f.addGoods(QStringLiteral("低下限"), 100, 50);
        f.addBegin(f.storeA, free, 1000, 1000);
        f.addBegin(f.storeA, high, 20, 40);
        f.addBegin(f.storeB, high, 15, 30);
        f.addBegin(f.storeA, low, 40, 80);
        TfrmMain m;
        m.initData();
        TfrmDashboard *d = m.dashboard;
        QCOMPARE(d->UpLimit->valueText(), QStringLiteral("2"));
        QCOMPARE(d->LowLimit->valueText(), QStringLiteral("1"));
        // run out: a pair whose stock went to exactly 0, and one left with an amount of 0.5, are under
        // their lower limit; a warehouse that never held the goods is not
        const int out = f.addGoods(QStringLiteral("已用完"), 100, 5);
        const int residue = f.addGoods(QStringLiteral("尾差"), 100, 5);
        f.receipt(todayAt(0).addDays(-3), f.storeA, {{out, 8, 16}, {residue, 3, 6}});
        f.issue(todayAt(0).addDays(-2), f.storeA, {{out, 8, 16}, {residue, 3, 5.5}});
        m.initData();
        QCOMPARE(d->LowLimit->valueText(), QStringLiteral("3"));
        QCOMPARE(d->UpLimit->valueText(), QStringLiteral("2"));
        // the largest stocks first, a goods in two warehouses as two columns of its name
        QCOMPARE(ranking(d), (QStringList{QStringLiteral("无限量=1000/1000"), QStringLiteral("低下限=40/80"),
                                          QStringLiteral("超上限=20/40"), QStringLiteral("超上限=15/30")}));
    }

    // the wait cursor for the refresh, none after it, also after a failed one
    void theWaitCursorShowsWhileItRefreshes()
    {
        // The AfterOpen hook on tbWeekCK runs while the refresh is in progress and records the
        // override cursor's shape at that moment; -1 means there was none.
        DashboardFixture f;
        TfrmMain m;
        int shape = -1;
        m.dashboard->tbWeekCK.AfterOpen = [&shape](db::Dataset &) {
            shape = QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1;
        };
        m.dashboard->cxButton1->click();
        QCOMPARE(shape, int(Qt::WaitCursor));
        QVERIFY(!QApplication::overrideCursor());
        // Without the view, the second refresh fails with one error message, and the override
        // cursor is still gone afterwards.
        f.c->exec(QStringLiteral("drop view v_in_out_detail"));
        m.dashboard->cxButton1->click();
        QCOMPARE(f.p.count(QStringLiteral("error")), 1);
        QVERIFY(!QApplication::overrideCursor());
    }

    // Eight goods with stocks 1 to 8. Only the six largest are shown, from 8 down to 3.
    void rankingShowsAtMostSixGoods()
    {
        DashboardFixture f;
        for (int i = 1; i <= 8; ++i)
            f.addBegin(f.storeA, f.addGoods(QStringLiteral("货品%1").arg(i)), i, i);
        TfrmMain m;
        m.initData();
        const QStringList r = ranking(m.dashboard);
        QCOMPARE(r.size(), 6);
        QCOMPARE(r.first(), QStringLiteral("货品8=8/8"));
        QCOMPARE(r.last(), QStringLiteral("货品3=3/3"));
    }

    // A receipt dated one second ago counts as today. Clicking the refresh button reloads the
    // tiles, so 10 plus 4 gives 14.
    void refreshShowsANewReceipt()
    {
        DashboardFixture f;
        const int bolt = f.addGoods(QStringLiteral("螺栓"));
        f.addBegin(f.storeA, bolt, 10, 10);
        TfrmMain m;
        m.initData();
        QCOMPARE(m.dashboard->TotalQuantity->valueText(), QStringLiteral("10"));
        f.receipt(QDateTime::currentDateTime().addSecs(-1), f.storeA, {{bolt, 4, 4}});
        m.dashboard->cxButton1->click();
        QCOMPARE(m.dashboard->TotalQuantity->valueText(), QStringLiteral("14"));
        QCOMPARE(m.dashboard->TotalYK->valueText(), QStringLiteral("4"));
    }

    // Each row breaks one database object before a second initData. Dropping sp_store_goods leaves
    // the ranking empty, while dropping v_in_out_detail still lets the ranking fill.
    void errorStopsTheRefreshAtItsStep_data()
    {
        QTest::addColumn<QString>("breaking");
        QTest::addColumn<bool>("rankingFilled");
        QTest::newRow("procedure missing") << QStringLiteral("drop procedure sp_store_goods") << false;
        QTest::newRow("view missing") << QStringLiteral("drop view v_in_out_detail") << true;
    }
    // After the failed refresh, exactly one error with non-empty text is shown and the tiles keep
    // their earlier values, starting with 10 plus 5, which is 15. The in-reason pie and the week
    // of issues come back empty in both rows.
    void errorStopsTheRefreshAtItsStep()
    {
        QFETCH(QString, breaking);
        QFETCH(bool, rankingFilled);
        DashboardFixture f;
        const int bolt = f.addGoods(QStringLiteral("螺栓"));
        f.addBegin(f.storeA, bolt, 10, 20);
        f.receipt(todayAt(0, 0, 1), f.storeA, {{bolt, 5, 10}});
        TfrmMain m;
        m.initData();
        TfrmDashboard *d = m.dashboard;
        const QStringList before = tiles(d);
        QCOMPARE(before.value(0), QStringLiteral("15"));
        f.c->exec(breaking);
        m.initData();
        QCOMPARE(f.p.count(QStringLiteral("error")), 1);
        QVERIFY(!f.p.last().text.isEmpty());
        QCOMPARE(tiles(d), before);  // not refreshed: as they were
        // 15 with amount 30 comes from the opening 10 with 20 plus the receipt of 5 with 10.
        QCOMPARE(ranking(d), rankingFilled ? QStringList{QStringLiteral("螺栓=15/30")} : QStringList{});
        QCOMPARE(slices(d->chartInReason), QStringList{});  // its query stays closed
        QCOMPARE(weekPoints(d->chartWeekCK), QStringList{});
    }

    // The title bar takes 41 pixels at y 6, and the tile row is the tile height plus 40. The rest
    // is split into two equal rows. At 801 high, that is (801 − 41 − tile row) / 2 for both the
    // four-chart row and the ranking chart below it.
    void chartRowAndLowerChartShareTheHeight()
    {
        DashboardFixture f;
        TfrmDashboard d;
        d.resize(1203, 801);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const int rowH = (801 - 41 - d.dxTileControl1->height()) / 2;
        QCOMPARE(d.pTitle->geometry(), QRect(0, 6, 1203, 41));
        QCOMPARE(d.dxTileControl1->height(), d.dxTileControl1->tileSize().height() + 40);
        QCOMPARE(d.pGrids->height(), rowH);
        for (QChartView *v : {d.chartInReason, d.chartOutReason, d.chartWeekYK, d.chartWeekCK}) {
            // Each of the four charts is a quarter of the width less 5: 1203 / 4 − 5 is 295, and
            // at 900 wide it is 220.
            QCOMPARE(v->width(), 1203 / 4 - 5);
            QCOMPARE(v->height(), rowH);
        }
        QVERIFY(d.chartWeekCK->geometry().right() < 1203);
        QCOMPARE(d.chartGoodsStore->height(), rowH);
        QCOMPARE(d.chartGoodsStore->y(), d.pGrids->geometry().bottom() + 1);
        // tiles centred in their row
        const QRect first = d.TotalQuantity->geometry(), last = d.TotalCK->geometry();
        // The gap left of the first tile and right of the last tile may differ by at most one
        // pixel.
        QVERIFY(qAbs(first.left() - (1203 - 1 - last.right())) <= 1);
        d.resize(900, 600);
        QCOMPARE(d.chartInReason->width(), 900 / 4 - 5);
        QCOMPARE(d.pGrids->height(), (600 - 41 - d.dxTileControl1->height()) / 2);
    }

    // Today's receipts are bolt 40, glue 6 and the sign 2 tape 20, which gives 66. Today's issues
    // are nut 30 and washer 12, which gives 42. The transfer counts in neither tile. Only bolt in
    // storeA is over its limit: 120 + 40 − 51 − 25 = 84, against an upper limit of 50.
    void filledAfterTheFirstSignInWithTheClockRunning()
    {
        DashboardFixture f;
        const int bolt = f.addGoods(QStringLiteral("六角螺栓 M8"), 50, 10);
        const int nut = f.addGoods(QStringLiteral("法兰螺母 M8"), 500, 100);
        const int washer = f.addGoods(QStringLiteral("平垫圈 8mm"), 300, 50);
        const int glue = f.addGoods(QStringLiteral("密封胶"), 40, 5);
        const int tape = f.addGoods(QStringLiteral("绝缘胶带"));
        f.addBegin(f.storeA, bolt, 120, 36);
        f.addBegin(f.storeA, nut, 260, 52);
        f.addBegin(f.storeB, nut, 80, 16);
        f.addBegin(f.storeA, washer, 30, 3);
        f.addBegin(f.storeA, glue, 18, 270);
        f.addBegin(f.storeB, tape, 45, 135);
        for (int day = 6; day >= 1; --day) {
            f.receipt(todayAt(10).addDays(-day), f.storeA, {{nut, 20.0 + 5 * day, 4.0 + day}, {washer, 10, 1}});
            f.issue(todayAt(15).addDays(-day), f.storeA, {{bolt, 5.0 + day, 1.5 + day}, {nut, 8, 1.6}});
        }
        f.receipt(todayAt(9, 30), f.storeA, {{bolt, 40, 12}, {glue, 6, 90}});
        f.addDocument(2, todayAt(10), f.storeB, 0, {{tape, 20, 60}}, QStringLiteral("生产入库"), QString());
        f.issue(todayAt(11), f.storeA, {{nut, 30, 6}});
        f.addDocument(13, todayAt(11, 30), 0, f.storeA, {{washer, 12, 1.2}}, QString(), QStringLiteral("领料出库"));
        f.addDocument(19, todayAt(14), f.storeB, f.storeA, {{bolt, 25, 7.5}}, QStringLiteral("调拨入库"),
                      QStringLiteral("调拨出库"));

        // as at start-up: the main window first, then the data module
        f.dm.reset();
        TfrmMain m;
        f.dm = std::make_unique<TfrmDM>();
        // The one-second timer writes the clock into status panel 1, which must already hold text
        // before anyone signs in.
        QVERIFY(m.Timer1.isActive());
        QCOMPARE(m.Timer1.interval(), 1000);
        QVERIFY(!m.panelText(1).isEmpty());  // from creation on
        CHECKED(showSignedIn(m, f, 1, QSize(1600, 1000)));
        TfrmDashboard *d = m.dashboard;
        QVERIFY(!d->TotalQuantity->valueText().isEmpty());
        QCOMPARE(d->TotalYK->valueText(), QStringLiteral("66"));
        QCOMPARE(d->TotalCK->valueText(), QStringLiteral("42"));
        QCOMPARE(d->UpLimit->valueText(), QStringLiteral("1"));
        QCOMPARE(f.p.shown.size(), 0);
        const QString clock = m.panelText(1);
        // The test waits up to 2.5 seconds for the clock to tick, then checks the panel text
        // against the pattern yyyy-MM-dd HH:mm:ss.
        QTRY_VERIFY_WITH_TIMEOUT(m.panelText(1) != clock, 2500);
        QVERIFY(QDateTime::fromString(m.panelText(1), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
        const QString shot = qEnvironmentVariable("ZELVO_SCREENSHOT");
        // When the environment variable holds a path, the test waits 300 ms and saves a grab of
        // the window to that path.
        if (!shot.isEmpty()) {
            QTest::qWait(300);
            m.grab().save(shot);
        }
        m.hide();
    }
};

// Runs every slot of tst_Dashboard with the given command-line arguments and returns
// QTest::qExec's result.
int runDashboardTests(int argc, char **argv)
{
    tst_Dashboard t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_dashboard.moc"
