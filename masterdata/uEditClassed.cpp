/*
 * Base of the dialogs for records filed under a category. A property grid fills Panel2, and
 * dataset hooks route new-record defaults and the pre-post check to virtual methods. A subclass
 * adds its rows, calls addClassRow where the category row belongs, and implements openData and
 * FDQuery1BeforePost. A new record starts in the category the caller put in classID and className.
 */
#include "uEditClassed.h"

#include "ClassDropDown.h"
#include "core/uFunction.h"

#include "platform/ui/DBEditors.h"
#include "platform/ui/DBTreeView.h"
#include "platform/ui/PropertyGrid.h"

#include <QDateTime>
#include <QVBoxLayout>

TfrmEditClassed::TfrmEditClassed(QWidget *parent, int headerWidth, const QString &numberField)
    : TfrmBaseEdit(parent), m_numberField(numberField)
{
    cxDBVerticalGrid1 = new ui::PropertyGrid(Panel2);
    cxDBVerticalGrid1->setObjectName(QStringLiteral("cxDBVerticalGrid1"));
    cxDBVerticalGrid1->setHeaderWidth(headerWidth);
    cxDBVerticalGrid1->setRowHeight(30);
    auto *l = new QVBoxLayout(Panel2);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(cxDBVerticalGrid1);

    // The lambdas forward the dataset events to virtual methods, so subclass overrides run for
    // them.
    FDQuery1.OnNewRecord = [this](db::Dataset &) { FDQuery1NewRecord(); };
    FDQuery1.BeforePost = [this](db::Dataset &) { FDQuery1BeforePost(); };
}

void TfrmEditClassed::addClassRow()
{
    auto *edclass = static_cast<ui::DBButtonEdit *>(
        cxDBVerticalGrid1->addRow(QStringLiteral("分类"), QStringLiteral("class_name"), ui::EditorKind::ButtonEdit));
    edclass->setReadOnly(true);
    classDropDown = new ClassDropDown(this, &FDQuery1, edclass);
    // The row's button drops down the category tree, and a double-click on a tree node maps the
    // item to its row and passes it to take inside runStep.
    connect(edclass, &ui::ButtonEdit::buttonClicked, this, [this] { edclassEditPropertiesButtonClick(); });
    connect(classDropDown->tree, &ui::DBTreeView::nodeDoubleClicked, this, [this](QTreeWidgetItem *it) {
        runStep(this, [&] { dxDBTreeView1DblClick(classDropDown->tree->rowOf(it)); });
    });
}

void TfrmEditClassed::requireName(const QString &field, const QString &message)
{
    if (FDQuery1.field(field).asString().isEmpty()) {
        showWarning(this, QStringLiteral("保存"), message);
        cxDBVerticalGrid1->focusRow(field);
        // Throwing db::Abort stops the post after the warning and the focus change; the caller of
        // post sees the Abort.
        throw db::Abort();
    }
}

void TfrmEditClassed::showEvent(QShowEvent *e)
{
    TfrmBaseEdit::showEvent(e);
    // FormShow runs on every show, so the number row gets the focus again each time the dialog
    // appears.
    FormShow();
}

void TfrmEditClassed::FormShow() { cxDBVerticalGrid1->focusRow(m_numberField); }

void TfrmEditClassed::FDQuery1NewRecord()
{
    FDQuery1.setValue(QStringLiteral("create_date"), QDateTime::currentDateTime());
    FDQuery1.setValue(QStringLiteral("is_stop"), false);
    FDQuery1.setValue(QStringLiteral("del"), false);
    // classID stays 0 and className stays empty unless the caller set them before the insert.
    FDQuery1.setValue(QStringLiteral("class_id"), classID);
    FDQuery1.setValue(QStringLiteral("class_name"), className);
}

void TfrmEditClassed::edclassEditPropertiesButtonClick() { classDropDown->dropDown(); }

void TfrmEditClassed::dxDBTreeView1DblClick(int row) { classDropDown->take(row); }
