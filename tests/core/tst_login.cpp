// Sign-in through the real sign-in window, remembered sign-in, demonstration sign-in, change of
// user and exit from the main window.
#include "CoreFixture.h"
#include "LoginDriver.h"
#include "core/PasswordHash.h"
#include "core/uLogin.h"
#include "core/uMain.h"
#include "support/ModalHelper.h"
#include "platform/os/WindowHandover.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::child;

namespace {

// Status line text that every refused sign-in must show; the failure rows, the demonstration row
// that does not match and the cancelled first sign-in all compare against it.
const QString kFailed = QStringLiteral("用户名与密码验证失败，请重新输入!");

// Each test builds its own fixture, so the users, the login ini file and the key file last only as
// long as that one test.
struct LoginFixture : CoreFixture {
    // Holds login.ini and the key file; the directory is removed with the fixture, so a remembered
    // sign-in never carries over into another test.
    QTemporaryDir dir;
    LoginFixture()
    {
        // TfrmLogin must be pointed at these files before any sign-in window is built, because the
        // window reads the remembered name and password when it is constructed.
        TfrmLogin::setFiles(dir.filePath(QStringLiteral("login.ini")), dir.filePath(QStringLiteral("key")));
    }
    // The destructor body runs before dir is destroyed, so the paths are cleared while the files
    // still exist and later tests start with empty paths.
    ~LoginFixture() { TfrmLogin::setFiles(QString(), QString()); }

    // doLogin with one attempt
    bool signIn(const QString &name, const QString &password, bool remember = false, Attempt *attempt = nullptr)
    {
        // Used when the caller does not want the outcome; it stays alive long enough because
        // doLogin runs the modal window to its end before signIn returns.
        Attempt local;
        Attempt *a = attempt ? attempt : &local;
        // Captured by value and run on the next modal window, which doLogin opens; typeAndOk fills
        // in the boxes, sets the remember tick and records the status text and whether the window
        // stayed open in a.
        testsupport::onNextModal([=](QWidget *w) { typeAndOk(w, name, password, remember, a); });
        return dm->doLogin();
    }
    // Opens the same login.ini that TfrmLogin was given, in INI format, so a test can read what a
    // sign-in saved.
    QSettings ini() const { return QSettings(dir.filePath(QStringLiteral("login.ini")), QSettings::IniFormat); }
};

}  // namespace

class tst_Login : public QObject {
    Q_OBJECT
private slots:
    // A fourth argument of true to addUser marks a stopped user and a fifth marks a deleted one,
    // as the failure rows below name them.
    void opensBlankWithItsCaptionsAndEveryUserNotDeleted()
    {
        LoginFixture f;
        f.addUser(QStringLiteral("张三"), QStringLiteral("x"));
        f.addUser(QStringLiteral("李四"), QStringLiteral("y"), 1, true);
        f.addUser(QStringLiteral("王五"), QStringLiteral("z"), 1, false, true);
        TfrmLogin w;
        QCOMPARE(w.windowTitle(), QStringLiteral("用户登陆"));
        QCOMPARE(w.size(), QSize(521, 298));
        QCOMPARE(w.statusText(), QStringLiteral("请输入用户名与密码登录系统"));
        QVERIFY(w.btnOk->isDefault());
        QCOMPARE(w.cxButton1->text(), QStringLiteral("体验一下"));
        QCOMPARE(w.cb->text(), QStringLiteral("记住用户名与密码"));
        QCOMPARE(w.font().family(), QStringLiteral("微软雅黑"));
        QCOMPARE(w.font().pixelSize(), 14);
        // stopped users are offered, deleted ones not; nothing is chosen
        QStringList names;
        for (int i = 0; i < w.cbUserList->count(); ++i)
            names << w.cbUserList->itemText(i);
        // Only the deleted user is left out; the stopped one is listed, and both follow the order
        // the users were added.
        QCOMPARE(names, QStringList({QStringLiteral("张三"), QStringLiteral("李四")}));
        // With no remembered sign-in in the fresh directory, no name is preselected and the
        // remember box stays unticked.
        QCOMPARE(w.cbUserList->currentText(), QString());
        QVERIFY(!w.cb->isChecked());
        // No prompt may be raised just by opening the window.
        QCOMPARE(f.p.shown.size(), 0);
    }

