/*
 * Window for 借出还入 documents: the constructor sets the title and shows four captioned header
 * editors; init sets sign to 5, which verification looks up to decide the warehouse a save needs;
 * opendata opens the document.
 */
#include "uBill_HHYK.h"

#include "platform/ui/DBEditors.h"

#include <QLabel>

TfrmBill_HHYK::TfrmBill_HHYK(QWidget *parent) : TfrmBaseBill(parent)
{
    setObjectName(QStringLiteral("frmBill_HHYK"));
    lblTitle->setText(QStringLiteral("借出还入"));
    showHeaderEditors({{cxDBButtonEdit1, QStringLiteral("借货部门：")},
                       {cxDBButtonEdit2, QStringLiteral("借货人：")},
                       {cxDBButtonEdit3, QStringLiteral("进货仓：")},
                       {edCustomer, QStringLiteral("借货单位：")}});
}

void TfrmBill_HHYK::init()
{
    TfrmBaseBill::init();
    newestOfType(5);
    sign = 5;
}

void TfrmBill_HHYK::opendata()
{
    TfrmBaseBill::opendata();
    openBill();
}
