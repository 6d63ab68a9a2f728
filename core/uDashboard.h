#pragma once
// The dashboard of the main window's first tab "首页": the title bar with "刷新", six tiles (stock
// quantity and value, goods over or under their limits, today's receipts and issues), the pies of
// today's receipts and issues by reason, the week's receipts and issues by day, and the largest stocks.

#include "platform/db/Dataset.h"

#include <QWidget>

class QLabel;
class QToolButton;
namespace ui {
class Tile;
class TileRow;
}  // namespace ui
QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE

class TfrmDashboard : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDashboard(QWidget *parent = nullptr);

    QWidget *pTitle;
    QLabel *lblTitle;        // "库存状态总览"
    QToolButton *cxButton1;  // "刷新"
    ui::TileRow *dxTileControl1;
    ui::Tile *TotalQuantity, *TotalAmount, *UpLimit, *LowLimit, *TotalYK, *TotalCK;
    QWidget *pGrids;
    QChartView *chartInReason, *chartOutReason, *chartWeekYK, *chartWeekCK;  // the chart row
    QChartView *chartGoodsStore;                                             // "库存排行榜"

    db::Dataset tbGoodsStore, tbStoreByInReason, tbStoreByOutReason, tbWeekYK, tbWeekCK, fdTotal;

    // Recomputes the stock and fills the charts and tiles; a database error stops it at that step
    // and is shown, what was not yet refreshed stays as it was.
    void initData();

public slots:
    void cxButton1Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormResize();
    void fillGoodsStore();
    void fillPie(QChartView *view, db::Dataset &ds, const QString &reasonField, const QString &valueField,
                 const QString &seriesName);
    void fillWeek(QChartView *view, db::Dataset &ds, const QString &quantityField, const QString &amountField,
                  const QString &axisTitle);
    void fillCharts();  // each chart from its query, empty while the query is closed
    QString totalText(const QString &column) const;
};
