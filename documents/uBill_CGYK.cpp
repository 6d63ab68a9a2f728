/*
 * Window for 采购入库 documents: the constructor sets the title and shows four captioned header
 * editors; init sets sign to 0, which verification looks up to decide the warehouse a save needs;
 * opendata opens the document.
 */
#include "uBill_CGYK.h"

#include "platform/ui/DBEditors.h"

#include <QLabel>

TfrmBill_CGYK::TfrmBill_CGYK(QWidget *parent) : TfrmBaseBill(parent)
{
    setObjectName(QStringLiteral("frmBill_CGYK"));
    lblTitle->setText(QStringLiteral("采购入库"));
    showHeaderEditors({{cxDBButtonEdit1, QStringLiteral("采购部门：")},
                       {cxDBButtonEdit2, QStringLiteral("采购人：")},
                       {cxDBButtonEdit3, QStringLiteral("进货仓：")},
                       {edCustomer, QStringLiteral("供应商：")}});
}

void TfrmBill_CGYK::init()
{
    TfrmBaseBill::init();
    newestOfType(0);
    sign = 0;
}

void TfrmBill_CGYK::opendata()
{
    TfrmBaseBill::opendata();
    openBill();
}
