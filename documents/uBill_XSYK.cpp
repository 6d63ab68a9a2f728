/*
 * Form for the 销售退货 bill; the constructor sets its title and four header editors, including a
 * customer editor, with the warehouse in cxDBButtonEdit3 as the receiving bills do.
 */
#include "uBill_XSYK.h"

#include "platform/ui/DBEditors.h"

#include <QLabel>

TfrmBill_XSYK::TfrmBill_XSYK(QWidget *parent) : TfrmBaseBill(parent)
{
    setObjectName(QStringLiteral("frmBill_XSYK"));
    lblTitle->setText(QStringLiteral("销售退货"));
    showHeaderEditors({{cxDBButtonEdit1, QStringLiteral("销售部门：")},
                       {cxDBButtonEdit2, QStringLiteral("业务员：")},
                       {cxDBButtonEdit3, QStringLiteral("进货仓：")},
                       {edCustomer, QStringLiteral("客户：")}});
}

void TfrmBill_XSYK::init()
{
    TfrmBaseBill::init();
    // The same type number goes to newestOfType and into sign, both after the base set-up has run.
    newestOfType(1);
    sign = 1;
}

void TfrmBill_XSYK::opendata()
{
    TfrmBaseBill::opendata();
    // The bill opens only after the base has opened its data.
    openBill();
}
