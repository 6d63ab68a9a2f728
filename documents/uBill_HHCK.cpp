/*
 * Window for 借入还出 documents: the constructor sets the title and shows four captioned header
 * editors; init sets sign to 14, which verification looks up to decide the warehouse a save needs;
 * opendata opens the document.
 */
#include "uBill_HHCK.h"

#include "platform/ui/DBEditors.h"

#include <QLabel>

TfrmBill_HHCK::TfrmBill_HHCK(QWidget *parent) : TfrmBaseBill(parent)
{
    setObjectName(QStringLiteral("frmBill_HHCK"));
    lblTitle->setText(QStringLiteral("借入还出"));
    showHeaderEditors({{cxDBButtonEdit1, QStringLiteral("借货部门：")},
                       {cxDBButtonEdit2, QStringLiteral("借货人：")},
                       {cxDBButtonEdit4, QStringLiteral("出货仓：")},
                       {edCustomer, QStringLiteral("借货单位：")}});
}

void TfrmBill_HHCK::init()
{
    TfrmBaseBill::init();
    newestOfType(14);
    sign = 14;
}

void TfrmBill_HHCK::opendata()
{
    TfrmBaseBill::opendata();
    openBill();
}
