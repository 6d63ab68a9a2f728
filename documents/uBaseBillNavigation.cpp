// Moving between the documents of the type, new, edit, cancel, print and refresh.
#include "uBaseBill.h"

#include "core/uBaseEdit.h"
#include "core/uFrmPrint.h"
#include "core/uFunction.h"
#include "core/udm.h"

#include "platform/db/RunTransaction.h"
#include "platform/ui/DBEditors.h"
#include "platform/ui/Grid.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>

namespace {
QString moveSql(int sign, const char *tail)
{
    return QStringLiteral("select id,guid from tb_in_out_main  where sign=%1").arg(sign) + QString::fromLatin1(tail);
}
}  // namespace

// ---- navigation: one "limit 1" read of tb_in_out_main per move

void TfrmBaseBill::btnFirstClick()
{
    runStep(this, [this] {
        fdMain.close();
        fdMain.open(moveSql(sign, " order by id asc limit 1"));
        if (fdMain.isEmpty()) {
            FisEmpty = true;
        } else {
            billGUID = fdMain.field(QStringLiteral("guid")).asString();
            billID = fdMain.field(QStringLiteral("id")).asInteger();
            FisLast = false;
            opendata();
            FisFirst = true;
        }
        setButton();
    });
}

void TfrmBaseBill::btnForwardClick()
{
    runStep(this, [this] {
        fdMain.close();
        fdMain.open(moveSql(sign, " and id<%1 order by id desc limit 1").arg(billID));
        if (fdMain.isEmpty()) {
            FisFirst = true;
            FisLast = false;
        } else {
            billGUID = fdMain.field(QStringLiteral("guid")).asString();
            billID = fdMain.field(QStringLiteral("id")).asInteger();
            FisLast = false;
            opendata();
        }
        setButton();
    });
}

void TfrmBaseBill::btnNextClick()
{
    runStep(this, [this] {
        fdMain.close();
        fdMain.open(moveSql(sign, " and id>%1 order by id asc limit 1").arg(billID));
        if (fdMain.isEmpty()) {
            FisLast = true;
        } else {
            billGUID = fdMain.field(QStringLiteral("guid")).asString();
            billID = fdMain.field(QStringLiteral("id")).asInteger();
            opendata();
            FisFirst = false;
        }
        setButton();
    });
}

void TfrmBaseBill::btnLastClick()
{
    runStep(this, [this] {
        fdMain.close();
        fdMain.open(moveSql(sign, " order by id desc limit 1"));
        if (fdMain.isEmpty()) {
            FisEmpty = true;
        } else {
            billGUID = fdMain.field(QStringLiteral("guid")).asString();
            billID = fdMain.field(QStringLiteral("id")).asInteger();
            opendata();
            FisFirst = false;
            FisLast = true;
        }
        setButton();
    });
}

// ---- new document

void TfrmBaseBill::btnNewClick()
{
    TfrmBaseList::btnNewClick();
    if (FDQuery1.state() == db::Dataset::Insert) {
        Fediting = true;
        setButton();
    }
}

// A failed save leaves its changes pending; a new document drops them, as a move to another
// document does, so that they are never stored with it (the lines would go without their header).
void TfrmBaseBill::FDQuery1BeforeInsert()
{
    TfrmBaseList::FDQuery1BeforeInsert();
    if (FDQuery1.updatesPending() || fdDetail.updatesPending()) {
        fdDetail.cancelUpdates();
        FDQuery1.cancelUpdates();
    }
}

void TfrmBaseBill::FDQuery1NewRecord()
{
    const QString before = billGUID;
    m_inNewRecord = true;
    try {
        FDQuery1.setValue(QStringLiteral("create_date"), QDateTime::currentDateTime());
        FDQuery1.setValue(QStringLiteral("is_stop"), false);
        FDQuery1.setValue(QStringLiteral("crater_id"), frmDM && frmDM->user ? frmDM->user->emp_id : 0);
        FDQuery1.setValue(QStringLiteral("制单"), frmDM && frmDM->user ? frmDM->user->name : QString());
        billGUID = newGuid();
        FDQuery1.setValue(QStringLiteral("guid"), billGUID);
        FDQuery1.setValue(QStringLiteral("sign"), sign);
        // drawn outside any transaction: the reservation is seen by every client at once
        FDQuery1.setValue(QStringLiteral("bill_no"), frmDM->getBillNo(sign, QDate::currentDate()));
    } catch (...) {
        m_inNewRecord = false;
        billGUID = before;
        throw;
    }
    m_inNewRecord = false;
}

