/*
 * Form for the 退料入库 bill; the constructor sets its title and three header editors, with the
 * warehouse in cxDBButtonEdit3 as the receiving bills do.
 */
#include "uBill_LLYK.h"

#include "platform/ui/DBEditors.h"

#include <QLabel>

TfrmBill_LLYK::TfrmBill_LLYK(QWidget *parent) : TfrmBaseBill(parent)
{
    setObjectName(QStringLiteral("frmBill_LLYK"));
    lblTitle->setText(QStringLiteral("退料入库"));
    showHeaderEditors({{cxDBButtonEdit1, QStringLiteral("退料部门：")},
                       {cxDBButtonEdit2, QStringLiteral("退料人：")},
                       {cxDBButtonEdit3, QStringLiteral("进货仓：")}});
}

void TfrmBill_LLYK::init()
{
    TfrmBaseBill::init();
    // The same type number goes to newestOfType and into sign, both after the base set-up has run.
    newestOfType(3);
    sign = 3;
}

void TfrmBill_LLYK::opendata()
{
    TfrmBaseBill::opendata();
    // The bill opens only after the base has opened its data.
    openBill();
}
