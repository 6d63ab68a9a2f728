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

#include "platform/db/RunTransaction.h"

#include <QLabel>
#include <QRandomGenerator>

#include <QHash>

#include <algorithm>

// ---- checks

bool TfrmBaseBill::verification()
{
    const int in = headerId(QStringLiteral("in_store_id"));
    const int out = headerId(QStringLiteral("out_store_id"));
    QString text;
    const doctypes::DocumentType *type = doctypes::bySign(sign);
    switch (type ? type->kind : doctypes::Kind::StockIn) {
    case doctypes::Kind::StockIn:
        if (in == 0)
            text = QStringLiteral("请输入进货仓库!");
        break;
    case doctypes::Kind::StockOut:
        if (out == 0)
            text = QStringLiteral("请输入出货仓库!");
        break;
    case doctypes::Kind::Transfer:
        if (in == 0)
            text = QStringLiteral("请输入调入仓库!");
        else if (out == 0)
            text = QStringLiteral("请输入调出仓库!");
        else if (out == in)
            text = QStringLiteral("调出仓库不能与调入仓库相同!");
        break;
    case doctypes::Kind::Count:
        if (in == 0)
            text = QStringLiteral("请输入盘点仓库!");
        break;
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
    const doctypes::DocumentType *type = doctypes::bySign(FDQuery1.field(QStringLiteral("sign")).asInteger());
    if (!type || !type->asksStock())
        return true;
    const int store = headerId(QStringLiteral("out_store_id"));
    if (store == 0)
        return true;
    db::Connection &c = frmDM->FDConnection1;
    // what the stored version of this document moved in that warehouse, per goods
    QHash<int, double> own;
    const db::Result stored =
        c.query(QStringLiteral(
                    "select d.goods_id, sum(%2if(h.out_store_id=%1, -d.quantity, 0)) "
                    "from tb_in_out_detail d join tb_in_out_main h on h.guid=d.guid where h.guid=? group by d.goods_id")
                    .arg(store)
                    .arg(type->takes() ? QStringLiteral("if(h.in_store_id=%1, d.quantity, 0) + ").arg(store)
                                       : QString()),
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
        fdtmp.open(
            QStringLiteral("select * from  temp_store_goods where store_id=%1 and goods_id=%2").arg(store).arg(goods));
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

namespace {

// Drawn anew for every save and written on the header by it: a save finds out that the stored
// document changed since the window read it, and a commit whose answer was lost is told stored or not.
qint64 newStamp() { return qint64(QRandomGenerator::global()->generate64() >> 2) + 1; }

bool sameStamp(const QVariant &a, const QVariant &b)
{
    return a.isNull() == b.isNull() && (a.isNull() || a.toLongLong() == b.toLongLong());
}

}  // namespace

// Header, then lines, inside the caller's transaction; throws db::Error when a row failed. Safe to run
// again from the start: what an attempt wrote was rolled back with it, and keys it drew are drawn anew.
void TfrmBaseBill::applyPending(qint64 stamp)
{
    db::Connection &c = frmDM->FDConnection1;
    const QString guid = FDQuery1.field(QStringLiteral("guid")).asString();
    // a stored document, locked till the commit, must still be the one this window read: lines of a
    // document another client deleted would be stored without it, and its changes would be overwritten
    if (!FDQuery1.oldValue(QStringLiteral("id")).isNull()) {
        const db::Result stored =
            c.query(QStringLiteral("select change_stamp from tb_in_out_main where guid=? for update"), {guid});
        if (stored.isEmpty())
            throw db::Error(QStringLiteral("该单据已被其他用户删除!"), db::Error::RowGone);
        if (!sameStamp(stored.value(0, 0), FDQuery1.oldValue(QStringLiteral("change_stamp"))))
            throw db::Error(QStringLiteral("该单据已被其他用户修改并保存，不能再保存这里的修改；请刷新后重新修改!"),
                            db::Error::RowGone);
    }
    if (FDQuery1.updatesPending() && FDQuery1.applyUpdates() > 0)
        throw db::Error(FDQuery1.lastApplyError(), FDQuery1.lastApplyErrorCode());
    saveLines(guid);
    // every save writes the header, so that two saves of one document always collide
    if (c.exec(QStringLiteral("update tb_in_out_main set change_stamp=? where guid=?"), {stamp, guid}) == 0)
        throw db::Error(QStringLiteral("该单据已被其他用户删除!"), db::Error::RowGone);
}

// The lines' pending changes staged in tmp_bill_lines, a few statements of many rows, and written by
// sp_save_bill_lines, which moves the stock balances by their grouped difference; a line another
// client changed or deleted meanwhile fails the save there. The keys of new lines come back with it.
void TfrmBaseBill::saveLines(const QString &guid)
{
    if (!fdDetail.updatesPending())
        return;
    static const QStringList staged{QStringLiteral("crater_id"),   QStringLiteral("is_stop"),
                                    QStringLiteral("main_id"),     QStringLiteral("goods_id"),
                                    QStringLiteral("postion_id"),  QStringLiteral("memo"),
                                    QStringLiteral("quantity"),    QStringLiteral("price"),
                                    QStringLiteral("amount"),      QStringLiteral("in_reason"),
                                    QStringLiteral("out_reason"),  QStringLiteral("page_quantity"),
                                    QStringLiteral("page_amount"), QStringLiteral("real_quantity"),
                                    QStringLiteral("real_amount")};
    const QStringList columns = fdDetail.pendingColumns();
    QVector<int> used;
    QStringList names{QStringLiteral("seq"), QStringLiteral("op"), QStringLiteral("id")};
    for (int i = 0; i < columns.size(); ++i) {
        if (staged.contains(columns[i], Qt::CaseInsensitive)) {
            used << i;
            names << columns[i];
        }
    }
    const std::vector<db::Dataset::PendingChange> changes = fdDetail.pendingChanges();
    db::Connection &c = frmDM->FDConnection1;
    c.exec(QStringLiteral("call sp_bill_lines_begin()"));
    const QString head = QStringLiteral("insert into tmp_bill_lines (%1) values ").arg(names.join(QLatin1Char(',')));
    const QString tuple = QStringLiteral("(?,?,?%1)").arg(QStringLiteral(",?").repeated(used.size()));
    // within the protocol's 65,535 placeholders a statement
    constexpr size_t kRowsPerStatement = 1000;
    for (size_t from = 0; from < changes.size(); from += kRowsPerStatement) {
        const size_t to = std::min(changes.size(), from + kRowsPerStatement);
        QStringList tuples;
        QVariantList params;
        params.reserve(int(to - from) * names.size());
        for (size_t j = from; j < to; ++j) {
            const db::Dataset::PendingChange &p = changes[j];
            tuples << tuple;
            params << int(j + 1)
                   << (p.kind == db::Dataset::PendingChange::Insert   ? QStringLiteral("I")
                       : p.kind == db::Dataset::PendingChange::Modify ? QStringLiteral("U")
                                                                      : QStringLiteral("D"))
                   << p.key;
            for (int i : used)
                params << (p.kind == db::Dataset::PendingChange::Delete ? QVariant() : p.values.at(i));
        }
        c.exec(head + tuples.join(QLatin1Char(',')), params);
    }
    // the new lines' ids, in the order they were staged
    const db::Result saved = c.query(QStringLiteral("call sp_save_bill_lines(?)"), {guid});
    QVariantList keys;
    for (int r = 0; r < saved.rowCount(); ++r)
        keys << saved.value(r, 0);
    fdDetail.markApplied(keys);
}

bool TfrmBaseBill::savedWithStamp(const QString &guid, qint64 stamp)
{
    return frmDM->FDConnection1
        .scalar(QStringLiteral("select 1 from tb_in_out_main where guid=? and change_stamp=?"), {guid, stamp})
        .isValid();
}

// The save went through: the pending changes are stored; the saved document alone, read back.
void TfrmBaseBill::takeAsSaved()
{
    FDQuery1.commitUpdates();
    fdDetail.commitUpdates();
    billID = FDQuery1.field(QStringLiteral("id")).asInteger();
    billGUID = FDQuery1.field(QStringLiteral("guid")).asString();
    FisEmpty = false;
    Fediting = false;
    const QString number = FDQuery1.field(QStringLiteral("bill_no")).asString();
    ui::Prompter::instance().notice(this, QStringLiteral("提示"),
                                    lblTitle->text() + QStringLiteral("\r\n【") + number
                                        + QStringLiteral("】\r\n保存成功!"));
    runStep(this, [this] {
        openBill();
        // a header read before this save is stored with another id
        if (!FDQuery1.isEmpty())
            billID = FDQuery1.field(QStringLiteral("id")).asInteger();
    });
    setButton();
}

// A save whose commit was not confirmed is settled before anything is sent again: stored, it is taken
// as saved (true); not stored, its changes stay pending for the next save.
bool TfrmBaseBill::settleUnconfirmedSave()
{
    if (m_unconfirmedGuid.isEmpty())
        return false;
    bool stored = false;
    if (!runStep(this, [this, &stored] { stored = savedWithStamp(m_unconfirmedGuid, m_unconfirmedStamp); }))
        throw db::Abort();
    const bool same = FDQuery1.active() && !FDQuery1.isEmpty()
                      && FDQuery1.field(QStringLiteral("guid")).asString() == m_unconfirmedGuid;
    m_unconfirmedGuid.clear();
    if (!stored || !same)
        return false;
    FDQuery1.cancel();
    fdDetail.cancel();
    takeAsSaved();
    return true;
}

void TfrmBaseBill::btnSaveClick()
{
    if (!checkRight(QStringLiteral("can_edit")))
        return;
    if (!ui::commitEditors(this))
        return;
    try {
        if (settleUnconfirmedSave())
            return;
    } catch (const db::Abort &) {
        return;
    }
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

    db::Connection &c = frmDM->FDConnection1;
    const QString guid = FDQuery1.field(QStringLiteral("guid")).asString();
    const qint64 stamp = newStamp();
    QString error;
    bool started = false;
    try {
        ui::BusyCursor busy;
        db::runTransaction(
            c,
            [&] {
                started = true;
                updateStore();
                applyPending(stamp);
            },
            [&] { return savedWithStamp(guid, stamp); });
        takeAsSaved();
        return;
    } catch (const db::Error &e) {
        if (e.code() == db::Error::CommitUnknown) {
            m_unconfirmedGuid = guid;
            m_unconfirmedStamp = stamp;
        }
        error = e.text();
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // the document stays on screen with its pending changes: "修改" and "保存" apply them again,
    // also for the first document of its type
    if (FDQuery1.active() && !FDQuery1.isEmpty())
        FisEmpty = false;
    if (started)
        showWarning(this, QStringLiteral("保存失败"), error);
    else
        ui::Prompter::instance().error(this, QStringLiteral("错误"), error);  // nothing was written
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
    db::Connection &c = frmDM->FDConnection1;
    const QString guid = FDQuery1.field(QStringLiteral("guid")).asString();
    try {
        FDQuery1.remove();
        db::runTransaction(
            c,
            [&] {
                frmDM->execSQL(QStringLiteral("delete from tb_in_out_detail where guid=?"), {guid});
                if (FDQuery1.applyUpdates() > 0)
                    throw db::Error(FDQuery1.lastApplyError(), FDQuery1.lastApplyErrorCode());
            },
            [&] { return !c.scalar(QStringLiteral("select 1 from tb_in_out_main where guid=?"), {guid}).isValid(); });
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
