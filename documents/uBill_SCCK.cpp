/*
 * Form for the 生产出库 bill; the constructor sets its title and three header editors, with the
 * warehouse in cxDBButtonEdit4 as the issuing bills do.
 */
#include "uBill_SCCK.h"

#include "platform/ui/DBEditors.h"

#include <QLabel>

TfrmBill_SCCK::TfrmBill_SCCK(QWidget *parent) : TfrmBaseBill(parent)
{
    setObjectName(QStringLiteral("frmBill_SCCK"));
    lblTitle->setText(QStringLiteral("生产出库"));
    showHeaderEditors({{cxDBButtonEdit1, QStringLiteral("生产部门：")},
                       {cxDBButtonEdit2, QStringLiteral("生产员工：")},
                       {cxDBButtonEdit4, QStringLiteral("出货仓：")}});
}

void TfrmBill_SCCK::init()
{
    TfrmBaseBill::init();
    // The same type number goes to newestOfType and into sign, both after the base set-up has run.
    newestOfType(12);
    sign = 12;
}

void TfrmBill_SCCK::opendata()
{
    TfrmBaseBill::opendata();
    // The bill opens only after the base has opened its data.
    openBill();
}
