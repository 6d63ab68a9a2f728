// Saving and deleting a document: the checks, the stock check before an issue, the save of header
// and lines in one transaction and the delete of a stored document in one transaction.
#include "uBaseBill.h"

#include "core/uBaseEdit.h"
#include "core/uFunction.h"
#include "core/udm.h"

#include "platform/ui/BusyCursor.h"
#include "platform/ui/DBEditors.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Prompter.h"

#include <QLabel>

#include <QHash>

// ---- checks

bool TfrmBaseBill::verification()
{
    const int in = headerId(QStringLiteral("in_store_id"));
    const int out = headerId(QStringLiteral("out_store_id"));
    QString text;
    if (sign <= 9) {
        if (in == 0)
            text = QStringLiteral("请输入进货仓库!");
    } else if (sign <= 18) {
        if (out == 0)
            text = QStringLiteral("请输入出货仓库!");
    } else if (sign == 19) {
        if (in == 0)
            text = QStringLiteral("请输入调入仓库!");
        else if (out == 0)
            text = QStringLiteral("请输入调出仓库!");
        else if (out == in)
            text = QStringLiteral("调出仓库不能与调入仓库相同!");
    } else if (in == 0) {
        text = QStringLiteral("请输入盘点仓库!");
    }
    if (text.isEmpty() && (!fdDetail.active() || fdDetail.isEmpty()))
        text = QStringLiteral("请输入货品!");
    if (text.isEmpty())
        return true;
    showWarning(this, QStringLiteral("数据验证"), text);
    return false;
}

// The stock of each line's goods in the issuing warehouse at this moment, without what this
// document itself has stored (saving a stored document again issues its goods anew); the first
// short line answered No stops the save.
bool TfrmBaseBill::checkStore()
{
    const int docSign = FDQuery1.field(QStringLiteral("sign")).asInteger();
    if (!((docSign >= 10 && docSign <= 16) || docSign == 19))
        return true;
    const int store = headerId(QStringLiteral("out_store_id"));
    if (store == 0)
        return true;
    db::Connection &c = frmDM->FDConnection1;
    // what the stored version of this document moved in that warehouse, per goods
    QHash<int, double> own;
    const db::Result stored = c.query(
        QStringLiteral("select d.goods_id, sum(case when h.sign between 10 and 18 then if(h.out_store_id=%1, -d.quantity, 0) "
                       "when h.sign=19 then if(h.in_store_id=%1, d.quantity, 0) - if(h.out_store_id=%1, d.quantity, 0) "
                       "else if(h.in_store_id=%1, d.quantity, 0) end) "
                       "from tb_in_out_detail d join tb_in_out_main h on h.guid=d.guid where h.guid=? group by d.goods_id")
            .arg(store),
        {FDQuery1.field(QStringLiteral("guid")).asString()});
    for (int r = 0; r < stored.rowCount(); ++r)
        own.insert(stored.value(r, 0).toInt(), stored.value(r, 1).toDouble());

    const int goodsField = fdDetail.field(QStringLiteral("goods_id")).index();
    const int quantityField = fdDetail.field(QStringLiteral("quantity")).index();
    const int nameField = fdDetail.field(QStringLiteral("goods_name")).index();
    for (int r = 0; r < fdDetail.recordCount(); ++r) {
        fdDetail.moveTo(r);
        const int goods = fdDetail.valueAt(r, goodsField).toInt();
        frmDM->execSQL(QStringLiteral("call sp_store_goods(%1,0,%2)").arg(store).arg(goods));
        fdtmp.close();
        fdtmp.open(QStringLiteral("select * from  temp_store_goods where store_id=%1 and goods_id=%2").arg(store).arg(goods));
        double stock = fdtmp.isEmpty() ? 0.0 : fdtmp.field(QStringLiteral("quantity")).asFloat();
        stock -= own.value(goods);
        if (stock - fdDetail.valueAt(r, quantityField).toDouble() < 0) {
            const QString name = fdDetail.valueAt(r, nameField).toString();
            if (!askYesNo(this, QStringLiteral("库存不足"),
                          QStringLiteral("【") + name + QStringLiteral("】库存不足，是否继续执行？")))
                return false;
        }
    }
    return true;
}

