/*
 * Gives the base-window tests a list window and an edit window over tb_store, and a fixture that
 * signs a user in and seeds rows through the second connection. TfrmTestList shows number, name
 * and a stop check box, and refuses to post a row whose name is blank. TfrmTestEdit offers two
 * line edits and lets a test choose what its check returns. BaseWindowsFixture moves the current
 * folder into a scratch folder for its whole life and moves it back when it ends. It reads the
 * user log back in write order.
 */
#pragma once
// Windows over tb_store standing in for the catalogues, and a fixture with a signed-in user whose
// rights a test chooses, the current folder in a scratch folder (layouts) and the log read back.

#include "CoreFixture.h"

#include "core/uBaseEdit.h"
#include "core/uBaseList.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Prompter.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

class TfrmTestList : public TfrmBaseList {
public:
    // The default query shows only stores not marked deleted, in id order; a test can pass another
    // query to see deleted rows or a different order.
    explicit TfrmTestList(QWidget *owner = nullptr,
                          const QString &sql = QStringLiteral("select * from tb_store where del=0 order by id"))
        : TfrmBaseList(owner)
    {
        setObjectName(QStringLiteral("frmTestList"));
        setWindowTitle(QStringLiteral("仓库"));
        nameField = QStringLiteral("store_name");
        FDQuery1.setSql(sql);
        cxGrid1->addColumn(QStringLiteral("编号"), QStringLiteral("store_no"), 90);
        cxGrid1->addColumn(QStringLiteral("名称"), QStringLiteral("store_name"), 150);
        ui::GridColumn stop;
        stop.caption = QStringLiteral("停用");
        stop.fieldName = QStringLiteral("is_stop");
        stop.editor = ui::EditorKind::CheckBox;
        cxGrid1->addColumn(stop);
        store.addGrid(QStringLiteral("cxGrid1DBBandedTableView1"), cxGrid1);
        // A name that is empty or only spaces brings up the warning box and then throws db::Abort,
        // so a test sees both the box and the refused post.
        FDQuery1.BeforePost = [this](db::Dataset &ds) {
            if (ds.value(QStringLiteral("store_name")).toString().trimmed().isEmpty()) {
                ui::Prompter::instance().warning(this, QStringLiteral("保存"), QStringLiteral("请输入仓库名称!"));
                throw db::Abort();
            }
        };
    }
    // Closes before opening so that each call runs mainSql afresh, even when the query is already
    // open.
    void opendata() override
    {
        FDQuery1.close();
        FDQuery1.open(mainSql);
    }
    using TfrmBaseList::flipTick;
};

class TfrmTestEdit : public TfrmBaseEdit {
public:
    explicit TfrmTestEdit(QWidget *owner = nullptr) : TfrmBaseEdit(owner)
    {
        setWindowTitle(QStringLiteral("仓库"));
        edtNo = new QLineEdit(Panel2);
        edtNo->setObjectName(QStringLiteral("edtNo"));
        edtName = new QLineEdit(Panel2);
        edtName->setObjectName(QStringLiteral("edtName"));
        edtName->move(0, 40);
    }
    void opendata() override { FDQuery1.open(QStringLiteral("select * from tb_store order by id")); }
    // Returns whatever the test set in verifyResult, so a test can make the edit window's check
    // fail without entering bad data.
    bool verifydata() override { return verifyResult; }

    QLineEdit *edtNo;
    QLineEdit *edtName;
    bool verifyResult = true;
};

// Ends a modal dialog left open by a failed check, so that a failing test does not hang.
struct EndModal {
    // The dialog must still exist when this guard is destroyed.
    QDialog *d;
    // Runs when the guard leaves scope, including when a failed QVERIFY returns early, and closes
    // the dialog with result 99 only if it is still showing.
    ~EndModal()
    {
        if (d->isVisible())
            d->QDialog::done(99);
    }
};

struct BaseWindowsFixture : CoreFixture {
    QTemporaryDir dir;
    // Initialised before the constructor body runs, so it holds the folder from before the scratch
    // folder became current.
    QString oldCurrent = QDir::currentPath();

    BaseWindowsFixture() { QDir::setCurrent(dir.path()); }
    ~BaseWindowsFixture() { QDir::setCurrent(oldCurrent); }

    // Signs in a user of a role: role 1 may do everything, another role has the rights given on "仓库".
    void signIn(int roleId)
    {
        dm->user = new TUser;
        dm->user->role_id = roleId;
        // Only role 1 is made super; any other role depends on the rows in tb_role_rights.
        dm->user->isSuper = roleId == 1;
        dm->user->name = QStringLiteral("测试员");
        // Closed and reopened so that the rights loaded for an earlier sign-in are replaced by
        // this role's rights.
        dm->FDRoleRight.close();
        dm->FDRoleRight.open(QStringLiteral("select * from tb_role_rights where role_id=?"), {roleId});
    }
    void signInWith(bool edit, bool del, bool print = false, bool exportRight = false)
    {
        // Each call adds a fresh role named 库管 with one rights row on the 仓库 module; read is
        // always granted and the other four rights are the ones passed in.
        const int role = addRole(QStringLiteral("库管"));
        c->exec(QStringLiteral("insert into tb_role_rights (role_id, module, can_read, can_edit, can_del, can_print, "
                               "can_export) values (?, '仓库', 1, ?, ?, ?, ?)"),
                {role, edit, del, print, exportRight});
        signIn(role);
    }
    int addStore(const QString &no, const QString &name, bool stopped = false, bool deleted = false)
    {
        c->exec(QStringLiteral("insert into tb_store (store_no, store_name, is_stop, del) values (?, ?, ?, ?)"),
                {no, name, stopped, deleted});
        return int(c->lastInsertId());
    }
    QVariant storeValue(int id, const QString &column)
    {
        // The column name is spliced into the SQL text, so it goes through db::quoteName; a
        // missing id gives an invalid QVariant, not an error.
        db::Result r = c->query(QStringLiteral("select %1 from tb_store where id=?").arg(db::quoteName(column)), {id});
        return r.rowCount() ? r.value(0, 0) : QVariant();
    }
    // Log words under a module, in order.
    QStringList log(const QString &module = QStringLiteral("仓库"))
    {
        // Ordered by id, so the words come back in the order they were written.
        db::Result r = c->query(QStringLiteral("select action from tb_user_log where module=? order by id"), {module});
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }
};
