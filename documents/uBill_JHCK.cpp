/*
 * Window for 借货出库 documents: the constructor sets the title and shows four captioned header
 * editors; init sets sign to 15, which verification looks up to decide the warehouse a save needs;
 * opendata opens the document.
 */
#include "uBill_JHCK.h"

#include "platform/ui/DBEditors.h"

#include <QLabel>

TfrmBill_JHCK::TfrmBill_JHCK(QWidget *parent) : TfrmBaseBill(parent)
{
    setObjectName(QStringLiteral("frmBill_JHCK"));
    lblTitle->setText(QStringLiteral("借货出库"));
    showHeaderEditors({{cxDBButtonEdit1, QStringLiteral("借货部门：")},
                       {cxDBButtonEdit2, QStringLiteral("借货人：")},
                       {cxDBButtonEdit4, QStringLiteral("出货仓：")},
                       {edCustomer, QStringLiteral("借货单位：")}});
}

void TfrmBill_JHCK::init()
{
    TfrmBaseBill::init();
    newestOfType(15);
    sign = 15;
}

void TfrmBill_JHCK::opendata()
{
    TfrmBaseBill::opendata();
    openBill();
}