// A date the user sets draws a number of that day; the number held before stays reserved.
void TfrmBaseBill::FDQuery1create_dateValidate()
{
    if (m_inNewRecord || !FDQuery1.editing())
        return;
    const QDate day = FDQuery1.field(QStringLiteral("create_date")).asDate();
    if (!day.isValid())
        return;
    FDQuery1.setValue(QStringLiteral("bill_no"), frmDM->getBillNo(sign, day));
}

// ---- edit

void TfrmBaseBill::btnEditClick()
{
    try {
        if (settleUnconfirmedSave())
            return;
    } catch (const db::Abort &) {
        return;
    }
    TfrmBaseList::btnEditClick();
    if (FDQuery1.editing()) {
        Fediting = true;
        setButton();
    }
}

// ---- cancel: drops every pending change and gives back a number that no stored document uses

bool TfrmBaseBill::closeQuery()
{
    if (!editing())
        return true;
    if (!askYesNo(this, QStringLiteral("关闭确认"), QStringLiteral("数据已修改，尚未保存，确定要退出吗？")))
        return false;
    btnCancelClick();
    return true;
}

void TfrmBaseBill::btnCancelClick()
{
    cxGrid1->commitEditor();
    const QString number = FDQuery1.active() && !FDQuery1.isEmpty()
                               ? FDQuery1.field(QStringLiteral("bill_no")).asString()
                               : QString();
    db::Connection &c = frmDM->FDConnection1;
    try {
        fdDetail.cancel();
        fdDetail.cancelUpdates();
        FDQuery1.cancel();
        FDQuery1.cancelUpdates();
        if (!number.isEmpty())
            db::runTransaction(c, [&] {
                if (!c.scalar(QStringLiteral("select 1 from tb_in_out_main where bill_no=? limit 1"), {number})
                         .isValid())
                    c.exec(QStringLiteral("delete from tb_bill_no where bill_no=?"), {number});
            });
    } catch (const db::Error &e) {
        showInfo(this, QStringLiteral("错误"), e.text());
    } catch (const std::exception &e) {
        showInfo(this, QStringLiteral("错误"), QString::fromLocal8Bit(e.what()));
    }
    // the window shows the stored document again: the one before "新增" for a new document
    if (FDQuery1.active() && !FDQuery1.isEmpty()) {
        billGUID = FDQuery1.field(QStringLiteral("guid")).asString();
    } else if (FDQuery1.active()) {
        billGUID.clear();
        FisEmpty = true;  // e.g. the first document of the type, dropped after a failed save
    }
    Fediting = false;
    setButton();
}

// ---- print, refresh

void TfrmBaseBill::btnPrintClick()
{
    // the header fields as the window shows them, for a new template of the lines
    QList<TfrmPrint::HeaderField> heads{{QStringLiteral("日期："), QStringLiteral("create_date")},
                                        {QStringLiteral("单号："), QStringLiteral("bill_no")},
                                        {QStringLiteral("原单号："), QStringLiteral("original_bill_no")},
                                        {QStringLiteral("制单："), QStringLiteral("制单")}};
    for (int i = 0; i < m_headerRow->count(); ++i) {
        QWidget *box = m_headerRow->itemAt(i)->widget();
        if (!box || box->isHidden())
            continue;
        auto *lbl = box->findChild<QLabel *>();
        auto *ed = box->findChild<ui::DBButtonEdit *>();
        if (lbl && ed)
            heads << TfrmPrint::HeaderField{lbl->text(), ed->link().fieldName()};
    }
    heads << TfrmPrint::HeaderField{QStringLiteral("备注："), QStringLiteral("memo")};
    TfrmPrint::printFrom(this, windowTitle(), &FDQuery1, cxGrid1, &fdDetail, heads);
}

void TfrmBaseBill::btnRefreshClick()
{
    runStep(this, [this] {
        FDQuery1.refresh();
        fdDetail.refresh();
        if (!FDQuery1.isEmpty()) {
            billGUID = FDQuery1.field(QStringLiteral("guid")).asString();
        } else if (!FisEmpty) {
            // deleted by another client meanwhile: the newest document of the type, as after a delete
            init();
            opendata();
        }
    });
}
