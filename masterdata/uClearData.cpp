#include "uClearData.h"

#include "core/uFunction.h"
#include "core/udm.h"

#include "platform/db/RunTransaction.h"
#include "platform/ui/ProgressDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>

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
    // again from what stays, or nothing goes. It runs on a connection of its own while this one
    // reads how far it is.
    QVariantList ticked;
    for (QCheckBox *b : boxes())
        ticked << int(b->isChecked());
    // first on the server of this connection: another node of a cluster does not see what the
    // clearing has not committed
    db::ConnectOptions options = frmDM->FDConnection1.options();
    const db::ServerAddress here = frmDM->FDConnection1.server();
    if (!here.host.isEmpty())
        options.host = QStringLiteral("[%1]:%2,").arg(here.host).arg(here.port) + options.host;
    std::atomic<quint64> session{0};
    const bool cleared = runStep(this, [&] {
        ui::runWithProgress(
            this, QStringLiteral("清除数据"),
            [&] {
                db::Connection c;
                c.open(options);
                db::runTransaction(c, [&] {
                    session = c.scalar(QStringLiteral("select connection_id()")).toULongLong();
                    c.exec(QStringLiteral("call sp_clear_data(?,?,?,?,?,?,?,?,?)"), ticked);
                });
            },
            [&] { return progressOf(session); });
    });
    if (!cleared)
        return;
    showInfo(this, QStringLiteral("清除数据"), QStringLiteral("清除数据执行成功!"));
    TfrmBaseEdit::done(QDialog::Accepted);
}

QList<QCheckBox *> TfrmClearData::boxes() const
{
    return {cbStore, cbDepart, cbEmployee, cbUnit, cbCustomer, cbGoods, cbStoreBegin, cbBill, cbUserLog};
}

// The clearing's row in tb_clear_progress is written inside its open transaction: read uncommitted.
std::optional<ui::Progress> TfrmClearData::progressOf(quint64 session)
{
    if (!session)
        return ui::Progress{QStringLiteral("正在准备…")};
    db::Connection &c = frmDM->FDConnection1;
    c.exec(QStringLiteral("set transaction isolation level read uncommitted"));
    const db::Result r =
        c.query(QStringLiteral("select step, done, total from tb_clear_progress where connection_id = ?"), {session});
    if (r.isEmpty())
        return std::nullopt;
    const int step = r.value(0, 0).toInt();
    const QList<QCheckBox *> groups = boxes();
    QString text = QStringLiteral("正在准备…");
    if (step >= 1 && step <= groups.size())
        text = QStringLiteral("正在清除%1…").arg(groups.at(step - 1)->text());
    else if (step > groups.size())
        text = QStringLiteral("正在重新计算库存…");
    return ui::Progress{text, r.value(0, 1).toLongLong(), r.value(0, 2).toLongLong()};
}
