// Roles and the rights matrix: rights rows made once per role, the administrator role kept, the
// column boxes, the change log and its save.

#include "AdminFixture.h"
#include "support/Checked.h"

#include "masterdata/uEditRoleRight.h"
#include "masterdata/uListRole.h"
#include "core/PasswordHash.h"
#include "core/uLogin.h"
#include "../core/LoginDriver.h"

#include <QCheckBox>
#include <QPushButton>
#include <memory>

namespace {

// Creates the role list with no parent and sets picker or plain mode before show(), so the window
// is shown already in that mode.
std::unique_ptr<TfrmListRole> shownRoles(bool picker = false)
{
    std::unique_ptr<TfrmListRole> w(TfrmBaseList::create<TfrmListRole>(nullptr));
    w->setSelectmode(picker);
    w->show();
    return w;
}

// Adds a role through the window and saves it.
void newRole(TfrmListRole &w, const QString &name)
{
    // The role number and the name are both set to the given text. The save goes through btnSave,
    // as a user's would, so the rights rows are made by the save itself.
    w.btnNew->click();
    w.FDQuery1.setValue(QStringLiteral("role_no"), name);
    w.FDQuery1.setValue(QStringLiteral("role_name"), name);
    w.btnSave->click();
}

// Emits the grid's cellButtonClicked for the Column1 cell of the row. This reaches the rights
// handler without a mouse position or a visible grid.
void pressRights(TfrmListRole &w, int row)
{
    emit w.cxGrid1->cellButtonClicked(row, w.cxGrid1->columnOf(QStringLiteral("Column1")));
}

// Searches every record in order for the id and returns -1 when it is absent. The picker test uses
// -1 to show a role is not listed.
int rowOf(TfrmListRole &w, int id)
{
    for (int r = 0; r < w.FDQuery1.recordCount(); ++r)
        if (w.FDQuery1.valueAt(r, w.FDQuery1.field(QStringLiteral("id")).index()).toInt() == id)
            return r;
    return -1;
}

}  // namespace

class tst_Role : public QObject {
    Q_OBJECT
private slots:
    // A saved new role gets exactly one tb_role_rights row per tb_module row, with every right
    // off. The join count equals the module count, so each row's module name matches an existing
    // module.
    void newRoleGetsOneRowPerModuleAllOff()
    {
        AdminFixture f;
        f.signIn(1);
        auto w = shownRoles();
        newRole(*w, QStringLiteral("仓管"));
        const int role = w->FDQuery1.field(QStringLiteral("id")).asInteger();
        QVERIFY(role > 1);
        QCOMPARE(f.count(QStringLiteral("tb_role_rights"), QStringLiteral("role_id=?"), {role}),
                 f.count(QStringLiteral("tb_module")));
        QCOMPARE(f.count(QStringLiteral("tb_role_rights"),
                         QStringLiteral("role_id=? and (can_read or can_edit or can_del or can_print or can_export)"),
                         {role}),
                 0);
        QCOMPARE(f.count(QStringLiteral("tb_role_rights r join tb_module m on m.module_name=r.module"),
                         QStringLiteral("r.role_id=?"), {role}),
                 f.count(QStringLiteral("tb_module")));
        QCOMPARE(f.p.last().text, QStringLiteral("用户角色【仓管】保存成功!"));
    }

    // Editing a role renames and stops it but leaves its rights rows alone. The row count and the
    // can_read set on 仓库 stay, and a module added after the role was made gets no row.
    void editingRoleKeepsItsRightsAndLaterModulesGetNoRow()
    {
        AdminFixture f;
        f.signIn(1);
        auto w = shownRoles();
        newRole(*w, QStringLiteral("仓管"));
        const int role = w->FDQuery1.field(QStringLiteral("id")).asInteger();
        const int rows = f.count(QStringLiteral("tb_role_rights"), QStringLiteral("role_id=?"), {role});
        f.c->exec(QStringLiteral("update tb_role_rights set can_read=1 where role_id=? and module='仓库'"), {role});
        f.c->exec(QStringLiteral("insert into tb_module (module_name) values ('新模块')"));
        w->btnEdit->click();
        w->FDQuery1.setValue(QStringLiteral("role_name"), QStringLiteral("库管"));
        w->FDQuery1.setValue(QStringLiteral("is_stop"), true);
        w->btnSave->click();
        QCOMPARE(f.scalar(QStringLiteral("select role_name from tb_role where id=?"), {role}).toString(),
                 QStringLiteral("库管"));
        QCOMPARE(f.count(QStringLiteral("tb_role_rights"), QStringLiteral("role_id=?"), {role}), rows);
        QCOMPARE(f.count(QStringLiteral("tb_role_rights"), QStringLiteral("role_id=? and module='新模块'"), {role}), 0);
        QCOMPARE(f.count(QStringLiteral("tb_role_rights"), QStringLiteral("role_id=? and can_read=1"), {role}), 1);
    }

