/*
 * Window for 仓库调拨 documents, showing only the two warehouse editors; init sets sign to 19, which
 * verification looks up to decide which warehouses a save needs; opendata opens the document.
 */
#include "uBill_CKDB.h"

#include "platform/ui/DBEditors.h"

#include <QLabel>

TfrmBill_CKDB::TfrmBill_CKDB(QWidget *parent) : TfrmBaseBill(parent)
{
    setObjectName(QStringLiteral("frmBill_CKDB"));
    lblTitle->setText(QStringLiteral("仓库调拨"));
    showHeaderEditors({{cxDBButtonEdit4, QStringLiteral("调出仓：")},
                       {cxDBButtonEdit3, QStringLiteral("调入仓：")}});
}

void TfrmBill_CKDB::init()
{
    TfrmBaseBill::init();
    newestOfType(19);
    sign = 19;
}

void TfrmBill_CKDB::opendata()
{
    TfrmBaseBill::opendata();
    openBill();
}
