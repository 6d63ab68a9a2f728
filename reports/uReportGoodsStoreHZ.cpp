/*
 * Summarises, per goods, the opening balance, receipts and issues of a period from temp_store_hz2,
 * which sp_store_hz fills. The closing balance is two calculated fields that FDQuery1CalcFields
 * fills row by row. The search first checks the dates and clears empty filters. It then calls the
 * procedure with the first day, the day after, warehouse, category and goods.
 */
#include "uReportGoodsStoreHZ.h"

#include "core/udm.h"

#include "platform/ui/Grid.h"

TfrmReportGoodsStoreHZ::TfrmReportGoodsStoreHZ(QWidget *parent) : TfrmBaseReport(parent)
{
    setObjectName(QStringLiteral("frmReportGoodsStoreHZ"));
    setWindowTitle(QStringLiteral("货品收发汇总表"));
    // the table's own closing columns are not read: the client works the balance out
    FDQuery1.setSql(QStringLiteral(
        "select a.id, a.goods_id, a.store_id, a.start_quantity, a.start_amount, a.in_quantity, a.in_amount, "
        "a.out_quantity, a.out_amount, a.sign, b.goods_no, b.goods_name, b.model, b.specs, b.unit, c.class_no, "
        "c.class_name from temp_store_hz2 a left join tb_goods b on b.id=a.goods_id "
        "left join tb_goods_class c on c.id=b.class_id"));
    // end_quantity and end_amount exist only on the client; the SQL above does not select them, so
    // OnCalcFields is their only source.
    FDQuery1.addCalculatedField(QStringLiteral("end_quantity"), QMetaType::Double);
    FDQuery1.addCalculatedField(QStringLiteral("end_amount"), QMetaType::Double);
    FDQuery1.OnCalcFields = [this](db::Dataset &ds) { FDQuery1CalcFields(ds); };

    addDatePair(0);
    addStoreItem(1, QStringLiteral("仓库"), QStringLiteral("TfrmListStore"), QStringLiteral("store_name"));
    addClassItem(1);
    addGoodsItem(1);
    addSearchButton(1);

    cxGrid1->setBandHeadersVisible(true);
    const int goods = cxGrid1->addBand(QStringLiteral("货品"));
    addGoodsColumns(goods);
    const struct {
        const char16_t *band, *quantity, *amount;
    } bands[] = {{u"期初", u"start_quantity", u"start_amount"},
                 {u"入库", u"in_quantity", u"in_amount"},
                 {u"出库", u"out_quantity", u"out_amount"},
                 {u"结存", u"end_quantity", u"end_amount"}};
    // Each entry adds one band holding a quantity and an amount column, so the bands run 货品, 期初,
    // 入库, 出库, 结存 from left to right, after the goods band.
    for (const auto &b : bands) {
        const int band = cxGrid1->addBand(QString::fromUtf16(b.band));
        addReportColumn(QStringLiteral("数量"), QString::fromUtf16(b.quantity), 70, band, true);
        addReportColumn(QStringLiteral("金额"), QString::fromUtf16(b.amount), 80, band, true);
    }
}

void TfrmReportGoodsStoreHZ::cxButton1Click()
{
    if (!checkDates())
        return;
    resetEmptyFilters();
    callAndRead(QStringLiteral("call sp_store_hz(?, ?, ?, ?, ?)"),
                {firstDayText(), dayAfterText(), storeID, classNo, goodsId});
}

void TfrmReportGoodsStoreHZ::FDQuery1CalcFields(db::Dataset &ds)
{
    // an empty value counts as 0
    auto v = [&ds](const char *f) { return ds[f].isNull() ? 0.0 : ds[f].asFloat(); };
    // formatFloat is given 1 decimal place for the quantity and 3 for the amount; the sum is taken
    // before it, so a null term never turns the whole result null.
    ds["end_quantity"].setValue(frmDM->formatFloat(v("start_quantity") + v("in_quantity") - v("out_quantity"), 1));
    ds["end_amount"].setValue(frmDM->formatFloat(v("start_amount") + v("in_amount") - v("out_amount"), 3));
}
