/*
 * Builds the stock dashboard and lays it out by hand: a title bar with a refresh button, a row of
 * six value tiles, four charts side by side, and a full-width bar chart below them. Each chart is
 * drawn from one of five queries whose SQL is set in the constructor. fillCharts redraws every
 * chart from whatever those queries hold at that moment, so a chart whose query is closed shows
 * empty axes. initData closes everything, points the queries at the data module's connection and
 * calls the stored procedure sp_store_goods; it then opens the chart queries one by one and reads
 * the six tile values in turn through the shared fdTotal query. Geometry is recomputed on every
 * resize rather than by layouts.
 */
#include "uDashboard.h"

#include "uBaseEdit.h"
#include "udm.h"

#include "platform/ui/BusyCursor.h"
#include "platform/ui/GlyphIcon.h"
#include "platform/ui/Tile.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPieSeries>
#include <QStyle>
#include <QToolButton>
#include <QValueAxis>
#include <iterator>

namespace {

// Top of the title bar in pixels; the tile row starts at kTitleTop + kTitleHeight, that is 6 + 41
// = 47.
const int kTitleTop = 6;
const int kTitleHeight = 41;

// Makes a view with its own chart, title font and legend font. The view is parented to the given
// widget, so Qt deletes it with that widget, and the chart goes with its view.
QChartView *makeChartView(QWidget *parent, const char *name, const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    QFont tf(QStringLiteral("微软雅黑"));
    tf.setPixelSize(15);
    tf.setBold(true);
    chart->setTitleFont(tf);
    QFont lf(QStringLiteral("微软雅黑"));
    lf.setPixelSize(12);
    chart->legend()->setFont(lf);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(4);
    chart->setAnimationOptions(QChart::NoAnimation);
    auto *view = new QChartView(chart, parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setRenderHint(QPainter::Antialiasing);
    // redrawn whole: a refresh left the antialiased edges of removed point markers behind
    view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    view->setFrameShape(QFrame::NoFrame);
    return view;
}

// Drops a chart's series and axes.
void clearChart(QChart *chart)
{
    // removeAllSeries also deletes the series, so the bar sets and slices that fill the series are
    // freed with them.
    chart->removeAllSeries();
    for (QAbstractAxis *a : chart->axes()) {
        // removeAxis only detaches the axis and hands ownership back to the caller, so the axis is
        // deleted here; otherwise each refresh would leave one orphaned axis per axis slot.
        chart->removeAxis(a);
        delete a;
    }
}

QFont axisFont()
{
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(11);
    return f;
}

// From 0 (or below, for a negative stock) to the largest value, in round steps.
void fitValueAxis(QValueAxis *y, double low, double top, bool any)
{
    // Qt formats axis labels printf-style; %.15g keeps large stock values as digits instead of
    // exponent form.
    y->setLabelFormat(QStringLiteral("%.15g"));  // plain digits up to 15, no "1e+10"
    // With no data the axis keeps its default range; only the label format is set.
    if (!any)
        return;
    // The range always includes 0. Values -20 and 350 give -20..350 before rounding. With only
    // zero values, top is 0, so the range becomes 0..1 rather than an empty span. applyNiceNumbers
    // then widens the range to round ticks.
    y->setRange(qMin(0.0, low), top > 0 ? top : 1);
    y->applyNiceNumbers();
}

}  // namespace

// Only the SQL is set here; nothing is opened until initData, so the dashboard starts with empty
// charts and blank tiles.
TfrmDashboard::TfrmDashboard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboard"));
    // The six non-zero stock rows with the largest quantity, with each goods' name and class.
    // fillGoodsStore reads goods_name, quantity and amount by those names.
    tbGoodsStore.setSql(QStringLiteral(
        "SELECT a.*,b.goods_no,b.goods_name,b.model,b.specs,b.unit,c.class_no,c.class_name from temp_store_goods a \n"
        "LEFT JOIN tb_goods b on (b.id=a.goods_id)\n"
        "left JOIN tb_goods_class c on (c.id=b.class_id)\n"
        "where a.quantity <> 0\n"
        "order by quantity desc limit 6 "));
    // today: the documents of today's date, from 00:00 on and none of a later day
    tbStoreByInReason.setSql(QStringLiteral(
        "SELECT in_reason,sum(quantity)  as  入库数量  from v_in_out_detail where create_date>=curdate() and "
        "create_date<curdate()+interval 1 day and in_store_id>0  GROUP BY in_reason"));
    // Same day window as the receipts query above, but for issues, grouped by out_reason. The
    // alias 出库数量 must match the value field that fillCharts passes to fillPie.
    tbStoreByOutReason.setSql(QStringLiteral(
        "SELECT out_reason,sum(quantity)  as  出库数量  from v_in_out_detail where create_date>=curdate() and "
        "create_date<curdate()+interval 1 day and out_store_id>0  GROUP BY out_reason"));
    // the week: a week back from now to the end of today, no later day
    tbWeekYK.setSql(QStringLiteral(
        "SELECT left(create_date,10) as the_day,sum(quantity) as in_quantity,sum(amount) as in_amount from "
        "v_in_out_detail where in_store_id>0 and create_date>DATE_SUB(now(),interval 1 week) and "
        "create_date<curdate()+interval 1 day GROUP BY "
        "left(create_date,10) ORDER BY left(create_date,10)"));
    // The issue twin of tbWeekYK. left(create_date,10) yields the date part as "yyyy-mm-dd" text,
    // which fillWeek parses. Days without any issue have no row, so they simply do not appear on
    // the x axis.
    tbWeekCK.setSql(QStringLiteral(
        "SELECT left(create_date,10) as the_day,sum(quantity) as out_quantity,sum(amount) as out_amount from "
        "v_in_out_detail where out_store_id>0 and create_date>DATE_SUB(now(),interval 1 week) and "
        "create_date<curdate()+interval 1 day GROUP BY "
        "left(create_date,10) ORDER BY left(create_date,10)"));

