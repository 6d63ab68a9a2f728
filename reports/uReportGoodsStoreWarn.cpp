#include "uReportGoodsStoreWarn.h"

#include "core/uBaseEdit.h"

#include "platform/ui/Grid.h"

#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>

namespace {

// A red arrow pointing at a bar: up to a bar at the top, or down to a bar at the bottom.
QIcon arrowAtBar(bool up)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(220, 0, 0);
    p.fillRect(up ? QRect(2, 1, 12, 2) : QRect(2, 13, 12, 2), red);
    QPainterPath head;
    if (up) {
        head.moveTo(8, 4);
        head.lineTo(13, 9);
        head.lineTo(3, 9);
    } else {
        head.moveTo(8, 12);
        head.lineTo(13, 7);
        head.lineTo(3, 7);
    }
    head.closeSubpath();
    p.fillPath(head, red);
    p.fillRect(up ? QRect(6, 9, 4, 6) : QRect(6, 1, 4, 6), red);
    return QIcon(pm);
}

bool isSet(const QVariant &v) { return v.isValid() && !v.isNull(); }

}  // namespace

TfrmReportGoodsStoreWarn::TfrmReportGoodsStoreWarn(QWidget *parent) : TfrmBaseReport(parent)
{
    setObjectName(QStringLiteral("frmReportGoodsStoreWarn"));
    setWindowTitle(QStringLiteral("货品库存报警表"));
    imgState = {arrowAtBar(true), arrowAtBar(false)};
    // a pair whose stock went to 0 is the most urgent one under its lower limit: quantity 0 is listed,
    // the same pairs that the dashboard's limit tiles count
    FDQuery1.setSql(QStringLiteral(
        "select a.*, b.goods_no, b.goods_name, b.model, b.specs, b.unit, b.high_limit, b.low_limit, c.class_no, "
        "c.class_name from temp_store_goods a left join tb_goods b on b.id=a.goods_id "
        "left join tb_goods_class c on c.id=b.class_id "
        "where ((b.high_limit<a.quantity) or (b.low_limit>a.quantity))"));
    FDQuery1.addCalculatedField(QStringLiteral("state"), QMetaType::Int);
    FDQuery1.OnCalcFields = [this](db::Dataset &ds) { FDQuery1CalcFields(ds); };

    addStockStrip();
    dxLayoutControl1->hide();  // it always runs over every warehouse, category and goods

    addGoodsColumns();
    addReportColumn(QStringLiteral("库存上限"), QStringLiteral("high_limit"), 90, 0, true);
    addReportColumn(QStringLiteral("数量"), QStringLiteral("quantity"), 90, 0, true);
    addReportColumn(QStringLiteral("库存下限"), QStringLiteral("low_limit"), 90, 0, true);
    ui::GridColumn state;
    state.name = QStringLiteral("state");
    state.fieldName = QStringLiteral("state");
    state.width = 28;
    state.readOnly = true;
    state.images = imgState;
    state.alignment = Qt::AlignCenter;
    cxGrid1->addColumn(state);
}

void TfrmReportGoodsStoreWarn::cxButton1Click()
{
    resetEmptyFilters();
    callAndRead(QStringLiteral("call sp_store_goods(?, ?, ?)"), {storeID, classNo, goodsId});
}

void TfrmReportGoodsStoreWarn::FormShow()
{
    TfrmBaseReport::FormShow();
    cxButton1Click();
}

// Shown again (its tab chosen again): the run again.
void TfrmReportGoodsStoreWarn::showEvent(QShowEvent *e)
{
    const bool again = m_showing;
    m_showing = true;
    TfrmBaseReport::showEvent(e);
    if (again && !e->spontaneous())
        runStep(this, [this] { cxButton1Click(); });
}

void TfrmReportGoodsStoreWarn::FDQuery1CalcFields(db::Dataset &ds)
{
    // an empty limit counts as 0; when both hold the second wins
    const double q = ds["quantity"].asFloat();
    const double high = ds["high_limit"].isNull() ? 0 : ds["high_limit"].asFloat();
    const double low = ds["low_limit"].isNull() ? 0 : ds["low_limit"].asFloat();
    if (q > high)
        ds["state"].setValue(0);
    if (q < low)
        ds["state"].setValue(1);
}

void TfrmReportGoodsStoreWarn::cxGrid1DBBandedTableView1CustomDrawCell(ui::CellDrawArgs &a)
{
    TfrmBaseReport::cxGrid1DBBandedTableView1CustomDrawCell(a);
    const QString &f = a.col->fieldName;
    if (f != QLatin1String("high_limit") && f != QLatin1String("low_limit"))
        return;
    const QVariant limit = a.value(f);
    const QVariant q = a.value(QStringLiteral("quantity"));
    if (!isSet(limit) || !isSet(q))
        return;
    if (f == QLatin1String("high_limit") ? q.toDouble() > limit.toDouble() : q.toDouble() < limit.toDouble())
        a.textColor = QColor(255, 0, 0);
}
