/*
 * A clearing dialog on the main connection. Ticked boxes become delete statements through
 * statements(). btnsaveClick checks the user's right, asks for confirmation and runs all the
 * statements in one transaction. When documents are cleared, it also turns off stock tracking
 * during the deletes and rebuilds the balances afterwards.
 */
#include "TfrmClearData.h"

#include "core/uFunction.h"
#include "core/udm.h"

#include "platform/ui/BusyCursor.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

// The nine boxes stack inside a group box in Panel2; btnsave becomes "确定" and btnSaveNew is
// hidden, since the dialog has only one action.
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

// Statements follow the order of the boxes, so with cbStore and cbBill ticked the store delete
// runs before both bill deletes.
QStringList TfrmClearData::statements() const
{
    QStringList out;
    if (cbStore->isChecked())
        out << QStringLiteral("delete from tb_store");
    if (cbDepart->isChecked())
        out << QStringLiteral("delete from tb_depart");
    // Rows whose emp_no is 'admin' or 'test' stay. The null test is needed because a null emp_no
    // makes both comparisons unknown, and such a row would otherwise be kept.
    if (cbEmployee->isChecked())
        // an employee without a code goes too
        out << QStringLiteral("delete from tb_employee where emp_no is null or (emp_no <> 'admin' and emp_no <> 'test')");
    if (cbUnit->isChecked())
        out << QStringLiteral("delete from tb_unit");
    if (cbCustomer->isChecked())
        out << QStringLiteral("delete from tb_customer");
    if (cbGoods->isChecked())
        out << QStringLiteral("delete from tb_goods");
    if (cbStoreBegin->isChecked())
        out << QStringLiteral("delete from tb_store_begin");
    // One tick clears both document tables: the main table first, then the detail table.
    if (cbBill->isChecked())
        out << QStringLiteral("delete from tb_in_out_main") << QStringLiteral("delete from tb_in_out_detail");
    if (cbUserLog->isChecked())
        out << QStringLiteral("delete from tb_user_log");
    return out;
}

void TfrmClearData::btnsaveClick()
{
    // Without frmDM, or without the can_del right for "清除数据", only the warning appears and nothing
    // runs.
    if (!frmDM || !frmDM->checkUserRight(QStringLiteral("清除数据"), QStringLiteral("can_del"))) {
        showWarning(this, QStringLiteral("权限验证失败"), QStringLiteral("您没有操作此项目的权限！"));
        return;
    }
    if (!askYesNo(this, QStringLiteral("清除数据"), QStringLiteral("确定要执行清除数据吗？")))
        return;
    const QStringList sql = statements();
    // Emptying the documents row by row through the stock triggers takes minutes on a large database:
    // the delete triggers are told to leave the balances, which are rebuilt from what stays.
    const bool rebuild = cbBill->isChecked();
    db::Connection &c = frmDM->FDConnection1;
    // delete, not truncate: a truncate commits at once and the clearing must stay whole
    const bool cleared = runStep(this, [&] {
        ui::BusyCursor busy;
        // The commit happens only at the end of the lambda; any throw leaves it before that
        // commit.
        db::Transaction t(c);
        try {
            // The session variable is set before the first delete, so the delete triggers see it
            // for every statement.
            if (rebuild)
                c.exec(QStringLiteral("set @stock_untracked = 1"));
            for (const QString &s : sql)
                frmDM->execSQL(s);
            if (rebuild) {
                // The variable is cleared before sp_stock_rebuild runs, still inside the same
                // transaction.
                c.exec(QStringLiteral("set @stock_untracked = null"));
                frmDM->execSQL(QStringLiteral("call sp_stock_rebuild()"));
            }
        } catch (...) {
            // On failure the variable is reset so that later work on this shared connection tracks
            // stock again. A failure of the reset itself is swallowed, so the original exception
            // is the one rethrown.
            if (rebuild) {
                try {
                    c.exec(QStringLiteral("set @stock_untracked = null"));
                } catch (const db::Error &) {
                    // a lost session took the setting with it
                }
            }
            throw;
        }
        t.commit();
    });
    // When runStep reports failure, the dialog stays open and no success box appears.
    if (!cleared)
        return;
    showInfo(this, QStringLiteral("清除数据"), QStringLiteral("清除数据执行成功!"));
    // Accepted closes the dialog once the clearing has committed.
    TfrmBaseEdit::done(QDialog::Accepted);
}