    // A white strip whose geometry is set in FormResize; the dashboard itself has no layout.
    pTitle = new QWidget(this);
    pTitle->setObjectName(QStringLiteral("pTitle"));
    pTitle->setAutoFillBackground(true);
    QPalette pal = pTitle->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pTitle->setPalette(pal);
    auto *tl = new QHBoxLayout(pTitle);
    tl->setContentsMargins(12, 0, 4, 0);
    lblTitle = new QLabel(QStringLiteral("库存状态总览"), pTitle);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont(QStringLiteral("微软雅黑"));
    titleFont.setPixelSize(24);
    lblTitle->setFont(titleFont);
    tl->addWidget(lblTitle, 1);
    cxButton1 = new QToolButton(pTitle);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setToolTip(QStringLiteral("刷新"));
    cxButton1->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    cxButton1->setIconSize(QSize(28, 28));
    cxButton1->setAutoRaise(true);
    cxButton1->setFixedSize(49, 37);
    tl->addWidget(cxButton1);
    connect(cxButton1, &QToolButton::clicked, this, &TfrmDashboard::cxButton1Click);

    // The 20 passed here matches the 7 * 20 that FormResize takes off the width before sharing the
    // rest among six tiles.
    dxTileControl1 = new ui::TileRow(20, this);
    dxTileControl1->setObjectName(QStringLiteral("dxTileControl1"));
    QFont valueFont(QStringLiteral("Segoe UI"));
    valueFont.setPixelSize(27);
    // Each tile gets a gradient running from one colour to the other and a 30-pixel glyph drawn in
    // the start colour darkened. The glyph is scaled to the screen's device pixel ratio. Tiles are
    // added to the row in the order of the calls below.
    auto tile = [&](const char *name, const QString &title, const QColor &from, const QColor &to,
                    const QString &glyph) {
        auto *t = new ui::Tile(title, from, to);
        t->setObjectName(QString::fromLatin1(name));
        t->setValueFont(valueFont);
        t->setPicture(ui::glyphPixmap(glyph, from.darker(130), 30, devicePixelRatioF()));
        dxTileControl1->addTile(t);
        return t;
    };
    TotalQuantity = tile("TotalQuantity", QStringLiteral("库存数量"), QColor(250, 128, 114), QColor(255, 99, 71),
                         QStringLiteral("数"));
    TotalAmount = tile("TotalAmount", QStringLiteral("库存金额"), QColor(244, 164, 96), QColor(255, 140, 0),
                       QStringLiteral("￥"));
    UpLimit = tile("UpLimit", QStringLiteral("库存量超出上限"), QColor(100, 149, 237), QColor(75, 0, 130),
                   QStringLiteral("上"));
    LowLimit = tile("LowLimit", QStringLiteral("库存量低于下限"), QColor(135, 206, 250), QColor(65, 105, 225),
                    QStringLiteral("下"));
    TotalYK = tile("TotalYK", QStringLiteral("今日入库"), QColor(119, 136, 153), QColor(112, 128, 144),
                   QStringLiteral("入"));
    TotalCK = tile("TotalCK", QStringLiteral("今日出库"), QColor(139, 0, 139), QColor(), QStringLiteral("出"));

