/*
 * Edits the roles and keeps a rights row for each module for every role. FDmodule holds the module
 * names in id order, and FDRoleRight holds one role's rights rows; both use frmDM's connection.
 * After each post, initRoleRights seeds the posted role with one row per module, with all five
 * rights false, but only when the role has no rights rows yet. The "权限分配" button column seeds the
 * role the same way, then opens TfrmEditRoleRight on it. Role id 1 can neither be posted nor given
 * rights here.
 */
#include "uListRole.h"

#include "uEditRoleRight.h"

#include "core/uBaseEdit.h"
#include "core/uFunction.h"
#include "core/udm.h"
#include "platform/ui/Grid.h"

#include <QDateTime>
#include <QLabel>
#include <memory>

TfrmListRole::TfrmListRole(QWidget *owner) : TfrmBaseList(owner)
{
    setObjectName(QStringLiteral("frmListRole"));
    setWindowTitle(QStringLiteral("用户角色"));
    // Without frmDM, the two datasets get no connection here.
    if (frmDM) {
        FDRoleRight.setConnection(&frmDM->FDConnection1);
        FDmodule.setConnection(&frmDM->FDConnection1);
    }
    FDQuery1.setSql(QStringLiteral("select * from tb_role"));

    cxGrid1->addColumn(QStringLiteral("角色编号"), QStringLiteral("role_no"), 120);
    cxGrid1->addColumn(QStringLiteral("角色名称"), QStringLiteral("role_name"), 180);
    // Column1 is bound to no field; the button handler finds it by its key.
    ui::GridColumn rights;
    rights.name = QStringLiteral("Column1");
    rights.caption = QStringLiteral("权限分配");
    rights.editor = ui::EditorKind::ButtonEdit;
    rights.width = 90;
    rights.exported = false;
    cxGrid1->addColumn(rights);
    ui::GridColumn created;
    created.caption = QStringLiteral("创建时间");
    created.fieldName = QStringLiteral("create_date");
    created.readOnly = true;
    created.width = 160;
    cxGrid1->addColumn(created);
    ui::GridColumn stop;
    stop.caption = QStringLiteral("停用");
    stop.fieldName = QStringLiteral("is_stop");
    stop.editor = ui::EditorKind::CheckBox;
    stop.width = 60;
    cxGrid1->addColumn(stop);
    store.addGrid(QStringLiteral("cxGrid1DBBandedTableView1"), cxGrid1);

    hideButton(btnexport);
    hideButton(btnAutoWidth);

    FDQuery1.BeforePost = [this](db::Dataset &) { FDQuery1BeforePost(); };
    FDQuery1.AfterPost = [this](db::Dataset &) { FDQuery1AfterPost(); };
    connect(cxGrid1, &ui::Grid::cellButtonClicked, this, [this](int dsRow, int column) {
        if (cxGrid1->column(column).key() == QLatin1String("Column1"))
            cxGrid1DBBandedTableView1Column1PropertiesButtonClick(dsRow);
    });
}

void TfrmListRole::FormCreate()
{
    TfrmBaseList::FormCreate();
    nameField = QStringLiteral("role_name");
}

void TfrmListRole::opendata()
{
    // The module list is reloaded together with the roles, so seeding uses the current modules.
    FDmodule.close();
    FDmodule.open(QStringLiteral("select * from tb_module order by id"));
    FDQuery1.close();
    // As a picker, the window hides stopped roles.
    FDQuery1.open(selectmode() ? QStringLiteral("select * from tb_role where is_stop=0") : mainSql);
}

void TfrmListRole::FDQuery1NewRecord()
{
    TfrmBaseList::FDQuery1NewRecord();
    FDQuery1.setValue(QStringLiteral("is_stop"), false);
}

void TfrmListRole::FDQuery1BeforePost()
{
    // For role 1, cancel throws away the edits before the abort; a missing name keeps the edits so
    // they can be corrected.
    if (FDQuery1.field(QStringLiteral("id")).asInteger() == 1) {
        showWarning(this, QStringLiteral("保存"), QStringLiteral("管理员不能被修改!"));
        FDQuery1.cancel();
        throw db::Abort();
    }
    if (FDQuery1.field(QStringLiteral("role_name")).asString().isEmpty()) {
        showWarning(this, QStringLiteral("保存"), QStringLiteral("请输入角色名称!"));
        throw db::Abort();
    }
}

void TfrmListRole::FDQuery1AfterPost() { initRoleRights(); }

void TfrmListRole::initRoleRights()
{
    // The rights rows are keyed by the id of the current role row.
    const int roleId = FDQuery1.field(QStringLiteral("id")).asInteger();
    FDRoleRight.close();
    FDRoleRight.open(QStringLiteral("select * from tb_role_rights where role_id=?"), {roleId});
    // Any existing rows mean the role is already seeded, so seeding happens once per role.
    if (!FDRoleRight.isEmpty())
        return;
    if (!FDmodule.active())
        FDmodule.open(QStringLiteral("select * from tb_module order by id"));
    const db::Field &name = FDmodule.field(QStringLiteral("module_name"));
    // For example, 12 modules give 12 appended rows, each posted on its own and storing the module
    // name, not the module id.
    for (int r = 0; r < FDmodule.recordCount(); ++r) {
        FDRoleRight.append();
        try {
            FDRoleRight.setValue(QStringLiteral("role_id"), roleId);
            FDRoleRight.setValue(QStringLiteral("module"), FDmodule.valueAt(r, name.index()));
            for (const char *right : {"can_read", "can_edit", "can_del", "can_print", "can_export"})
                FDRoleRight.setValue(QLatin1String(right), false);
            FDRoleRight.setValue(QStringLiteral("create_date"), QDateTime::currentDateTime());
            FDRoleRight.setValue(QStringLiteral("is_stop"), false);
            FDRoleRight.post();
        } catch (...) {
            // The half-filled row is dropped before rethrowing; rows posted earlier in the loop
            // stay.
            FDRoleRight.cancel();
            throw;
        }
    }
}

void TfrmListRole::cxGrid1DBBandedTableView1Column1PropertiesButtonClick(int dsRow)
{
    if (!checkRight(QStringLiteral("can_edit")))
        return;
    // The row comes from the grid, so it is range-checked before valueAt reads it.
    if (dsRow < 0 || dsRow >= FDQuery1.recordCount())
        return;
    const db::Field &id = FDQuery1.field(QStringLiteral("id"));
    // The id is read from the clicked row without moving to it.
    if (FDQuery1.valueAt(dsRow, id.index()).toInt() == 1) {
        showWarning(this, QStringLiteral("分配权限"), QStringLiteral("管理员已分配所有权限!"));
        return;
    }
    // A role still being edited would be left by moveTo and may have no id yet, so it must be
    // saved first.
    if (FDQuery1.editing()) {
        showWarning(this, QStringLiteral("分配权限"), QStringLiteral("请先保存角色!"));
        return;
    }
    runStep(this, [&] {
        // Moving first makes the seeding, the id and the caption all refer to the clicked role.
        FDQuery1.moveTo(dsRow);
        initRoleRights();
        const int roleId = FDQuery1.field(QStringLiteral("id")).asInteger();
        // The editor runs modally and is deleted when the step ends.
        std::unique_ptr<TfrmEditRoleRight> matrix(TfrmBaseEdit::create<TfrmEditRoleRight>(this));
        matrix->lblRoleName->setText(FDQuery1.field(QStringLiteral("role_name")).asString());
        matrix->openRole(roleId);
        matrix->exec();
    });
}
