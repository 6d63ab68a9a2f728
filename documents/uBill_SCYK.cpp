/*
 * Form for the 生产入库 bill; the constructor sets its title and three header editors, with the
 * warehouse in cxDBButtonEdit3 as the receiving bills do.
 */
#include "uBill_SCYK.h"

#include "platform/ui/DBEditors.h"

#include <QLabel>

TfrmBill_SCYK::TfrmBill_SCYK(QWidget *parent) : TfrmBaseBill(parent)
{
    setObjectName(QStringLiteral("frmBill_SCYK"));
    lblTitle->setText(QStringLiteral("生产入库"));
    showHeaderEditors({{cxDBButtonEdit1, QStringLiteral("生产部门：")},
                       {cxDBButtonEdit2, QStringLiteral("生产员工：")},
                       {cxDBButtonEdit3, QStringLiteral("进货仓：")}});
}

void TfrmBill_SCYK::init()
{
    TfrmBaseBill::init();
    // The same type number goes to newestOfType and into sign, both after the base set-up has run.
    newestOfType(2);
    sign = 2;
}

void TfrmBill_SCYK::opendata()
{
    TfrmBaseBill::opendata();
    // The bill opens only after the base has opened its data.
    openBill();
}