// ---- save

// Header, then lines, inside the caller's transaction; false with the error text when any row failed.
bool TfrmBaseBill::applyPending(QString &error)
{
    if (FDQuery1.updatesPending() && FDQuery1.applyUpdates() > 0) {
        error = FDQuery1.lastApplyError();
        return false;
    }
    // the header is there now, locked till the commit: a stored document that another client deleted
    // meanwhile would get its lines without it (an update of a row that is gone reports no error)
    if (!frmDM->FDConnection1
             .scalar(QStringLiteral("select 1 from tb_in_out_main where guid=? for update"),
                     {FDQuery1.field(QStringLiteral("guid")).asString()})
             .isValid()) {
        error = QStringLiteral("该单据已被其他用户删除!");
        return false;
    }
    if (fdDetail.updatesPending() && fdDetail.applyUpdates() > 0) {
        error = fdDetail.lastApplyError();
        return false;
    }
    return true;
}

void TfrmBaseBill::btnSaveClick()
{
    if (!checkRight(QStringLiteral("can_edit")))
        return;
    if (!ui::commitEditors(this))
        return;
    if (!verification())
        return;
    if (!runStep(this, [this] {
            if (FDQuery1.editing())
                FDQuery1.post();
            fdDetail.checkBrowseMode();
        }))
        return;
    bool checked = false;
    if (!runStep(this, [this, &checked] { checked = checkStore(); }) || !checked)
        return;

    QString error;
    bool saved = false;
    try {
        ui::BusyCursor busy;
        db::Transaction t(frmDM->FDConnection1);
        updateStore();
        if (applyPending(error)) {
            t.commit();
            saved = true;
        }
    } catch (const db::Error &e) {
        error = e.text();
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    if (saved) {
        // stored only now that the commit went through
        FDQuery1.commitUpdates();
        fdDetail.commitUpdates();
        billID = FDQuery1.field(QStringLiteral("id")).asInteger();
        billGUID = FDQuery1.field(QStringLiteral("guid")).asString();
        FisEmpty = false;
        const QString number = FDQuery1.field(QStringLiteral("bill_no")).asString();
        ui::Prompter::instance().notice(this, QStringLiteral("提示"),
                                        lblTitle->text() + QStringLiteral("\r\n【") + number
                                            + QStringLiteral("】\r\n保存成功!"));
        // the saved document alone, read back as stored
        runStep(this, [this] { openBill(); });
    } else {
        // the document stays on screen with its pending changes: "修改" and "保存" apply them again,
        // also for the first document of its type
        if (FDQuery1.active() && !FDQuery1.isEmpty())
            FisEmpty = false;
        showWarning(this, QStringLiteral("保存失败"), error);
    }
    Fediting = false;
    setButton();
}

// ---- delete

void TfrmBaseBill::btnDelClick()
{
    if (!checkRight(QStringLiteral("can_del")))
        return;
    if (!askYesNo(this, QStringLiteral("删除"), QStringLiteral("确定要删除吗?")))
        return;
    try {
        db::Transaction t(frmDM->FDConnection1);
        frmDM->execSQL(QStringLiteral("delete from tb_in_out_detail where guid=?"),
                       {FDQuery1.field(QStringLiteral("guid")).asString()});
        FDQuery1.remove();
        if (FDQuery1.applyUpdates() > 0)
            throw db::Error(FDQuery1.lastApplyError());
        t.commit();
        FDQuery1.commitUpdates();
    } catch (const db::Error &e) {
        showInfo(this, QStringLiteral("错误"), e.text());
    } catch (const std::exception &e) {
        showInfo(this, QStringLiteral("错误"), QString::fromLocal8Bit(e.what()));
    }
    runStep(this, [this] {
        init();
        opendata();
    });
}