    pGrids = new QWidget(this);
    pGrids->setObjectName(QStringLiteral("pGrids"));
    chartInReason = makeChartView(pGrids, "chartInReason", QStringLiteral("今日入库类型分析"));
    chartOutReason = makeChartView(pGrids, "chartOutReason", QStringLiteral("今日出库类型分析"));
    chartWeekYK = makeChartView(pGrids, "chartWeekYK", QString());
    chartWeekCK = makeChartView(pGrids, "chartWeekCK", QString());
    // Parented to the dashboard, not to pGrids, because it spans the full width below the chart
    // row.
    chartGoodsStore = makeChartView(this, "chartGoodsStore", QStringLiteral("库存排行榜"));
    chartInReason->chart()->legend()->setAlignment(Qt::AlignRight);
    chartOutReason->chart()->legend()->setAlignment(Qt::AlignBottom);  // centred below the pie
    // The queries are still closed, so every chart gets empty axes here.
    fillCharts();
}

void TfrmDashboard::cxButton1Click() { initData(); }

// The queries are closed and the charts redrawn before the data-module check. Without a data
// module, the dashboard therefore shows empty charts and keeps the tiles' previous text.
void TfrmDashboard::initData()
{
    tbGoodsStore.close();
    tbStoreByInReason.close();
    tbStoreByOutReason.close();
    tbWeekYK.close();
    tbWeekCK.close();
    fdTotal.close();
    fillCharts();
    if (!frmDM)
        return;
    // the main window is made before the data module: the queries take its connection here
    for (db::Dataset *ds : {&tbGoodsStore, &tbStoreByInReason, &tbStoreByOutReason, &tbWeekYK, &tbWeekCK, &fdTotal})
        ds->setConnection(&frmDM->FDConnection1);

    // runStep shows a failure itself; the result is not used, because each step has already
    // updated what it reached.
    const bool done = runStep(this, [this] {
        const ui::BusyCursor busy;
        // Runs before any query opens, because tbGoodsStore and four of the tiles read
        // temp_store_goods.
        frmDM->execSQL(QStringLiteral("call sp_store_goods(0,0,0)"));
        // Every chart is redrawn after each open. A chart whose query is not yet open stays empty,
        // and when a later open throws, the charts already loaded remain visible.
        for (db::Dataset *ds : {&tbGoodsStore, &tbStoreByInReason, &tbStoreByOutReason, &tbWeekYK, &tbWeekCK}) {
            ds->open();
            fillCharts();
        }

        // fdTotal is reused for all six tile values: each value is opened, read through totalText
        // and closed before the next SQL is opened.
        fdTotal.open(QStringLiteral("SELECT sum(quantity) as a,sum(amount) as b from temp_store_goods "));
        TotalQuantity->setValueText(totalText(QStringLiteral("a")));
        // The ￥ prefix is added even when the sum text is empty, so an empty table shows just "￥".
        TotalAmount->setValueText(QStringLiteral("￥") + totalText(QStringLiteral("b")));
        fdTotal.close();
        fdTotal.open(
            QStringLiteral("SELECT sum(quantity) as a from v_in_out_detail where in_store_id>0 and sign <> "
                           "19 and create_date>=CURDATE() and create_date<CURDATE()+interval 1 day"));
        TotalYK->setValueText(totalText(QStringLiteral("a")));
        fdTotal.close();
        fdTotal.open(
            QStringLiteral("SELECT sum(quantity) as a from v_in_out_detail where out_store_id>0 and sign <> "
                           "19 and create_date>=CURDATE() and create_date<CURDATE()+interval 1 day"));
        TotalCK->setValueText(totalText(QStringLiteral("a")));
        fdTotal.close();
        // With the LEFT JOIN, a stock row without a goods row has NULL limits; the comparison is
        // then not true, so that row is not counted. The same applies to the low-limit count
        // below.
        fdTotal.open(
            QStringLiteral("SELECT count(a.goods_id) as a from temp_store_goods a LEFT JOIN tb_goods b on "
                           "(b.id=a.goods_id) where ((high_limit<quantity))"));
        UpLimit->setValueText(totalText(QStringLiteral("a")));
        fdTotal.close();
        fdTotal.open(
            QStringLiteral("SELECT count(a.goods_id) as a from temp_store_goods a LEFT JOIN tb_goods b on "
                           "(b.id=a.goods_id) where ((low_limit>quantity))"));
        LowLimit->setValueText(totalText(QStringLiteral("a")));
    });
    Q_UNUSED(done);
}

