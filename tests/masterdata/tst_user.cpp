// Users: role and employee by typed code and by picker, the checks before posting, the password kept
// only in its protected form and never printed or exported, clear-text passwords replaced at sign-in.

#include "AdminFixture.h"
#include "support/Checked.h"

#include "core/PasswordHash.h"
#include "core/uFrmPrint.h"
#include "core/uLogin.h"
#include "masterdata/uListEmployee.h"
#include "masterdata/uListRole.h"
#include "masterdata/uListUser.h"
#include "../core/LoginDriver.h"

#include <QFile>
#include <QStyle>
#include <memory>

namespace {

// Creates the user list in docked mode and shows it, which loads its rows.
std::unique_ptr<TfrmListUser> shownUsers()
{
    std::unique_ptr<TfrmListUser> w(TfrmBaseList::create<TfrmListUser>(nullptr));
    w->show();
    return w;
}

// Looks up the grid column of a dataset field, for typing into or reading cells.
int col(TfrmListUser &w, const char *field) { return w.cxGrid1->columnOf(QString::fromLatin1(field)); }

// Reads one tb_user column straight from the database, so the checks see what was stored rather
// than what the window shows. The column name is placed into the SQL text, and the user id is
// bound.
QVariant stored(AdminFixture &f, int userId, const char *column)
{
    return f.scalar(QStringLiteral("select %1 from tb_user where id=?").arg(QLatin1String(column)), {userId});
}

// Signs in through the sign-in window; true when it closed with OK.
bool signInAs(const QString &name, const QString &password)
{
    TfrmLogin login;
    Attempt a;
    typeAndOk(&login, name, password, false, &a);
    // An attempt counts as signed in only when the window closed and its result is Accepted.
    return !a.stayedOpen && login.result() == QDialog::Accepted;
}

}  // namespace

