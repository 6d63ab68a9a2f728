/*
 * Edits the rights of one role. An editable grid shows one tb_role_rights row per module, and
 * cached updates hold every change in FDQuery1 until saved. Five boxes above the grid set or clear
 * one right on every row, and their ticks come from a per-right query on FDTemp. Saving posts any
 * open edit, applies the change log in a transaction, clears it and shows a notice. "保存" and "取消"
 * are enabled only while changes are pending.
 */
#include "uEditRoleRight.h"

#include "core/udm.h"
#include "platform/db/RunTransaction.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Prompter.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The order matches the Tag values minus one and the grid columns: index 0 is can_read and index 4
// is can_export.
const char *const kRights[5] = {"can_read", "can_edit", "can_del", "can_print", "can_export"};

}  // namespace

TfrmEditRoleRight::TfrmEditRoleRight(QWidget *owner) : TfrmBaseEdit(owner)
{
    setObjectName(QStringLiteral("frmEditRoleRight"));
    setWindowTitle(QStringLiteral("角色权限分配"));
    if (frmDM)
        FDTemp.setConnection(&frmDM->FDConnection1);
    // Grid posts go to the change log, not the table, until btnsaveClick applies them.
    FDQuery1.setCachedUpdates(true);

    auto *strip = new QFrame(Panel2);
    auto *sl = new QHBoxLayout(strip);
    sl->setContentsMargins(10, 6, 10, 6);
    lblRoleName = new QLabel(strip);
    lblRoleName->setObjectName(QStringLiteral("lblRoleName"));
    QFont f = lblRoleName->font();
    f.setBold(true);
    lblRoleName->setFont(f);
    sl->addWidget(lblRoleName);
    sl->addStretch(1);
    const struct {
        const char *name;
        const char *caption;
    } defs[5] = {{"cxCheckBox2", "浏览"},
                 {"cxCheckBox3", "编辑"},
                 {"cxCheckBox4", "删除"},
                 {"cxCheckBox1", "打印"},
                 {"cxCheckBox5", "导出"}};
    for (int i = 0; i < 5; ++i) {
        auto *b = new QCheckBox(QString::fromUtf8(defs[i].caption), strip);
        b->setObjectName(QString::fromLatin1(defs[i].name));
        // Tag i+1 lets cxCheckBox2Click find the right. For example, 打印 has Tag 4, which maps to
        // kRights[3], can_print.
        b->setProperty("Tag", i + 1);
        sl->addWidget(b);
        boxes[i] = b;
        connect(b, &QCheckBox::clicked, this, [this, b] { cxCheckBox2Click(b); });
    }
    cxCheckBox2 = boxes[0];
    cxCheckBox3 = boxes[1];
    cxCheckBox4 = boxes[2];
    cxCheckBox1 = boxes[3];
    cxCheckBox5 = boxes[4];

    cxGrid1 = new ui::Grid(Panel2);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setIndicatorVisible(true);
    cxGrid1->setIndicatorWidth(30);
    cxGrid1->setAllowAppend(false);
    cxGrid1->setEditable(true);
    ui::GridColumn module;
    module.caption = QStringLiteral("模块名称");
    module.fieldName = QStringLiteral("module");
    module.readOnly = true;
    module.width = 220;
    cxGrid1->addColumn(module);
    const char *captions[5] = {"浏览", "编辑", "删除", "打印", "导出"};
    for (int i = 0; i < 5; ++i) {
        ui::GridColumn c;
        c.caption = QString::fromUtf8(captions[i]);
        c.fieldName = QLatin1String(kRights[i]);
        c.editor = ui::EditorKind::CheckBox;
        c.width = 80;
        c.alignment = Qt::AlignCenter;
        cxGrid1->addColumn(c);
    }
    cxGrid1->setDataset(&FDQuery1);

    auto *pl = new QVBoxLayout(Panel2);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(0);
    pl->addWidget(strip);
    pl->addWidget(cxGrid1, 1);

    btnSaveNew->hide();
    // The buttons are refreshed on dataset state, row and reset signals, and the call below sets
    // them disabled before any data is open.
    auto idle = [this] { ApplicationEvents1Idle(); };
    connect(&FDQuery1, &db::Dataset::stateChanged, this, idle);
    connect(&FDQuery1, &db::Dataset::rowChanged, this, idle);
    connect(&FDQuery1, &db::Dataset::reset, this, idle);
    ApplicationEvents1Idle();
}

