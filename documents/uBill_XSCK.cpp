/*
 * Form for the 销售出库 bill; the constructor sets its title and four header editors, including a
 * customer editor, with the warehouse in cxDBButtonEdit4 as the issuing bills do.
 */
#include "uBill_XSCK.h"

#include "platform/ui/DBEditors.h"

#include <QLabel>

TfrmBill_XSCK::TfrmBill_XSCK(QWidget *parent) : TfrmBaseBill(parent)
{
    setObjectName(QStringLiteral("frmBill_XSCK"));
    lblTitle->setText(QStringLiteral("销售出库"));
    showHeaderEditors({{cxDBButtonEdit1, QStringLiteral("销售部门：")},
                       {cxDBButtonEdit2, QStringLiteral("业务员：")},
                       {cxDBButtonEdit4, QStringLiteral("出货仓：")},
                       {edCustomer, QStringLiteral("客户：")}});
}

void TfrmBill_XSCK::init()
{
    TfrmBaseBill::init();
    // The same type number goes to newestOfType and into sign, both after the base set-up has run.
    newestOfType(11);
    sign = 11;
}

void TfrmBill_XSCK::opendata()
{
    TfrmBaseBill::opendata();
    // The bill opens only after the base has opened its data.
    openBill();
}