QString TfrmDashboard::totalText(const QString &column) const
{
    // the plain text of the value, not rounded; empty for a sum over no rows
    return fdTotal.isEmpty() ? QString() : fdTotal.field(column).asString();
}

// ---- charts

void TfrmDashboard::fillCharts()
{
    // Always rebuilds all five charts; fillGoodsStore, fillPie and fillWeek each start by clearing
    // their chart.
    fillGoodsStore();
    fillPie(chartInReason, tbStoreByInReason, QStringLiteral("in_reason"), QStringLiteral("入库数量"),
            QStringLiteral("入库类型分析"));
    fillPie(chartOutReason, tbStoreByOutReason, QStringLiteral("out_reason"), QStringLiteral("出库数量"),
            QStringLiteral("出库类型分析"));
    fillWeek(chartWeekYK, tbWeekYK, QStringLiteral("in_quantity"), QStringLiteral("in_amount"),
             QStringLiteral("一周入库分析"));
    fillWeek(chartWeekCK, tbWeekCK, QStringLiteral("out_quantity"), QStringLiteral("out_amount"),
             QStringLiteral("一周出库分析"));
}

// Two bar sets, quantity and amount, with one category per stock row in query order (largest
// quantity first).
void TfrmDashboard::fillGoodsStore()
{
    QChart *chart = chartGoodsStore->chart();
    clearChart(chart);
    auto *series = new QBarSeries;
    auto *quantity = new QBarSet(QStringLiteral("数量"));
    auto *amount = new QBarSet(QStringLiteral("金额"));
    QStringList categories;
    if (tbGoodsStore.active()) {
        const int name = tbGoodsStore.field(QStringLiteral("goods_name")).index();
        const int q = tbGoodsStore.field(QStringLiteral("quantity")).index();
        const int a = tbGoodsStore.field(QStringLiteral("amount")).index();
        for (int r = 0; r < tbGoodsStore.recordCount(); ++r) {
            // a goods in two warehouses is two bars of the same name: the axis needs distinct categories
            QString c = tbGoodsStore.valueAt(r, name).toString();
            // A name that appears twice becomes "Bolt" and "Bolt" plus one zero-width space, and a
            // third copy gets two; all of them look the same on the axis.
            while (categories.contains(c))
                c += QChar(0x200B);
            categories << c;
            *quantity << tbGoodsStore.valueAt(r, q).toDouble();
            *amount << tbGoodsStore.valueAt(r, a).toDouble();
        }
    }
    // Both limits start at 0, so the value axis always contains 0 even when every bar is positive.
    double top = 0, low = 0;
    for (QBarSet *set : {quantity, amount}) {
        set->setLabelColor(QColor(60, 60, 60));
        set->setLabelFont(axisFont());
        for (int i = 0; i < set->count(); ++i)
            top = qMax(top, set->at(i)), low = qMin(low, set->at(i));
        series->append(set);
    }
    // With no rows there are no bars, so value labels are turned off.
    series->setLabelsVisible(!categories.isEmpty());
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    // Qt's default label precision is 6 digits; 15 matches the axis format, so the labels show the
    // values unrounded.
    series->setLabelsPrecision(15);
    // The series has to belong to the chart before attachAxis, which is why it is added before the
    // axes are created.
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(categories.isEmpty() ? QStringList{QStringLiteral(" ")} : categories);  // axes drawn when empty
    x->setLabelsFont(axisFont());
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    y->setLabelsFont(axisFont());
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    // The extremes come from both sets, so quantity and amount share one scale.
    fitValueAxis(y, low, top, !categories.isEmpty());
}

