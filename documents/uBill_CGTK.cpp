/*
 * Window for 采购退货 documents: the constructor sets the title and shows four captioned header
 * editors; init sets sign to 10, which verification looks up to decide the warehouse a save needs;
 * opendata opens the document.
 */
#include "uBill_CGTK.h"

#include "platform/ui/DBEditors.h"

#include <QLabel>

TfrmBill_CGTK::TfrmBill_CGTK(QWidget *parent) : TfrmBaseBill(parent)
{
    setObjectName(QStringLiteral("frmBill_CGTK"));
    lblTitle->setText(QStringLiteral("采购退货"));
    showHeaderEditors({{cxDBButtonEdit1, QStringLiteral("采购部门：")},
                       {cxDBButtonEdit2, QStringLiteral("采购人：")},
                       {cxDBButtonEdit4, QStringLiteral("出货仓：")},
                       {edCustomer, QStringLiteral("供应商：")}});
}

void TfrmBill_CGTK::init()
{
    TfrmBaseBill::init();
    newestOfType(10);
    sign = 10;
}

void TfrmBill_CGTK::opendata()
{
    TfrmBaseBill::opendata();
    openBill();
}
