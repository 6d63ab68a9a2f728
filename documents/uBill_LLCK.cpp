/*
 * Form for the 领料出库 bill; the constructor sets its title and three header editors, with the
 * warehouse in cxDBButtonEdit4 as the issuing bills do.
 */
#include "uBill_LLCK.h"

#include "platform/ui/DBEditors.h"

#include <QLabel>

TfrmBill_LLCK::TfrmBill_LLCK(QWidget *parent) : TfrmBaseBill(parent)
{
    setObjectName(QStringLiteral("frmBill_LLCK"));
    lblTitle->setText(QStringLiteral("领料出库"));
    showHeaderEditors({{cxDBButtonEdit1, QStringLiteral("领料部门：")},
                       {cxDBButtonEdit2, QStringLiteral("领料人：")},
                       {cxDBButtonEdit4, QStringLiteral("出货仓：")}});
}

void TfrmBill_LLCK::init()
{
    TfrmBaseBill::init();
    // The same type number goes to newestOfType and into sign, both after the base set-up has run.
    newestOfType(13);
    sign = 13;
}

void TfrmBill_LLCK::opendata()
{
    TfrmBaseBill::opendata();
    // The bill opens only after the base has opened its data.
    openBill();
}
