/*
 * Builds the borrowed-in goods window as the stock window over tb_borrow_goods and
 * sp_get_borrow_in.
 */
#include "uReportBorrowIn.h"

TfrmReportBorrowIn::TfrmReportBorrowIn(QWidget *parent)
    : TfrmReportGoodsStore(parent, QStringLiteral("frmReportBorrowIn"), QStringLiteral("借进货品查询"),
                           QStringLiteral("tb_borrow_goods"), QStringLiteral("sp_get_borrow_in"))
{
}