class tst_User : public QObject {
    Q_OBJECT
private slots:
    // Each row supplies just one of role and employee, and expects the save warning for the other
    // one.
    void missingRoleOrEmployeeRefused_data()
    {
        QTest::addColumn<bool>("role");
        QTest::addColumn<bool>("employee");
        QTest::addColumn<QString>("message");
        QTest::newRow("role, no employee") << true << false << QStringLiteral("请输入职员名称!");
        QTest::newRow("employee, no role") << false << true << QStringLiteral("请输入用户角色!");
    }
    // Role 001 and employee code test are codes the fixture provides;
    // typedPasswordIsStoredProtectedAndSignsIn saves a user with both of them.
    void missingRoleOrEmployeeRefused()
    {
        QFETCH(bool, role);
        QFETCH(bool, employee);
        QFETCH(QString, message);
        AdminFixture f;
        f.signIn(1);
        auto w = shownUsers();
        w->btnNew->click();
        const int row = w->FDQuery1.row();
        if (role)
            CHECKED(typeIntoCell(w->cxGrid1, row, col(*w, "role_no"), QStringLiteral("001")));
        if (employee)
            CHECKED(typeIntoCell(w->cxGrid1, row, col(*w, "emp_no"), QStringLiteral("test")));
        w->btnSave->click();
        // The refusal is a warning titled with the save caption. The row stays in Insert and no
        // user is written.
        QCOMPARE(f.p.last().kind, QStringLiteral("warning"));
        QCOMPARE(f.p.last().title, QStringLiteral("保存"));
        QCOMPARE(f.p.last().text, message);
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Insert);
        QCOMPARE(f.count(QStringLiteral("tb_user")), 0);
    }

    // Typed role and employee codes are matched regardless of stop and delete flags: R9 is stopped
    // and deleted, E9 is stopped, and both still link. XX matches nothing and gets the error
    // message. An empty name marks the rows that must be refused.
    void typedCodeLinksOrIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");  // empty: no such code
        QTest::addColumn<QString>("message");
        QTest::newRow("role") << QStringLiteral("role_no") << QStringLiteral("R2") << QStringLiteral("仓管")
                              << QString();
        QTest::newRow("stopped, deleted role")
            << QStringLiteral("role_no") << QStringLiteral("R9") << QStringLiteral("旧角色") << QString();
        QTest::newRow("wrong role") << QStringLiteral("role_no") << QStringLiteral("XX") << QString()
                                    << QStringLiteral("请输入正确角色编号!");
        QTest::newRow("employee") << QStringLiteral("emp_no") << QStringLiteral("test") << QStringLiteral("测试用户")
                                  << QString();
        QTest::newRow("stopped employee")
            << QStringLiteral("emp_no") << QStringLiteral("E9") << QStringLiteral("离职") << QString();
        QTest::newRow("wrong employee") << QStringLiteral("emp_no") << QStringLiteral("XX") << QString()
                                        << QStringLiteral("请输入正确职员编号!");
    }
    void typedCodeLinksOrIsRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        AdminFixture f;
        f.signIn(1);
        f.c->exec(
            QStringLiteral("insert into tb_role (role_no, role_name, is_stop, del) values ('R2', '仓管', 0, 0), "
                           "('R9', '旧角色', 1, 1)"));
        f.c->exec(
            QStringLiteral("insert into tb_employee (emp_no, emp_name, is_stop, del) values ('E9', '离职', 1, 0)"));
        // The fixture starts with no users, so this user is row 0 of the grid.
        const int user = f.addUser(QStringLiteral("张三"), QStringLiteral("pw"));
        auto w = shownUsers();
        const bool role = field == QLatin1String("role_no");
        const QString idField = role ? QStringLiteral("role_id") : QStringLiteral("emp_id");
        const QString nameField = role ? QStringLiteral("role_name") : QStringLiteral("emp_name");
        // Kept so that a refused code can be shown to leave the link as it was.
        const QVariant before = w->FDQuery1.value(idField);
        CHECKED(typeIntoCell(w->cxGrid1, 0, w->cxGrid1->columnOf(field), code));
        // On refusal, the test expects an info message titled with the error caption. The id is
        // unchanged, but the cell keeps the typed code.
        if (name.isEmpty()) {
            QCOMPARE(f.p.last().kind, QStringLiteral("info"));
            QCOMPARE(f.p.last().title, QStringLiteral("错误"));
            QCOMPARE(f.p.last().text, message);
            QCOMPARE(w->FDQuery1.value(idField), before);
            QCOMPARE(w->FDQuery1.value(field).toString(), code);  // the typed text stays
            return;
        }
        const QString table = role ? QStringLiteral("tb_role") : QStringLiteral("tb_employee");
        // The typed field's name is also the code column in its own table (role_no in tb_role,
        // emp_no in tb_employee), so it can be used to look up the expected id.
        const QVariant id = f.scalar(QStringLiteral("select id from %1 where %2=?").arg(table, field), {code});
        QCOMPARE(w->FDQuery1.value(idField).toInt(), id.toInt());
        QCOMPARE(w->FDQuery1.value(nameField).toString(), name);
        w->btnSave->click();
        QCOMPARE(stored(f, user, role ? "role_id" : "emp_id").toInt(), id.toInt());
    }

    // Opens the role picker from the role-code cell and selects the role made here by its id. The
    // role's name must then appear in the user row, and its id must be saved.
    void rolePickerLinksTheChosenRole()
    {
        AdminFixture f;
        f.signIn(1);
        const int role = f.addRole(QStringLiteral("仓管"));
        const int user = f.addUser(QStringLiteral("张三"), QStringLiteral("pw"));
        auto w = shownUsers();
        testsupport::onNextModal([&](QWidget *d) {
            auto *picker = qobject_cast<TfrmListRole *>(d);
            QVERIFY(picker);
            // Closes the picker's modal loop once the handler has finished.
            EndModal end{picker};
            QVERIFY(picker->FDQuery1.locate(QStringLiteral("id"), role));
            picker->btnSelect->click();
        });
        CHECKED(emit w->cxGrid1->cellButtonClicked(0, col(*w, "role_no")));
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Edit);
        QCOMPARE(w->FDQuery1.value(QStringLiteral("role_name")).toString(), QStringLiteral("仓管"));
        w->btnSave->click();
        QCOMPARE(stored(f, user, "role_id").toInt(), role);
        QCOMPARE(f.p.last().text, QStringLiteral("用户【张三】保存成功!"));
    }

    // Opens the employee picker from the employee-code cell and selects the fixture employee with
    // code test. Its name must appear in the row and its id must be saved.
    void employeePickerLinksTheChosenEmployee()
    {
        AdminFixture f;
        f.signIn(1);
        const int user = f.addUser(QStringLiteral("张三"), QStringLiteral("pw"));
        const int emp = f.scalar(QStringLiteral("select id from tb_employee where emp_no='test'")).toInt();
        auto w = shownUsers();
        testsupport::onNextModal([&](QWidget *d) {
            auto *picker = qobject_cast<TfrmListEmployee *>(d);
            QVERIFY(picker);
            EndModal end{picker};
            QVERIFY(picker->FDQuery1.locate(QStringLiteral("id"), emp));
            picker->btnSelect->click();
        });
        CHECKED(emit w->cxGrid1->cellButtonClicked(0, col(*w, "emp_no")));
        QCOMPARE(w->FDQuery1.value(QStringLiteral("emp_name")).toString(), QStringLiteral("测试用户"));
        w->btnSave->click();
        QCOMPARE(stored(f, user, "emp_id").toInt(), emp);
    }

    // Editing only the role must leave the stored password byte for byte as it was. The grid shows
    // six asterisks in the password cell instead of its contents.
    void changingOnlyTheRoleKeepsThePassword()
    {
        AdminFixture f;
        f.signIn(1);
        f.c->exec(QStringLiteral("insert into tb_role (role_no, role_name, is_stop, del) values ('R2', '仓管', 0, 0)"));
        const QString hash = PasswordHash::make(QStringLiteral("secret"));
        const int user = f.addUser(QStringLiteral("张三"), hash);
        auto w = shownUsers();
        CHECKED(typeIntoCell(w->cxGrid1, 0, col(*w, "role_no"), QStringLiteral("R2")));
        w->btnSave->click();
        QCOMPARE(stored(f, user, "password").toString(), hash);
        QCOMPARE(w->cxGrid1->model()->cellText(0, col(*w, "password")), QStringLiteral("******"));
    }

    // Points the sign-in window at a settings file and key inside the fixture folder, and clears
    // them at the end. The typed password must be stored in protected form without the clear text.
    // The new user then signs in under the name of the employee linked by code test, and a
    // different password is refused.
    void typedPasswordIsStoredProtectedAndSignsIn()
    {
        AdminFixture f;
        TfrmLogin::setFiles(f.dir.filePath(QStringLiteral("login.ini")), f.dir.filePath(QStringLiteral("key")));
        f.signIn(1);
        auto w = shownUsers();
        w->btnNew->click();
        const int row = w->FDQuery1.row();
        CHECKED(typeIntoCell(w->cxGrid1, row, col(*w, "role_no"), QStringLiteral("001")));
        CHECKED(typeIntoCell(w->cxGrid1, row, col(*w, "emp_no"), QStringLiteral("test")));
        CHECKED(typeIntoCell(w->cxGrid1, row, col(*w, "password"), QStringLiteral("新密码")));
        w->btnSave->click();
        QCOMPARE(f.count(QStringLiteral("tb_user")), 1);
        const QString kept = f.scalar(QStringLiteral("select password from tb_user")).toString();
        QVERIFY(PasswordHash::isProtected(kept));
        QVERIFY(!kept.contains(QStringLiteral("新密码")));
        QCOMPARE(w->cxGrid1->model()->cellText(row, col(*w, "password")), QStringLiteral("******"));
        QVERIFY(signInAs(QStringLiteral("测试用户"), QStringLiteral("新密码")));
        QVERIFY(!signInAs(QStringLiteral("测试用户"), QStringLiteral("别的")));
        TfrmLogin::setFiles(QString(), QString());
    }

    // Editing a stored password can start in two ways: a key typed on the selected cell, or a
    // click followed by a double click. Both must open an empty editor.
    void passwordTypedOverAStoredOneReplacesIt_data()
    {
        QTest::addColumn<bool>("byKey");  // editing started by a key on the cell, else by a double click
        QTest::newRow("key on the cell") << true;
        QTest::newRow("double click") << false;
    }
    // The first letter n opens the editor, so it must be the whole text. This shows that the
    // stored form is never loaded into the editor. The editor masks input with '*'. Typing "ew1"
    // makes "new1", and Tab commits the cell before the save.
    void passwordTypedOverAStoredOneReplacesIt()
    {
        QFETCH(bool, byKey);
        AdminFixture f;
        TfrmLogin::setFiles(f.dir.filePath(QStringLiteral("login.ini")), f.dir.filePath(QStringLiteral("key")));
        f.signIn(1);
        const int user = f.addUser(QStringLiteral("张三"), PasswordHash::make(QStringLiteral("old")));
        auto w = shownUsers();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTableView *v = w->cxGrid1->view();
        const QModelIndex cell = v->model()->index(0, col(*w, "password"));
        v->setCurrentIndex(cell);
        if (byKey) {
            QTest::keyClicks(v, QStringLiteral("n"));
        } else {
            const QPoint at = v->visualRect(cell).center();
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("n"));
        }
        auto *ed = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(ed);
        QCOMPARE(ed->text(), QStringLiteral("n"));  // nothing of the stored form to type onto
        QCOMPARE(ed->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, ed), int('*'));
        QTest::keyClicks(ed, QStringLiteral("ew1"));
        QTest::keyClick(ed, Qt::Key_Tab);
        w->btnSave->click();
        QVERIFY(PasswordHash::verify(QStringLiteral("new1"), stored(f, user, "password").toString()));
        QVERIFY(signInAs(QStringLiteral("张三"), QStringLiteral("new1")));
        TfrmLogin::setFiles(QString(), QString());
    }

    // Opening the password cell and leaving it with nothing typed must keep the stored hash. A
    // save is clicked only if leaving the cell put the dataset into editing.
    void passwordCellOpenedAndLeftKeepsThePassword()
    {
        AdminFixture f;
        f.signIn(1);
        const QString hash = PasswordHash::make(QStringLiteral("old"));
        const int user = f.addUser(QStringLiteral("张三"), hash);
        auto w = shownUsers();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTableView *v = w->cxGrid1->view();
        const QModelIndex cell = v->model()->index(0, col(*w, "password"));
        v->setCurrentIndex(cell);
        const QPoint at = v->visualRect(cell).center();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
        auto *ed = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(ed);
        QCOMPARE(ed->text(), QString());
        QTest::keyClick(ed, Qt::Key_Tab);
        if (w->FDQuery1.editing())
            w->btnSave->click();
        QCOMPARE(stored(f, user, "password").toString(), hash);
    }

    // " pass " is stored as the protected form of "pass". Signing in with the untrimmed text still
    // works because the sign-in window trims it as well.
    void passwordWithBlanksAroundSignsInAsTheSignInTrimsIt()
    {
        AdminFixture f;
        TfrmLogin::setFiles(f.dir.filePath(QStringLiteral("login.ini")), f.dir.filePath(QStringLiteral("key")));
        f.signIn(1);
        const int user = f.addUser(QStringLiteral("张三"), PasswordHash::make(QStringLiteral("old")));
        auto w = shownUsers();
        CHECKED(typeIntoCell(w->cxGrid1, 0, col(*w, "password"), QStringLiteral(" pass ")));
        w->btnSave->click();
        QVERIFY(PasswordHash::verify(QStringLiteral("pass"), stored(f, user, "password").toString()));
        QVERIFY(signInAs(QStringLiteral("张三"), QStringLiteral(" pass ")));
        TfrmLogin::setFiles(QString(), QString());
    }

    // A password stored in clear text is accepted at sign-in without the fixture signing in first.
    // A wrong password is refused and leaves the stored text as it was. A correct one, here with a
    // leading blank that is trimmed, replaces the stored text with its protected form, and that
    // form then accepts "secret".
    void clearTextPasswordIsProtectedAtSignIn()
    {
        AdminFixture f;
        TfrmLogin::setFiles(f.dir.filePath(QStringLiteral("login.ini")), f.dir.filePath(QStringLiteral("key")));
        const int user = f.addUser(QStringLiteral("张三"), QStringLiteral("secret"));
        QVERIFY(!signInAs(QStringLiteral("张三"), QStringLiteral("wrong")));
        QCOMPARE(stored(f, user, "password").toString(), QStringLiteral("secret"));
        QVERIFY(signInAs(QStringLiteral("张三"), QStringLiteral(" secret")));
        const QString kept = stored(f, user, "password").toString();
        QVERIFY(PasswordHash::isProtected(kept));
        QVERIFY(PasswordHash::verify(QStringLiteral("secret"), kept));
        QVERIFY(signInAs(QStringLiteral("张三"), QStringLiteral("secret")));
        TfrmLogin::setFiles(QString(), QString());
    }

    // The password column is left out of printable columns. The CSV export must contain the user's
    // name but none of the password's caption, stored form or mask.
    void passwordNeverExportedOrPrinted()
    {
        AdminFixture f;
        f.signIn(1);
        const QString hash = PasswordHash::make(QStringLiteral("secret"));
        f.addUser(QStringLiteral("张三"), hash);
        auto w = shownUsers();
        QVERIFY(!w->cxGrid1->printableColumns().contains(col(*w, "password")));
        const QString path = f.dir.filePath(QStringLiteral("users.csv"));
        // The queued file choice answers the export's save dialog with this path and CSV type.
        f.p.files << ui::FileChoice{path, QStringLiteral("CSV")};
        // Replaced so that the export does not try to open the finished file.
        TfrmBaseList::shellOpen = [](const QString &) {};
        w->btnexport->click();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(QStringLiteral("张三")));
        QVERIFY(!text.contains(QStringLiteral("密码")));
        QVERIFY(!text.contains(QStringLiteral("pbkdf2")));
        QVERIFY(!text.contains(QStringLiteral("******")));

        // nor can a template of the print window reach the stored form
        TfrmPrint::setReportFolder(f.dir.path());
        QStringList names;
        // Starts as a non-null marker, so a null value at the end shows that the handler really
        // read the print dataset of a TfrmPrint window.
        QVariant printed = QStringLiteral("unread");
        testsupport::onNextModal([&](QWidget *m) {
            auto *print = qobject_cast<TfrmPrint *>(m);
            if (print) {
                names = print->frxdbset.fieldNames();
                printed = print->frxdbset.value(0, QStringLiteral("password"));
            }
            // Closes any modal window so that the print click returns, whether or not it was the
            // print window.
            m->close();
        });
        w->btnPrint->click();
        TfrmPrint::setReportFolder(QString());
        QVERIFY(names.contains(QStringLiteral("emp_name")));
        // The print dataset offers no password field under any letter case, and reading it gives
        // null.
        QVERIFY(!names.contains(QStringLiteral("password"), Qt::CaseInsensitive));
        QVERIFY(printed.isNull());
    }
};

// Runs every private slot of tst_User with the given arguments and returns what QTest::qExec
// returns.
int runUserTests(int argc, char **argv)
{
    tst_User t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_user.moc"
