#include "uClearData.h"

#include "core/uFunction.h"
#include "core/udm.h"

#include "platform/db/RunTransaction.h"
#include "platform/ui/BusyCursor.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

TfrmClearData::TfrmClearData(QWidget *owner) : TfrmBaseEdit(owner)
{
    setObjectName(QStringLiteral("frmClearData"));
    setWindowTitle(QStringLiteral("系统初始化"));

    cxGroupBox1 = new QGroupBox(QStringLiteral("选择要清除的数据"), Panel2);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    auto *gl = new QVBoxLayout(cxGroupBox1);
    gl->setContentsMargins(30, 20, 30, 20);
    gl->setSpacing(14);
    auto box = [&](const char *name, const char *caption) {
        auto *b = new QCheckBox(QString::fromUtf8(caption), cxGroupBox1);
        b->setObjectName(QString::fromLatin1(name));
        gl->addWidget(b);
        return b;
    };
    cbStore = box("cbStore", "仓库");
    cbDepart = box("cbDepart", "部门");
    cbEmployee = box("cbEmployee", "职员");
    cbUnit = box("cbUnit", "计量单位");
    cbCustomer = box("cbCustomer", "往来单位");
    cbGoods = box("cbGoods", "货品");
    cbStoreBegin = box("cbStoreBegin", "期初库存");
    cbBill = box("cbBill", "出入库单据");
    cbUserLog = box("cbUserLog", "操作日志");
    gl->addStretch(1);
    auto *pl = new QVBoxLayout(Panel2);
    pl->setContentsMargins(120, 30, 120, 30);
    pl->addWidget(cxGroupBox1);

    btnsave->setText(QStringLiteral("确定"));
    btnSaveNew->hide();
}

void TfrmClearData::DataSource1StateChange()
{
    // no dataset: both buttons work from the start
    btnsave->setEnabled(true);
    btncancel->setEnabled(true);
}

void TfrmClearData::btnsaveClick()
{
    if (!frmDM || !frmDM->checkUserRight(QStringLiteral("清除数据"), QStringLiteral("can_del"))) {
        showWarning(this, QStringLiteral("权限验证失败"), QStringLiteral("您没有操作此项目的权限！"));
        return;
    }
    if (!askYesNo(this, QStringLiteral("清除数据"), QStringLiteral("确定要执行清除数据吗？")))
        return;
    // one call on the server: the chosen groups go in one statement, with the stock balances made
    // again from what stays, or nothing goes
    QVariantList ticked;
    for (QCheckBox *b : {cbStore, cbDepart, cbEmployee, cbUnit, cbCustomer, cbGoods, cbStoreBegin, cbBill, cbUserLog})
        ticked << int(b->isChecked());
    const bool cleared = runStep(this, [&] {
        ui::BusyCursor busy;
        db::runTransaction(frmDM->FDConnection1,
                           [&] { frmDM->execSQL(QStringLiteral("call sp_clear_data(?,?,?,?,?,?,?,?,?)"), ticked); });
    });
    if (!cleared)
        return;
    showInfo(this, QStringLiteral("清除数据"), QStringLiteral("清除数据执行成功!"));
    TfrmBaseEdit::done(QDialog::Accepted);
}
