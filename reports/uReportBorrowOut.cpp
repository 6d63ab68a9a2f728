/*
 * Builds the lent-out goods window as the stock window over tb_borrow_goods and sp_get_borrow_out.
 */
#include "uReportBorrowOut.h"

TfrmReportBorrowOut::TfrmReportBorrowOut(QWidget *parent)
    : TfrmReportGoodsStore(parent, QStringLiteral("frmReportBorrowOut"), QStringLiteral("借出货品查询"),
                           QStringLiteral("tb_borrow_goods"), QStringLiteral("sp_get_borrow_out"))
{
}
