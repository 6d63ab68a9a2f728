/*
 * Window for 借货入库 documents: the constructor sets the title and shows four captioned header
 * editors; init sets sign to 4, which verification looks up to decide the warehouse a save needs;
 * opendata opens the document.
 */
#include "uBill_JHYK.h"

#include "platform/ui/DBEditors.h"

#include <QLabel>

TfrmBill_JHYK::TfrmBill_JHYK(QWidget *parent) : TfrmBaseBill(parent)
{
    setObjectName(QStringLiteral("frmBill_JHYK"));
    lblTitle->setText(QStringLiteral("借货入库"));
    showHeaderEditors({{cxDBButtonEdit1, QStringLiteral("借货部门：")},
                       {cxDBButtonEdit2, QStringLiteral("借货人：")},
                       {cxDBButtonEdit3, QStringLiteral("进货仓：")},
                       {edCustomer, QStringLiteral("借货单位：")}});
}

void TfrmBill_JHYK::init()
{
    TfrmBaseBill::init();
    newestOfType(4);
    sign = 4;
}

void TfrmBill_JHYK::opendata()
{
    TfrmBaseBill::opendata();
    openBill();
}