// One slice per row, labelled by the reason column and sized by the summed quantity. The series is
// empty while the query is closed.
void TfrmDashboard::fillPie(QChartView *view, db::Dataset &ds, const QString &reasonField, const QString &valueField,
                            const QString &seriesName)
{
    QChart *chart = view->chart();
    clearChart(chart);
    auto *series = new QPieSeries;
    series->setName(seriesName);
    if (ds.active()) {
        const int reason = ds.field(reasonField).index();
        const int value = ds.field(valueField).index();
        for (int r = 0; r < ds.recordCount(); ++r)
            series->append(ds.valueAt(r, reason).toString(), ds.valueAt(r, value).toDouble());
    }
    // slices in distinct colours, not shades of one
    static const QColor palette[] = {QColor(91, 155, 213), QColor(237, 125, 49),  QColor(112, 173, 71),
                                     QColor(255, 192, 0),  QColor(165, 105, 189), QColor(38, 166, 154),
                                     QColor(232, 93, 117), QColor(127, 127, 127)};
    const QList<QPieSlice *> pieces = series->slices();
    for (int i = 0; i < pieces.size(); ++i) {
        // Colours cycle through the eight entries: the ninth slice (i = 8) takes the first colour
        // again.
        pieces[i]->setColor(palette[i % std::size(palette)]);
        pieces[i]->setBorderColor(Qt::white);
    }
    series->setLabelsVisible(false);  // no captions on the slices: the legend names them
    // The pie fills 80% of the plot area, leaving room for the legend.
    series->setPieSize(0.8);
    chart->addSeries(series);
}

