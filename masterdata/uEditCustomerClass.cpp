/*
 * Edits one category of either tree, showing the parent's name read-only and taking the new name.
 * New rows get the parent id and cleared flags, and before post the typed name is copied into
 * class_name. On insert, the update hook writes the row through frmDM->addCategory and stores the
 * returned id and code in the dataset; edits fall back to the dataset's own write. "Save new"
 * clears the name only when a save went through.
 */
#include "uEditCustomerClass.h"

#include "core/uFunction.h"
#include "core/udm.h"

#include <QFormLayout>
#include <QLineEdit>

TfrmEditCustomerClass::TfrmEditCustomerClass(QWidget *parent) : TfrmBaseEdit(parent)
{
    setObjectName(QStringLiteral("frmEditCustomerClass"));
    setFixedSize(441, 129);
    auto *l = new QFormLayout(Panel2);
    l->setContentsMargins(20, 8, 20, 6);
    l->setVerticalSpacing(6);
    edParent = new QLineEdit(Panel2);
    edParent->setObjectName(QStringLiteral("edParent"));
    edParent->setReadOnly(true);
    edParent->setEnabled(false);
    edName = new QLineEdit(Panel2);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(30);
    l->addRow(QStringLiteral("上级分类："), edParent);
    l->addRow(QStringLiteral("分类名称："), edName);

    FDQuery1.OnNewRecord = [this](db::Dataset &) { FDQuery1NewRecord(); };
    FDQuery1.BeforePost = [this](db::Dataset &) { FDQuery1BeforePost(); };
    // The hook's return value decides who writes the row (see FDQuery1UpdateRecord).
    FDQuery1.OnUpdateRecord = [this](db::Dataset &) { return FDQuery1UpdateRecord(); };
}

void TfrmEditCustomerClass::showEvent(QShowEvent *e)
{
    TfrmBaseEdit::showEvent(e);
    FormShow();
}

void TfrmEditCustomerClass::FormShow()
{
    edParent->setText(parentInfo.name);
    edName->setFocus();
}

void TfrmEditCustomerClass::FDQuery1NewRecord()
{
    FDQuery1.setValue(QStringLiteral("parent_id"), parentInfo.id);
    FDQuery1.setValue(QStringLiteral("is_stop"), false);
    FDQuery1.setValue(QStringLiteral("del"), false);
}

// An empty name blocks the save with a message and puts the focus back in edName.
bool TfrmEditCustomerClass::verifydata()
{
    if (!edName->text().isEmpty())
        return true;
    showInfo(this, QStringLiteral("保存失败"), QStringLiteral("请输入分类名称!"));
    edName->setFocus();
    return false;
}

void TfrmEditCustomerClass::FDQuery1BeforePost() { FDQuery1.setValue(QStringLiteral("class_name"), edName->text()); }

bool TfrmEditCustomerClass::FDQuery1UpdateRecord()
{
    // Returning false for anything but an insert leaves the write to the dataset.
    if (FDQuery1.state() != db::Dataset::Insert)
        return false;
    // The parent's id and code go with the field values; the returned string becomes the new
    // class_no.
    const QString code = frmDM->addCategory(tableName, parentInfo.id, parentInfo.code,
                                            {{QStringLiteral("class_name"), edName->text()},
                                             {QStringLiteral("is_stop"), false},
                                             {QStringLiteral("del"), false}});
    // lastInsertId is read on the same connection right after addCategory, so it is the inserted
    // category's id.
    FDQuery1.setValue(QStringLiteral("id"), frmDM->FDConnection1.lastInsertId());
    FDQuery1.setValue(QStringLiteral("class_no"), code);
    return true;
}

void TfrmEditCustomerClass::btnSaveNewClick()
{
    // If the save fails or verifydata refuses it, the count stays equal and the typed name is
    // kept. For example, saved 3 and a count still at 3 means the name is not cleared.
    const int saved = changeCount();
    TfrmBaseEdit::btnSaveNewClick();
    if (changeCount() > saved)
        edName->clear();
}
