/*
 * Lists each stock movement row of tb_store_mx, which sp_store_mx fills for the period, warehouse,
 * category and goods. Rows are grouped by goods number, and every group is expanded after a read
 * and after a refresh. Columns fall into bands for goods, the document, receipts, issues and the
 * balance. The goods number column is hidden and serves only as the group column. Cell drawing
 * turns the text red when a row's issue quantity or amount is above 0.
 */
#include "uReportGoodsStoreMX.h"

#include "platform/ui/Grid.h"

TfrmReportGoodsStoreMX::TfrmReportGoodsStoreMX(QWidget *parent) : TfrmBaseReport(parent)
{
    setObjectName(QStringLiteral("frmReportGoodsStoreMX"));
    setWindowTitle(QStringLiteral("货品收发明细表"));
    FDQuery1.setSql(
        QStringLiteral("select a.*, b.goods_no, b.goods_name, b.model, b.specs, b.unit, c.class_no, "
                       "c.class_name from tb_store_mx a left join tb_goods b on b.id=a.goods_id "
                       "left join tb_goods_class c on c.id=b.class_id"));

    addDatePair(0);
    addStoreItem(1, QStringLiteral("仓库"), QStringLiteral("TfrmListStore"), QStringLiteral("store_name"));
    addClassItem(1);
    addGoodsItem(1);
    addSearchButton(1);

    cxGrid1->setBandHeadersVisible(true);
    const int goods = cxGrid1->addBand(QStringLiteral("货品"));
    addGoodsColumns(goods);
    // The goods number column exists only after addGoodsColumns, so its index is looked up here
    // and reused to hide it and, at the end, to group by it.
    const int goodsNo = cxGrid1->columnOf(QStringLiteral("goods_no"));
    cxGrid1->setColumnVisible(goodsNo, false);  // it stands in the group rows

    const int bill = cxGrid1->addBand(QStringLiteral("单据"));
    addReportColumn(QStringLiteral("业务类型"), QStringLiteral("reason"), 80, bill);
    addReportColumn(QStringLiteral("开单日期"), QStringLiteral("create_date"), 90, bill);
    addReportColumn(QStringLiteral("单号"), QStringLiteral("bill_no"), 170, bill);
    addReportColumn(QStringLiteral("对方单位"), QStringLiteral("customer"), 120, bill);
    addReportColumn(QStringLiteral("开单"), QStringLiteral("creator"), 70, bill);
    addReportColumn(QStringLiteral("仓库"), QStringLiteral("store_name"), 80, bill);
    addReportColumn(QStringLiteral("原单号"), QStringLiteral("original_bill_no"), 100, bill);
    addReportColumn(QStringLiteral("备注"), QStringLiteral("memo"), 120, bill);
    addReportColumn(QStringLiteral("经办人"), QStringLiteral("emp_name"), 70, bill);
    addReportColumn(QStringLiteral("部门"), QStringLiteral("depart"), 80, bill);
    const struct {
        const char16_t *band, *quantity, *amount;
    } bands[] = {{u"入库", u"in_quantity", u"in_amount"},
                 {u"出库", u"out_quantity", u"out_amount"},
                 {u"结存", u"quantity", u"amount"}};
    for (const auto &b : bands) {
        const int band = cxGrid1->addBand(QString::fromUtf16(b.band));
        addReportColumn(QStringLiteral("数量"), QString::fromUtf16(b.quantity), 70, band, true);
        addReportColumn(QStringLiteral("金额"), QString::fromUtf16(b.amount), 80, band, true);
    }
    // Grouping is set once every band and column exists; each goods' movements then sit under one
    // group row.
    cxGrid1->setGroupColumn(goodsNo);
}

void TfrmReportGoodsStoreMX::cxButton1Click()
{
    if (!checkDates())
        return;
    resetEmptyFilters();
    callAndRead(QStringLiteral("call sp_store_mx(?, ?, ?, ?, ?)"),
                {firstDayText(), dayAfterText(), storeID, classNo, goodsId});
}

// Groups of freshly read rows would otherwise start collapsed.
void TfrmReportGoodsStoreMX::afterRead() { cxGrid1->expandAll(); }

void TfrmReportGoodsStoreMX::btnRefreshClick()
{
    // The base refresh reloads first, so the expand below acts on the reloaded groups.
    TfrmBaseReport::btnRefreshClick();
    cxGrid1->expandAll();  // the groups read again stay open
}

void TfrmReportGoodsStoreMX::cxGrid1DBBandedTableView1CustomDrawCell(ui::CellDrawArgs &a)
{
    // The base drawing runs first, so the red set below replaces whatever text colour it chose.
    TfrmBaseReport::cxGrid1DBBandedTableView1CustomDrawCell(a);
    auto above0 = [&a](const char *f) {
        const QVariant v = a.value(QString::fromLatin1(f));
        // A null value counts as not above 0; out_quantity 0 with out_amount 5 still makes the row
        // red.
        return !v.isNull() && v.toDouble() > 0;
    };
    if (above0("out_quantity") || above0("out_amount"))
        a.textColor = QColor(255, 0, 0);
}
