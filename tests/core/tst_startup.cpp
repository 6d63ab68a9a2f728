// The client's run from the program entry to the end of the shut-down.
#include "LoginDriver.h"
#include "core/uMain.h"
#include "core/Startup.h"
#include "core/udm.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// A docked window that logs "关闭" as it goes, as list windows do.
class DockedWindow : public QWidget {
public:
    // dataModuleAlive belongs to the test and must outlive the window, which writes to it when
    // destroyed.
    DockedWindow(QWidget *parent, bool *dataModuleAlive) : QWidget(parent), m_alive(dataModuleAlive) {}
    // Records whether frmDM still existed with an open connection at the moment this window goes.
    // When frmDM exists, it then logs a 仓库/关闭 entry through it.
    ~DockedWindow() override
    {
        *m_alive = frmDM && frmDM->FDConnection1.isOpen();
        if (frmDM)
            frmDM->writeLog(QStringLiteral("仓库"), QStringLiteral("关闭"));
    }

private:
    bool *m_alive;
};

// Each test's database gets employee 张三 and a user whose stored password is the plain 'pw'. The
// login form reads and writes its ini and key files in a temporary dir.
struct RunFixture {
    testsupport::TestDatabase t;
    testsupport::ScriptedPrompter p;
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> c;
    RunFixture()
    {
        t.exportToEnvironment();
        c = t.connect();
        c->exec(QStringLiteral("insert into tb_employee (emp_no, emp_name) values ('e1', ?)"),
                {QStringLiteral("张三")});
        c->exec(QStringLiteral("insert into tb_user (role_id, emp_id, password, del) values (1, ?, 'pw', 0)"),
                {c->lastInsertId()});
        TfrmLogin::setFiles(dir.filePath(QStringLiteral("login.ini")), dir.filePath(QStringLiteral("key")));
    }
    // Clears the file paths so no later test uses this fixture's removed temporary dir.
    ~RunFixture() { TfrmLogin::setFiles(QString(), QString()); }
};

}  // namespace

class tst_Startup : public QObject {
    Q_OBJECT
private slots:
    void dockedWindowsGoBeforeTheDataModule()
    {
        RunFixture f;
        bool alive = false, signedIn = false;
        QString user;
        // Answers the login dialog with 张三 and pw. The zero-time timer then runs after the dialog
        // has closed: it reads status panel 0, docks a window in a new tab and closes the main
        // window.
        testsupport::onNextModal([&](QWidget *w) {
            Attempt a;
            typeAndOk(w, QStringLiteral("张三"), QStringLiteral("pw"), false, &a);
            signedIn = !a.stayedOpen;
            QTimer::singleShot(0, [&]() {
                user = frmMain->panelText(0);
                auto *tab = new QWidget;
                frmMain->cxPageControl1->addTab(tab, QStringLiteral("仓库"));
                new DockedWindow(tab, &alive);
                frmMain->close();
            });
        });
        // The checks show that shut-down removed the docked window while the data module's
        // connection was still open. Its 关闭 entry is the only log row, written under the signed-in
        // user's name.
        QCOMPARE(runClient(), 0);
        QVERIFY(signedIn);
        QCOMPARE(user, QStringLiteral("当前用户:张三"));
        QVERIFY(!frmMain);
        QVERIFY(!frmDM);
        QVERIFY(alive);
        const db::Result r = f.c->query(QStringLiteral("select module, action, user_name from tb_user_log"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 1).toString(), QStringLiteral("关闭"));
        QCOMPARE(r.value(0, 2).toString(), QStringLiteral("张三"));
    }

    void cancelledFirstSignInEndsTheRun()
    {
        RunFixture f;
        // Cancel on the first login dialog: the run ends with 0, nothing is created or logged, and
        // the prompter shows no message.
        testsupport::onNextModal([](QWidget *w) { testsupport::child<QPushButton>(w, "btnCancel")->click(); });
        QCOMPARE(runClient(), 0);
        QVERIFY(!frmMain);
        QVERIFY(!frmDM);
        QCOMPARE(f.c->scalar(QStringLiteral("select count(*) from tb_user_log")).toInt(), 0);
        QCOMPARE(f.p.shown.size(), 0);
    }
};

// Runs this suite for an outside main and returns qExec's result, as the secrets suite does.
int runStartupTests(int argc, char **argv)
{
    tst_Startup t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_startup.moc"