void TfrmEditRoleRight::openRole(int id)
{
    FDQuery1.close();
    FDQuery1.open(QStringLiteral("select * from tb_role_rights where role_id=?"), {id});
    checkAllCheck(id);
}

void TfrmEditRoleRight::checkAllCheck(int id)
{
    for (int i = 0; i < 5; ++i) {
        QCheckBox *b = boxes[i];
        // Blocks the box's signals while its state is set from the data; the block ends with each
        // pass of the loop.
        const QSignalBlocker detach(b);
        FDTemp.close();
        // Selects the role's rows where this right is 0.
        FDTemp.open(QStringLiteral("select * from tb_role_rights where role_id=%1 and %2=0")
                        .arg(id)
                        .arg(QLatin1String(kRights[i])));
        // The box is ticked only when no row lacks the right. A role with no rows at all therefore
        // gets all five boxes ticked.
        b->setChecked(FDTemp.isEmpty());
        FDTemp.close();
    }
}

void TfrmEditRoleRight::cxCheckBox2Click(QCheckBox *box)
{
    const QString right = QLatin1String(kRights[box->property("Tag").toInt() - 1]);
    const bool on = box->isChecked();
    // The grid's open cell is committed first, so its value is in the dataset before the loop
    // overwrites the rows.
    cxGrid1->commitEditor();
    cxGrid1->setUpdatesEnabled(false);
    runStep(this, [&] {
        FDQuery1.checkBrowseMode();
        const int keep = FDQuery1.row();
        // Each row is edited and posted in turn with cached updates on, so every post adds to the
        // change log and nothing reaches the table yet.
        for (int r = 0; r < FDQuery1.recordCount(); ++r) {
            FDQuery1.moveTo(r);
            FDQuery1.edit();
            FDQuery1.setValue(right, on);
            FDQuery1.post();
        }
        // The cursor returns to the old row only if that index still exists; with keep at -1 it
        // stays on the last row.
        if (keep >= 0 && keep < FDQuery1.recordCount())
            FDQuery1.moveTo(keep);
    });
    cxGrid1->setUpdatesEnabled(true);
    ApplicationEvents1Idle();
}

void TfrmEditRoleRight::btnsaveClick()
{
    cxGrid1->commitEditor();
    runStep(this, [this] {
        // An unposted grid edit is posted first so that it is part of the log.
        if (FDQuery1.editing())
            FDQuery1.post();
        // With nothing pending, the save returns without a notice.
        if (!FDQuery1.updatesPending())
            return;
        // A non-zero applyUpdates result becomes a db::Error thrown inside runTransaction, so
        // commitUpdates is not reached.
        db::runTransaction(*FDQuery1.connection(), [this] {
            if (FDQuery1.applyUpdates() != 0)
                throw db::Error(FDQuery1.lastApplyError(), FDQuery1.lastApplyErrorCode());
        });
        // Clears the log only after a successful apply, and the refresh below then disables both
        // buttons.
        FDQuery1.commitUpdates();
        ui::Prompter::instance().notice(this, QStringLiteral("提示"),
                                        windowTitle() + QStringLiteral("【") + lblRoleName->text()
                                            + QStringLiteral("】保存成功!"));
    });
    ApplicationEvents1Idle();
}

void TfrmEditRoleRight::ApplicationEvents1Idle()
{
    // An inactive dataset counts as nothing pending.
    const bool pending = FDQuery1.active() && FDQuery1.updatesPending();
    btnsave->setEnabled(pending);
    btncancel->setEnabled(pending);
}