// Draws two line series, quantity and amount, against the row index. Day categories sit under that
// index, so missing days close up instead of leaving gaps.
void TfrmDashboard::fillWeek(QChartView *view, db::Dataset &ds, const QString &quantityField,
                             const QString &amountField, const QString &axisTitle)
{
    QChart *chart = view->chart();
    clearChart(chart);
    auto *quantity = new QLineSeries;
    quantity->setName(QStringLiteral("数量"));
    auto *amount = new QLineSeries;
    amount->setName(QStringLiteral("金额"));
    QStringList days;
    double top = 0, low = 0;
    if (ds.active()) {
        const int day = ds.field(QStringLiteral("the_day")).index();
        const int q = ds.field(quantityField).index();
        const int a = ds.field(amountField).index();
        for (int r = 0; r < ds.recordCount(); ++r) {
            // "yyyy-mm-dd" as its day of the month: a week's seven days fit under a quarter of the tab
            const QDate d = QDate::fromString(ds.valueAt(r, day).toString(), QStringLiteral("yyyy-MM-dd"));
            days << (d.isValid() ? QString::number(d.day()) : ds.valueAt(r, day).toString());
            // The x value is the row number r, matching the category at position r.
            quantity->append(r, ds.valueAt(r, q).toDouble());
            amount->append(r, ds.valueAt(r, a).toDouble());
            // Extremes across both series, so the value axis fits whichever is larger.
            for (double v : {ds.valueAt(r, q).toDouble(), ds.valueAt(r, a).toDouble()})
                top = qMax(top, v), low = qMin(low, v);
        }
    }
    for (QLineSeries *s : {quantity, amount}) {
        s->setPointsVisible(true);
        chart->addSeries(s);
    }
    auto *x = new QBarCategoryAxis;
    // without a category the axis cuts its title to "..."
    x->append(days.isEmpty() ? QStringList{QStringLiteral(" ")} : days);
    x->setTitleText(axisTitle);
    QFont tf(QStringLiteral("微软雅黑"));
    tf.setPixelSize(13);
    tf.setBold(true);
    x->setTitleFont(tf);
    QFont dayFont = axisFont();
    dayFont.setPixelSize(11);
    x->setLabelsFont(dayFont);
    chart->addAxis(x, Qt::AlignBottom);
    auto *y = new QValueAxis;
    y->setLabelsFont(axisFont());
    chart->addAxis(y, Qt::AlignLeft);
    // Attaching requires both the series and the axes to be in the chart already, hence this
    // separate loop after addAxis.
    for (QLineSeries *s : {quantity, amount}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    if (!days.isEmpty())
        x->setRange(days.first(), days.last());  // point i at category i
    fitValueAxis(y, low, top, !days.isEmpty());
}

// ---- layout

void TfrmDashboard::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first so width() and height() already hold the new size.
    QWidget::resizeEvent(event);
    FormResize();
}

// Places every child by hand from the current size; it runs on each resize.
void TfrmDashboard::FormResize()
{
    const int w = width();
    const int h = height();
    pTitle->setGeometry(0, kTitleTop, w, kTitleHeight);
    // the tiles share the width, at most their designed size
    const int tileW = qBound(120, (w - 7 * 20) / 6, 240);
    dxTileControl1->setTileSize(QSize(tileW, 110));
    const int tilesTop = kTitleTop + kTitleHeight;
    // The row's height comes from TileRow after the new tile size is set, so it is read only after
    // setTileSize.
    dxTileControl1->setGeometry(0, tilesTop, w, dxTileControl1->rowHeight());

    // the chart row and the lower chart share what is left; four charts side by side
    const int rowH = (h - kTitleHeight - dxTileControl1->rowHeight()) / 2;
    const int gridsTop = tilesTop + dxTileControl1->rowHeight();
    // qMax(0, ...) keeps heights from going negative when the window is shorter than the title and
    // tiles.
    pGrids->setGeometry(0, gridsTop, w, qMax(0, rowH));
    // Four equal charts with a 5-pixel gap. At width 1000 each is 245 wide, placed at x = 0, 250,
    // 500 and 750.
    const int chartW = w / 4 - 5;
    int x = 0;
    for (QChartView *v : {chartInReason, chartOutReason, chartWeekYK, chartWeekCK}) {
        v->setGeometry(x, 0, qMax(0, chartW), qMax(0, rowH));
        x += chartW + 5;
    }
    // Starts directly under the chart row and gets the same height.
    chartGoodsStore->setGeometry(0, gridsTop + rowH, w, qMax(0, rowH));
}