    void failedSignIn_data()
    {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("typedPassword");
        QTest::newRow("wrong password") << QStringLiteral("张三") << QStringLiteral("wrong");
        QTest::newRow("password letter case") << QStringLiteral("张三") << QStringLiteral("SECRET");
        QTest::newRow("unknown name") << QStringLiteral("赵六") << QStringLiteral("secret");
        // The name is matched as typed, so a trailing blank turns a known name into an unknown
        // one.
        QTest::newRow("name not trimmed") << QStringLiteral("张三 ") << QStringLiteral("secret");
        QTest::newRow("stopped user") << QStringLiteral("李四") << QStringLiteral("secret");
        QTest::newRow("deleted user") << QStringLiteral("王五") << QStringLiteral("secret");
        // Typed passwords lose their outer blanks (see the successful rows), so a stored clear
        // text ending in a blank can never be matched.
        QTest::newRow("clear text with a trailing blank") << QStringLiteral("钱七") << QStringLiteral("pw ");
        // Must fail even though the row added below has an empty password and no name added by
        // this test.
        QTest::newRow("empty name") << QString() << QString();
    }
    void failedSignIn()
    {
        QFETCH(QString, typedName);
        QFETCH(QString, typedPassword);
        LoginFixture f;
        f.addUser(QStringLiteral("张三"), PasswordHash::make(QStringLiteral("secret")));
        f.addUser(QStringLiteral("李四"), PasswordHash::make(QStringLiteral("secret")), 1, true);
        f.addUser(QStringLiteral("王五"), PasswordHash::make(QStringLiteral("secret")), 1, false, true);
        f.addUser(QStringLiteral("钱七"), QStringLiteral("pw "));
        f.c->exec(QStringLiteral("insert into tb_user (role_id, emp_id, password, del) values (1, 9999, '', 0)"));
        Attempt a;
        // Remember is ticked on purpose: a refused attempt must still write no login.ini at all,
        // which the last check asserts.
        QVERIFY(!f.signIn(typedName, typedPassword, true, &a));
        QCOMPARE(a.status, kFailed);
        // The window stays open for another try, and neither a user nor the role-rights dataset is
        // left behind.
        QVERIFY(a.stayedOpen);
        QVERIFY(!f.dm->user);
        QVERIFY(!f.dm->FDRoleRight.active());
        QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("login.ini"))));
    }

    void successfulSignIn_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("protected form") << PasswordHash::make(QStringLiteral("secret")) << QStringLiteral("secret");
        // Both the blank and the tab after the password are dropped before it is checked against
        // the protected form.
        QTest::newRow("protected form, typed trailing blank")
            << PasswordHash::make(QStringLiteral("secret")) << QStringLiteral("secret \t");
        QTest::newRow("clear text") << QStringLiteral("secret") << QStringLiteral("secret");
        QTest::newRow("clear text, typed leading blank") << QStringLiteral("secret") << QStringLiteral(" secret");
        // An empty stored password accepts an empty entry.
        QTest::newRow("empty password") << QString() << QString();
    }
    void successfulSignIn()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        LoginFixture f;
        // The role gets a read right only for 仓库, so the two checkUserRight calls below tell role
        // rights apart from the administrator's.
        const int role = f.addRole(QStringLiteral("仓管"));
        f.addRight(role, QStringLiteral("仓库"), true);
        f.addUser(QStringLiteral("张三"), stored, role);
        Attempt a;
        QVERIFY(f.signIn(QStringLiteral("张三"), typed, false, &a));
        QCOMPARE(a.status, QStringLiteral("用户验证成功!"));
        QVERIFY(f.dm->user);
        QCOMPARE(f.dm->user->name, QStringLiteral("张三"));
        QCOMPARE(f.dm->user->role_id, role);
        QCOMPARE(f.dm->user->role_name, QStringLiteral("仓管"));
        // emp_id must be the id of the employee row that carries the user's name.
        QCOMPARE(f.dm->user->emp_id,
                 f.c->scalar(QStringLiteral("select id from tb_employee where emp_name=?"), {QStringLiteral("张三")})
                     .toInt());
        QVERIFY(!f.dm->user->isSuper);
        QVERIFY(f.dm->checkUserRight(QStringLiteral("仓库"), QStringLiteral("can_read")));
        QVERIFY(!f.dm->checkUserRight(QStringLiteral("货品"), QStringLiteral("can_read")));
        // Even with the box unticked a successful sign-in writes the file, with remember stored as
        // the string 0.
        QCOMPARE(f.ini().value(QStringLiteral("login/remember")).toString(), QStringLiteral("0"));
        QCOMPARE(f.p.shown.size(), 0);
    }

    void keyboardSignIn_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Enter in the user box") << QStringLiteral("cbUserList") << int(Qt::Key_Return) << true;
        QTest::newRow("Enter in the password box") << QStringLiteral("edPassWord") << int(Qt::Key_Return) << true;
        QTest::newRow("Esc in the user box") << QStringLiteral("cbUserList") << int(Qt::Key_Escape) << false;
        QTest::newRow("Esc in the password box") << QStringLiteral("edPassWord") << int(Qt::Key_Escape) << false;
    }
    // Enter is OK (the default button), Esc is Cancel, from either box
    void keyboardSignIn()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, accepted);
        LoginFixture f;
        f.addUser(QStringLiteral("张三"), QStringLiteral("pw"));
        // Both boxes are filled first so that an accepted key press leads to a successful sign-in
        // rather than a refusal.
        testsupport::onNextModal([&](QWidget *w) {
            child<QComboBox>(w, "cbUserList")->setEditText(QStringLiteral("张三"));
            child<QLineEdit>(w, "edPassWord")->setText(QStringLiteral("pw"));
            QWidget *target = w->findChild<QWidget *>(focus);
            // For the editable combo the key goes to its line edit, where typed input and Enter
            // actually arrive.
            if (auto *combo = qobject_cast<QComboBox *>(target))
                target = combo->lineEdit();
            target->setFocus();
            QTest::keyClick(target, Qt::Key(key));
            // If the key left the window open, Cancel ends the modal so doLogin returns and the
            // comparison fails instead of blocking.
            if (w->isVisible())
                child<QPushButton>(w, "btnCancel")->click();
        });
        QCOMPARE(f.dm->doLogin(), accepted);
        QCOMPARE(f.dm->user != nullptr, accepted);
    }

    // Two users share a name; only the first row's password is accepted.
    void firstOfTwoUsersSharingAName()
    {
        LoginFixture f;
        f.addUser(QStringLiteral("同名"), QStringLiteral("first"), 1);
        f.addUser(QStringLiteral("同名"), QStringLiteral("second"), 1);
        QVERIFY(!f.signIn(QStringLiteral("同名"), QStringLiteral("second")));
        QVERIFY(f.signIn(QStringLiteral("同名"), QStringLiteral("first")));
        // Role 1 is the administrator role, which is why isSuper is set.
        QVERIFY(f.dm->user->isSuper);
    }

    void rememberedSignIn()
    {
        LoginFixture f;
        // A password with a blank and non-ASCII characters checks that it survives being saved and
        // read back unchanged.
        f.addUser(QStringLiteral("张三"), PasswordHash::make(QStringLiteral("口令 9")));
        QVERIFY(f.signIn(QStringLiteral("张三"), QStringLiteral("口令 9"), true));
        {
            QSettings ini = f.ini();
            QCOMPARE(ini.value(QStringLiteral("login/remember")).toString(), QStringLiteral("1"));
            QCOMPARE(ini.value(QStringLiteral("login/username")).toString(), QStringLiteral("张三"));
            const QString stored = ini.value(QStringLiteral("login/password")).toString();
            // The saved password carries the enc1: prefix; the raw file check below confirms the
            // plain password appears nowhere in it.
            QVERIFY2(stored.startsWith(QStringLiteral("enc1:")), qPrintable(stored));
        }
        QFile raw(f.dir.filePath(QStringLiteral("login.ini")));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(!QString::fromUtf8(raw.readAll()).contains(QStringLiteral("口令")));
        {
            // A new window reads the file when it is built and fills in the name, the decoded
            // password and the tick.
            TfrmLogin next;
            QCOMPARE(next.cbUserList->currentText(), QStringLiteral("张三"));
            QCOMPARE(next.edPassWord->text(), QStringLiteral("口令 9"));
            QVERIFY(next.cb->isChecked());
        }
        // unticked: only "remember" changes, the next start shows empty boxes
        QVERIFY(f.signIn(QStringLiteral("张三"), QStringLiteral("口令 9"), false));
        QCOMPARE(f.ini().value(QStringLiteral("login/remember")).toString(), QStringLiteral("0"));
        QCOMPARE(f.ini().value(QStringLiteral("login/username")).toString(), QStringLiteral("张三"));
        TfrmLogin empty;
        QCOMPARE(empty.cbUserList->currentText(), QString());
        QCOMPARE(empty.edPassWord->text(), QString());
        QVERIFY(!empty.cb->isChecked());
    }

    void rememberedClearTextIsUsedUnchanged()
    {
        LoginFixture f;
        f.addUser(QStringLiteral("张三"), QStringLiteral("plain"));
        {
            // The file is written by hand with the password in clear text and no enc1: prefix.
            QSettings ini = f.ini();
            ini.setValue(QStringLiteral("login/username"), QStringLiteral("张三"));
            ini.setValue(QStringLiteral("login/password"), QStringLiteral("plain"));
            ini.setValue(QStringLiteral("login/remember"), QStringLiteral("1"));
        }
        Attempt a;
        QString filledIn;
        testsupport::onNextModal([&](QWidget *w) {
            // The clear text must reach the password box unchanged.
            filledIn = child<QLineEdit>(w, "edPassWord")->text();
            child<QPushButton>(w, "btnOk")->click();
            a.stayedOpen = w->isVisible();
            if (a.stayedOpen)
                child<QPushButton>(w, "btnCancel")->click();
        });
        QVERIFY(f.dm->doLogin());
        QCOMPARE(filledIn, QStringLiteral("plain"));
        // After a successful OK the stored password is rewritten in the enc1: form.
        QVERIFY(f.ini().value(QStringLiteral("login/password")).toString().startsWith(QStringLiteral("enc1:")));
    }

    void demonstrationSignIn_data()
    {
        QTest::addColumn<QString>("demoPassword");
        QTest::addColumn<bool>("ok");
        QTest::newRow("matching") << QStringLiteral("demo-pw") << true;
        QTest::newRow("not matching") << QStringLiteral("other") << false;
    }
    void demonstrationSignIn()
    {
        QFETCH(QString, demoPassword);
        QFETCH(bool, ok);
        // The variable is read while the fixture is built; unsetting it right afterwards keeps it
        // out of later tests.
        qputenv("ZELVO_DEMO_PASSWORD", demoPassword.toUtf8());
        LoginFixture f;
        qunsetenv("ZELVO_DEMO_PASSWORD");
        f.addUser(QStringLiteral("测试用户"), PasswordHash::make(QStringLiteral("demo-pw")));
        Attempt a;
        QString shownName;
        testsupport::onNextModal([&](QWidget *w) {
            // cxButton1 fills in the user 测试用户 with the password taken from the environment and
            // presses OK, so success depends only on whether that password matches the stored one.
            child<QPushButton>(w, "cxButton1")->click();
            a.status = static_cast<TfrmLogin *>(w)->statusText();
            a.stayedOpen = w->isVisible();
            shownName = child<QComboBox>(w, "cbUserList")->currentText();
            if (a.stayedOpen)
                child<QPushButton>(w, "btnCancel")->click();
        });
        QCOMPARE(f.dm->doLogin(), ok);
        QCOMPARE(shownName, QStringLiteral("测试用户"));
        QCOMPARE(a.stayedOpen, !ok);
        QCOMPARE(a.status, ok ? QStringLiteral("用户验证成功!") : kFailed);
        QCOMPARE(f.dm->user != nullptr, ok);
    }

    void cancelledFirstSignInEndsTheClient()
    {
        LoginFixture f;
        f.addUser(QStringLiteral("张三"), QStringLiteral("pw"));
        TfrmMain main;
        QCOMPARE(main.windowTitle(), QStringLiteral("Quelm库管"));
        bool wrongThenCancel = false;
        // Types a wrong password; the handler then expects the window to be still open with the
        // failure status before it ends.
        testsupport::onNextModal([&](QWidget *w) {
            Attempt a;
            typeAndOk(w, QStringLiteral("张三"), QStringLiteral("bad"), false, &a);
            wrongThenCancel = a.stayedOpen && a.status == kFailed;
        });
        // Showing the main window starts the sign-in; ending the sign-in window without a user
        // makes the main window close.
        main.show();
        // Polled because the main window hides itself only after the sign-in window has run.
        QTRY_VERIFY(!main.isVisible());
        QVERIFY(wrongThenCancel);
        QVERIFY(!f.dm->user);
        // A sign-in that never succeeded writes no row to tb_user_log.
        QCOMPARE(f.c->scalar(QStringLiteral("select count(*) from tb_user_log")).toInt(), 0);
    }

    void changeOfUser()
    {
        LoginFixture f;
        const int clerk = f.addRole(QStringLiteral("仓管"));
        f.addRight(clerk, QStringLiteral("仓库"), true);
        f.addUser(QStringLiteral("张三"), QStringLiteral("a"), clerk);
        f.addUser(QStringLiteral("李四"), QStringLiteral("b"), 1);
        TfrmMain main;
        testsupport::onNextModal([&](QWidget *w) {
            Attempt a;
            typeAndOk(w, QStringLiteral("张三"), QStringLiteral("a"), false, &a);
        });
        main.show();
        // Panel 0 shows the user, panel 1 the sign-in time and panel 2 the role.
        QTRY_COMPARE(main.panelText(0), QStringLiteral("当前用户:张三"));
        QCOMPARE(main.panelText(2), QStringLiteral("用户角色:仓管"));
        QVERIFY(QDateTime::fromString(main.panelText(1), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
        // Kept to show later that a change of user reuses the same TUser object rather than making
        // a new one.
        TUser *first = f.dm->user;

        // a wrong password, then Cancel: the previous user and rights stay
        testsupport::onNextModal([&](QWidget *w) {
            Attempt a;
            typeAndOk(w, QStringLiteral("李四"), QStringLiteral("wrong"), false, &a);
        });
        // dxBarLargeButton12 is the change-of-user action; the wrong password followed by the
        // window closing must leave the main window open and untouched.
        main.findChild<QAction *>(QStringLiteral("dxBarLargeButton12"))->trigger();
        QVERIFY(main.isVisible());
        QCOMPARE(main.panelText(0), QStringLiteral("当前用户:张三"));
        QCOMPARE(f.dm->user, first);
        QCOMPARE(f.dm->user->name, QStringLiteral("张三"));
        QVERIFY(!f.dm->checkUserRight(QStringLiteral("货品"), QStringLiteral("can_read")));
        QVERIFY(f.dm->checkUserRight(QStringLiteral("仓库"), QStringLiteral("can_read")));

        // a successful change: the same TUser takes the new user's role and rights
        testsupport::onNextModal([&](QWidget *w) {
            Attempt a;
            typeAndOk(w, QStringLiteral("李四"), QStringLiteral("b"), false, &a);
        });
        main.findChild<QAction *>(QStringLiteral("dxBarLargeButton12"))->trigger();
        QCOMPARE(main.panelText(0), QStringLiteral("当前用户:李四"));
        // Role 1 is shown as 管理员.
        QCOMPARE(main.panelText(2), QStringLiteral("用户角色:管理员"));
        // The same pointer now carries the new user's name, role and administrator rights.
        QCOMPARE(f.dm->user, first);
        QVERIFY(f.dm->user->isSuper);
        QVERIFY(f.dm->checkUserRight(QStringLiteral("货品"), QStringLiteral("can_read")));
    }

    void exitAsksFirst()
    {
        LoginFixture f;
        f.addUser(QStringLiteral("张三"), QStringLiteral("a"));
        TfrmMain main;
        testsupport::onNextModal([&](QWidget *w) {
            Attempt a;
            typeAndOk(w, QStringLiteral("张三"), QStringLiteral("a"), false, &a);
        });
        main.show();
        QTRY_VERIFY(f.dm->user);
        QAction *exit = main.findChild<QAction *>(QStringLiteral("dxBarLargeButton13"));
        QCOMPARE(exit->text(), QStringLiteral("退出系统"));
        // The scripted prompter answers no, so the first trigger must leave the window open.
        f.p.answers = {false};
        exit->trigger();
        QVERIFY(main.isVisible());
        // The question raised before exiting has this title and text.
        QCOMPARE(f.p.last().title, QStringLiteral("退出"));
        QCOMPARE(f.p.last().text, QStringLiteral("确定要退出系统吗？"));
        f.p.answers = {true};
        exit->trigger();
        QVERIFY(!main.isVisible());
    }

    void signInWindowClosesTheLauncher()
    {
        LoginFixture f;
        // local sockets of this test only
        const QByteArray tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", f.dir.path().toUtf8());
        {
            // A listener under the name frmStart receives the close request that doLogin sends
            // before showing its window.
            os::WindowTextListener launcher(QStringLiteral("frmStart"));
            QVERIFY(launcher.listen());
            QSignalSpy closed(&launcher, &os::WindowTextListener::closeRequested);
            testsupport::onNextModal([](QWidget *w) { child<QPushButton>(w, "btnCancel")->click(); });
            QVERIFY(!f.dm->doLogin());
            // Polled because the request arrives through the socket after doLogin has returned.
            QTRY_COMPARE(closed.count(), 1);
        }
        // nobody listening: the window opens as usual
        bool opened = false;
        // With the listener gone, doLogin still opens its window normally.
        testsupport::onNextModal([&](QWidget *w) {
            opened = w->isVisible();
            child<QPushButton>(w, "btnCancel")->click();
        });
        QVERIFY(!f.dm->doLogin());
        QVERIFY(opened);
        // Restores TMPDIR, unsetting it when it was not set before the test.
        if (tmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmp);
    }

    void databaseReadyAfterStartUp()
    {
        // The database starts without tables, so TfrmDM's start-up raises one warning naming
        // tb_company and stays unprepared.
        testsupport::TestDatabase t(false);  // no tables yet
        t.exportToEnvironment();
        testsupport::ScriptedPrompter p;
        TfrmDM dm;
        QCOMPARE(p.count(QStringLiteral("warning")), 1);
        QVERIFY(p.shown[0].text.contains(QStringLiteral("tb_company")));
        QVERIFY(!dm.prepared());
        // The schema and a user are added only after TfrmDM has been built.
        t.loadFile(testsupport::TestDatabase::schemaPath());
        auto c = t.connect();
        c->exec(QStringLiteral("insert into tb_employee (emp_no, emp_name) values ('e1', ?)"),
                {QStringLiteral("张三")});
        c->exec(QStringLiteral("insert into tb_user (role_id, emp_id, password, del) values (1, ?, 'pw', 0)"),
                {c->lastInsertId()});
        QTemporaryDir dir;
        TfrmLogin::setFiles(dir.filePath(QStringLiteral("login.ini")), dir.filePath(QStringLiteral("key")));
        Attempt a;
        testsupport::onNextModal(
            [&](QWidget *w) { typeAndOk(w, QStringLiteral("张三"), QStringLiteral("pw"), false, &a); });
        // The sign-in reaches the now complete database and finishes the start-up steps that
        // failed at construction.
        const bool ok = dm.doLogin();
        TfrmLogin::setFiles(QString(), QString());
        QVERIFY(ok);
        // The later start-up steps raise no further prompt beyond the first warning.
        QCOMPARE(p.shown.size(), 1);
        // the start-up steps were done when the database answered
        QVERIFY(dm.prepared());
        QCOMPARE(dm.fdCompany.recordCount(), 1);
        // Inserting into temp_store_goods and writing a log row both have to work on the
        // connection after start-up.
        dm.FDConnection1.exec(QStringLiteral("insert into temp_store_goods (goods_id) values (1)"));
        QCOMPARE(int(dm.FDConnection1.lastInsertId()), 103);
        dm.writeLog(QStringLiteral("采购入库"), QStringLiteral("浏览"));
    }

    void databaseDownAtStart()
    {
        testsupport::TestDatabase t;
        t.exportToEnvironment();
        // The wrong password is exported only while TfrmDM is constructed.
        qputenv("ZELVO_DB_PASSWORD", "not-the-password");
        testsupport::ScriptedPrompter p;
        TfrmDM dm;
        // The correct settings are exported again, yet both later errors still report Access
        // denied, so the connection TfrmDM made at construction keeps failing.
        t.exportToEnvironment();
        QTemporaryDir dir;
        TfrmLogin::setFiles(dir.filePath(QStringLiteral("login.ini")), dir.filePath(QStringLiteral("key")));
        QCOMPARE(p.count(QStringLiteral("warning")), 1);
        QCOMPARE(p.shown[0].title, QStringLiteral("连接数据库"));
        int listed = -1;
        testsupport::onNextModal([&](QWidget *w) {
            // Records how many users the window could list, which must be none.
            listed = child<QComboBox>(w, "cbUserList")->count();
            Attempt a;
            typeAndOk(w, QStringLiteral("admin"), QStringLiteral("x"), false, &a);
        });
        QVERIFY(!dm.doLogin());
        TfrmLogin::setFiles(QString(), QString());
        QCOMPARE(listed, 0);
        // the window's reading of the users and the OK each end in the error box
        QCOMPARE(p.count(QStringLiteral("error")), 2);
        QVERIFY(p.texts(QStringLiteral("error")).first().contains(QStringLiteral("Access denied")));
        QVERIFY(!dm.user);
    }
};

// Runs every slot of tst_Login and returns QTest's exit code, which is nonzero when any check
// failed.
int runLoginTests(int argc, char **argv)
{
    tst_Login t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_login.moc"