    // Save without a name is refused with the role-name warning, the dataset stays in Insert, and
    // tb_role keeps its single administrator row.
    void emptyNameRefused()
    {
        AdminFixture f;
        f.signIn(1);
        auto w = shownRoles();
        w->btnNew->click();
        w->btnSave->click();
        QCOMPARE(f.p.last().title, QStringLiteral("保存"));
        QCOMPARE(f.p.last().text, QStringLiteral("请输入角色名称!"));
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Insert);
        QCOMPARE(f.count(QStringLiteral("tb_role")), 1);
    }

    void administratorRoleCannotBeChanged_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("rename") << QStringLiteral("rename");
        QTest::newRow("stop") << QStringLiteral("stop");
        QTest::newRow("delete") << QStringLiteral("delete");
    }
    // The role with id 1 cannot be renamed, stopped or deleted. Each try warns, returns to Browse
    // and leaves the stored row unchanged.
    void administratorRoleCannotBeChanged()
    {
        QFETCH(QString, step);
        AdminFixture f;
        f.signIn(1);
        auto w = shownRoles();
        w->FDQuery1.moveTo(rowOf(*w, 1));
        if (step == QLatin1String("delete")) {
            // A yes is queued for the delete confirmation, so the refusal comes from the
            // administrator check and not from a "no".
            f.p.answers << true;
            w->btnDel->click();
        } else {
            w->btnEdit->click();
            if (step == QLatin1String("rename"))
                w->FDQuery1.setValue(QStringLiteral("role_name"), QStringLiteral("超级"));
            else
                w->FDQuery1.setValue(QStringLiteral("is_stop"), true);
            w->btnSave->click();
        }
        QVERIFY(f.p.texts(QStringLiteral("warning")).contains(QStringLiteral("管理员不能被修改!")));
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Browse);
        QCOMPARE(w->FDQuery1.field(QStringLiteral("role_name")).asString(), QStringLiteral("管理员"));
        QCOMPARE(f.count(QStringLiteral("tb_role"),
                         QStringLiteral("id=1 and role_name='管理员' and is_stop=0 and del=0")),
                 1);
    }

    // The rights button is refused on the administrator row and on an unsaved new role. Neither
    // press makes any tb_role_rights row.
    void rightsButtonRefusals()
    {
        AdminFixture f;
        f.signIn(1);
        auto w = shownRoles();
        pressRights(*w, rowOf(*w, 1));
        QCOMPARE(f.p.last().title, QStringLiteral("分配权限"));
        QCOMPARE(f.p.last().text, QStringLiteral("管理员已分配所有权限!"));
        w->btnNew->click();
        w->FDQuery1.setValue(QStringLiteral("role_name"), QStringLiteral("新角色"));
        pressRights(*w, w->FDQuery1.row());
        QCOMPARE(f.p.last().text, QStringLiteral("请先保存角色!"));
        QCOMPARE(f.count(QStringLiteral("tb_role_rights")), 0);
    }

    // signInOn gives the id of the role signed in, which has one rights row. Pressing that role's
    // rights button without the edit right is refused and adds no rows.
    void rightsButtonNeedsEditRight()
    {
        AdminFixture f;
        const int own = f.signInOn(QStringLiteral("用户角色"), false);
        auto w = shownRoles();
        pressRights(*w, rowOf(*w, own));
        QCOMPARE(f.p.last().title, QStringLiteral("权限验证失败"));
        QCOMPARE(f.p.last().text, QStringLiteral("您没有操作此项目的权限！"));
        QCOMPARE(f.count(QStringLiteral("tb_role_rights"), QStringLiteral("role_id=?"), {own}), 1);
    }

    void columnBoxesFollowTheRows_data()
    {
        QTest::addColumn<bool>("oneOff");
        QTest::newRow("every row on") << false;
        QTest::newRow("one row off") << true;
    }
    // A column box opens ticked only when every row has that right, so one row with can_export off
    // leaves box 5 clear. Opening the matrix marks no pending update and leaves save disabled.
    void columnBoxesFollowTheRows()
    {
        QFETCH(bool, oneOff);
        AdminFixture f;
        f.signIn(1);
        const int role = f.addRole(QStringLiteral("仓管"));
        f.addRight(role, QStringLiteral("仓库"), true);
        f.addRight(role, QStringLiteral("部门"), true);
        f.c->exec(QStringLiteral("update tb_role_rights set can_export=1, can_del=1"));
        if (oneOff)
            f.c->exec(QStringLiteral("update tb_role_rights set can_export=0 where module='部门'"));
        std::unique_ptr<TfrmEditRoleRight> m(TfrmBaseEdit::create<TfrmEditRoleRight>(nullptr));
        m->openRole(role);
        QCOMPARE(m->cxCheckBox5->isChecked(), !oneOff);
        QCOMPARE(m->cxCheckBox2->isChecked(), true);   // can_read on both
        QCOMPARE(m->cxCheckBox4->isChecked(), true);   // can_del on both
        QCOMPARE(m->cxCheckBox3->isChecked(), false);  // can_edit off
        QVERIFY(!m->FDQuery1.updatesPending());
        QVERIFY(!m->btnsave->isEnabled());
    }

    void columnBoxSetsEveryRowUntilSaved_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("保存 writes") << true;
        QTest::newRow("取消 drops") << false;
    }
    // With every row's can_read on, a click on the column box clears can_read in every row. The
    // database still shows all rows on until save: save writes 0 and keeps the matrix open, while
    // cancel drops the change.
    void columnBoxSetsEveryRowUntilSaved()
    {
        QFETCH(bool, save);
        AdminFixture f;
        f.signIn(1);
        auto w = shownRoles();
        newRole(*w, QStringLiteral("仓管"));
        const int role = w->FDQuery1.field(QStringLiteral("id")).asInteger();
        f.c->exec(QStringLiteral("update tb_role_rights set can_read=1 where role_id=?"), {role});
        const int modules = f.count(QStringLiteral("tb_module"));
        bool wasTicked = false, enabledAfter = false, enabledBefore = true;
        testsupport::onNextModal([&](QWidget *d) {
            auto *m = qobject_cast<TfrmEditRoleRight *>(d);
            QVERIFY(m);
            EndModal end{m};
            QCOMPARE(m->lblRoleName->text(), QStringLiteral("仓管"));
            wasTicked = m->cxCheckBox2->isChecked();
            enabledBefore = m->btnsave->isEnabled();
            m->cxCheckBox2->click();
            enabledAfter = m->btnsave->isEnabled() && m->btncancel->isEnabled();
            // The database still has one can_read row per module here, because the box has changed
            // only the dialog's dataset.
            QCOMPARE(f.count(QStringLiteral("tb_role_rights"), QStringLiteral("role_id=? and can_read=1"), {role}),
                     modules);
            if (save) {
                m->btnsave->click();
                QVERIFY(m->isVisible());  // the matrix stays open
                QVERIFY(!m->btnsave->isEnabled());
                m->reject();
            } else {
                m->btncancel->click();
            }
        });
        CHECKED(pressRights(*w, w->FDQuery1.row()));
        QVERIFY(wasTicked);
        QVERIFY(!enabledBefore);
        QVERIFY(enabledAfter);
        QCOMPARE(f.count(QStringLiteral("tb_role_rights"), QStringLiteral("role_id=? and can_read=1"), {role}),
                 save ? 0 : modules);
        if (save)
            QVERIFY(f.p.texts(QStringLiteral("notice")).contains(QStringLiteral("角色权限分配【仓管】保存成功!")));
    }

    // Checking one cell through the model changes only that row. Save stays disabled while the row
    // is still being edited, yet calling the save handler directly posts the row and writes
    // exactly one can_edit.
    void singleCellJoinsTheLogAndSaves()
    {
        AdminFixture f;
        f.signIn(1);
        const int role = f.addRole(QStringLiteral("仓管"));
        f.addRight(role, QStringLiteral("仓库"), false);
        f.addRight(role, QStringLiteral("部门"), false);
        std::unique_ptr<TfrmEditRoleRight> m(TfrmBaseEdit::create<TfrmEditRoleRight>(nullptr));
        m->lblRoleName->setText(QStringLiteral("仓管"));
        m->openRole(role);
        m->show();
        QTableView *v = m->cxGrid1->view();
        // Makes sure the model has fetched its rows before row 0 is addressed through setData.
        m->cxGrid1->model()->ensureFetched(1);
        const int col = m->cxGrid1->columnOf(QStringLiteral("can_edit"));
        QVERIFY(v->model()->setData(v->model()->index(0, col), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(!m->btnsave->isEnabled());  // the row is still being changed
        m->btnsaveClick();
        QCOMPARE(f.count(QStringLiteral("tb_role_rights"), QStringLiteral("role_id=? and can_edit=1"), {role}), 1);
    }

    // A role added with no rights rows gets one per module when its rights are opened. The matrix
    // shows them, and they are written to tb_role_rights.
    void rightsRowsMadeAgainWhenAllWereRemoved()
    {
        AdminFixture f;
        f.signIn(1);
        const int role = f.addRole(QStringLiteral("仓管"));
        auto w = shownRoles();
        int shownRows = -1;
        testsupport::onNextModal([&](QWidget *d) {
            auto *m = qobject_cast<TfrmEditRoleRight *>(d);
            EndModal end{m};
            shownRows = m->FDQuery1.recordCount();
            m->reject();
        });
        pressRights(*w, rowOf(*w, role));
        QCOMPARE(shownRows, f.count(QStringLiteral("tb_module")));
        QCOMPARE(f.count(QStringLiteral("tb_role_rights"), QStringLiteral("role_id=?"), {role}), shownRows);
    }

    // A stopped role is kept in the plain list but left out of the picker. A user of that role can
    // still sign in and gets that role's rights.
    void stoppedRoleLeftOutOfThePickerButItsUsersSignIn()
    {
        AdminFixture f;
        // The login dialog is pointed at files in the fixture directory. These are cleared again
        // before the fixture signs in anew for the list checks.
        TfrmLogin::setFiles(f.dir.filePath(QStringLiteral("login.ini")), f.dir.filePath(QStringLiteral("key")));
        f.signIn(1);
        const int stopped = f.addRole(QStringLiteral("停用角色"));
        f.c->exec(QStringLiteral("update tb_role set is_stop=1 where id=?"), {stopped});
        f.addRight(stopped, QStringLiteral("仓库"), true);
        f.addUser(QStringLiteral("张三"), PasswordHash::make(QStringLiteral("pw")), stopped);
        {
            TfrmLogin login;
            Attempt a;
            typeAndOk(&login, QStringLiteral("张三"), QStringLiteral("pw"), false, &a);
            QVERIFY(!a.stayedOpen);
            QCOMPARE(login.result(), int(QDialog::Accepted));
        }
        // After the login, the data module's user carries the stopped role, and rights are read
        // from that role's rows: 仓库 can be read, 部门 cannot.
        QCOMPARE(frmDM->user->role_id, stopped);
        QVERIFY(frmDM->checkUserRight(QStringLiteral("仓库"), QStringLiteral("can_read")));
        QVERIFY(!frmDM->checkUserRight(QStringLiteral("部门"), QStringLiteral("can_read")));
        TfrmLogin::setFiles(QString(), QString());
        f.signIn(1);
        auto docked = shownRoles();
        QVERIFY(rowOf(*docked, stopped) >= 0);
        std::unique_ptr<TfrmListRole> picker(TfrmBaseList::create<TfrmListRole>(nullptr));
        picker->setSelectmode(true);
        testsupport::onNextModal([&](QWidget *) {
            EndModal end{picker.get()};
            QCOMPARE(rowOf(*picker, stopped), -1);
            picker->btnclose->click();
        });
        CHECKED(picker->exec());
    }
};

int runRoleTests(int argc, char **argv)
{
    tst_Role t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_role.moc"
