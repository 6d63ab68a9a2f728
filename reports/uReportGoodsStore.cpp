/*
 * Lists stock on hand per goods row from a result table that a stored procedure fills. The search
 * button clears empty filters, then calls the procedure with warehouse, category and goods and
 * reads FDQuery1. FDQuery1 joins goods and category names and drops rows whose quantity is 0. The
 * protected constructor lets a subclass swap the form name, caption, result table and procedure.
 */
#include "uReportGoodsStore.h"

#include "platform/ui/Grid.h"

TfrmReportGoodsStore::TfrmReportGoodsStore(QWidget *parent)
    : TfrmReportGoodsStore(parent, QStringLiteral("frmReportGoodsStore"), QStringLiteral("货品库存表"),
                           QStringLiteral("temp_store_goods"), QStringLiteral("sp_store_goods"))
{
}

TfrmReportGoodsStore::TfrmReportGoodsStore(QWidget *parent, const QString &formName, const QString &caption,
                                           const QString &resultTable, const QString &procedure)
    : TfrmBaseReport(parent), m_procedure(procedure)
{
    setObjectName(formName);
    setWindowTitle(caption);
    FDQuery1.setSql(QStringLiteral("select a.*, b.goods_no, b.goods_name, b.model, b.specs, b.unit, c.class_no, "
                                   "c.class_name from %1 a left join tb_goods b on b.id=a.goods_id "
                                   "left join tb_goods_class c on c.id=b.class_id where a.quantity <> 0")
                        .arg(resultTable));
    addStockStrip();
    addGoodsColumns();
    addReportColumn(QStringLiteral("数量"), QStringLiteral("quantity"), 90, 0, true, &FDQuery1quantityGetText);
    addReportColumn(QStringLiteral("金额"), QStringLiteral("amount"), 100, 0, true, &FDQuery1amountGetText);
}

void TfrmReportGoodsStore::cxButton1Click()
{
    resetEmptyFilters();
    // The procedure name is spliced into the call text, while the three filters go as bound
    // parameters in the order warehouse, category, goods.
    callAndRead(QStringLiteral("call %1(?, ?, ?)").arg(m_procedure), {storeID, classNo, goodsId});
}
