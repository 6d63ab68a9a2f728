// The list and record window bases after the server ended the client's session (a restart) and
// while the server is down: every button works on a new session, what was typed stays, and the
// window goes on working once the server answers again.

#include "BaseWindowsFixture.h"

#include "core/uFrmPrint.h"
#include "support/Checked.h"
#include "support/CuttingProxy.h"
#include "support/ModalHelper.h"
#include "support/SessionEnd.h"
#include "support/ShellOpenStub.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// Three warehouses, the data module signed in as the administrator.
struct ThreeStores : BaseWindowsFixture {
    int first, middle, last;
    ThreeStores()
    {
        signIn(1);
        first = addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        middle = addStore(QStringLiteral("S2"), QStringLiteral("二号库"));
        last = addStore(QStringLiteral("S3"), QStringLiteral("三号库"));
    }
    void restart() { testsupport::endSession(dm->FDConnection1, *c); }
    // The data module's connection through the proxy, prepared as at start-up.
    void throughProxy(testsupport::CuttingProxy &proxy)
    {
        dm->FDConnection1.open(proxy.through(t.options()));
        dm->initStoreGoods();
    }
    // The new session is prepared: its temporary tables are there.
    bool prepared()
    {
        return dm->FDConnection1.scalar(QStringLiteral("select count(*) from temp_store_goods")).isValid();
    }
};

std::unique_ptr<TfrmTestList> shownList()
{
    std::unique_ptr<TfrmTestList> w(TfrmBaseList::create<TfrmTestList>(nullptr));
    w->show();
    return w;
}

}  // namespace

class tst_BaseFaults : public QObject {
    Q_OBJECT
private slots:
    // The session ended under a list on its middle row (with a row typed into for 保存 and 取消):
    // the button does its work without a box, and the window closes on yet another session with
    // its log word.
    void everyListButtonWorksAfterARestart_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("typed");  // a row is in edit with a new name when the session ends
        for (const char *b : {"btnFirst", "btnForward", "btnNext", "btnLast", "btnNew", "btnEdit", "btnDel",
                              "btnexport", "btnPrint", "btnRefresh", "btnAutoWidth", "btnclose"})
            QTest::newRow(b) << QString::fromLatin1(b) << false;
        QTest::newRow("btnSave") << QStringLiteral("btnSave") << true;
        QTest::newRow("btnCancel") << QStringLiteral("btnCancel") << true;
    }
    void everyListButtonWorksAfterARestart()
    {
        QFETCH(QString, button);
        QFETCH(bool, typed);
        ThreeStores f;
        TfrmPrint::setReportFolder(f.dir.path());
        const testsupport::ShellOpenStub noShell;
        auto w = shownList();
        w->btnNext->click();
        if (typed) {
            w->btnEdit->click();
            w->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("改名"));
        }
        CHECKED(f.restart());
        f.addStore(QStringLiteral("S4"), QStringLiteral("四号库"));  // another client, meanwhile
        f.p.answers << true;                                         // the delete's or the cancel's question
        const QString exported = f.dir.filePath(QStringLiteral("a.xls"));
        f.p.files = {{exported, QString()}};
        bool printShown = false;
        if (button == QLatin1String("btnPrint"))
            testsupport::onNextModal([&](QWidget *m) {
                printShown = qobject_cast<TfrmPrint *>(m) != nullptr;
                m->close();
            });
        auto *b = w->findChild<QToolButton *>(button);
        QVERIFY(b && b->isEnabled());
        b->click();
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
        QCOMPARE(f.p.count(QStringLiteral("warning")), 0);

        if (button == QLatin1String("btnFirst") || button == QLatin1String("btnForward"))
            QCOMPARE(w->FDQuery1.row(), 0);
        if (button == QLatin1String("btnNext") || button == QLatin1String("btnLast"))
            QCOMPARE(w->FDQuery1.row(), 2);
        if (button == QLatin1String("btnNew") || button == QLatin1String("btnEdit")) {
            QVERIFY(w->FDQuery1.editing());
            w->FDQuery1.setValue(QStringLiteral("store_no"), QStringLiteral("S9"));
            w->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("重连后"));
            w->btnSave->click();
            QCOMPARE(f.p.last().kind, QStringLiteral("notice"));
            QCOMPARE(f.c->scalar(QStringLiteral("select count(*) from tb_store where store_name='重连后'")).toInt(), 1);
        }
        if (button == QLatin1String("btnDel"))
            QCOMPARE(f.storeValue(f.middle, QStringLiteral("del")).toInt(), 1);
        if (button == QLatin1String("btnSave")) {
            QCOMPARE(f.p.last().kind, QStringLiteral("notice"));
            QCOMPARE(f.storeValue(f.middle, QStringLiteral("store_name")).toString(), QStringLiteral("改名"));
        }
        if (button == QLatin1String("btnCancel")) {
            QCOMPARE(w->FDQuery1.state(), db::Dataset::Browse);
            QCOMPARE(w->FDQuery1.value(QStringLiteral("store_name")).toString(), QStringLiteral("二号库"));
            QCOMPARE(f.storeValue(f.middle, QStringLiteral("store_name")).toString(), QStringLiteral("二号库"));
        }
        if (button == QLatin1String("btnexport"))
            QVERIFY(QFile::exists(exported));
        if (button == QLatin1String("btnPrint"))
            QVERIFY(printShown);
        if (button == QLatin1String("btnRefresh"))
            QCOMPARE(w->FDQuery1.recordCount(), 4);
        if (button == QLatin1String("btnclose"))
            QVERIFY(!w->isVisible());
        QVERIFY(f.prepared());

        CHECKED(f.restart());
        w.reset();  // the window goes, writing its log word and its layout on yet another session
        TfrmPrint::setReportFolder(QString());
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
        QCOMPARE(f.log().constLast(), QStringLiteral("关闭"));
    }

    // While the server is down a step fails with its box and loses nothing: the row typed stays in
    // edit, a flagged row stays as it was, the rows read stay on the screen. Once the server answers,
    // the same button goes through.
    void aListStepWhileTheServerIsDownGoesThroughOnceItIsBack_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("保存") << QStringLiteral("btnSave");
        QTest::newRow("删除") << QStringLiteral("btnDel");
        QTest::newRow("刷新") << QStringLiteral("btnRefresh");
    }
    void aListStepWhileTheServerIsDownGoesThroughOnceItIsBack()
    {
        QFETCH(QString, button);
        ThreeStores f;
        testsupport::CuttingProxy proxy;
        f.throughProxy(proxy);
        auto w = shownList();
        w->btnNext->click();
        if (button == QLatin1String("btnSave")) {
            w->btnEdit->click();
            w->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("改名"));
        }
        proxy.setRefusing(true);
        proxy.cutAll();
        f.p.answers << true << true;  // the delete's question, twice
        auto *b = w->findChild<QToolButton *>(button);
        b->click();
        QCOMPARE(f.p.count(QStringLiteral("error")), 1);
        QVERIFY2(f.p.texts(QStringLiteral("error")).constFirst().contains(QStringLiteral("无法连接数据库服务器")),
                 qPrintable(f.p.texts().join(QLatin1Char('\n'))));
        QCOMPARE(w->FDQuery1.recordCount(), 3);
        QCOMPARE(w->FDQuery1.row(), 1);
        if (button == QLatin1String("btnSave")) {
            QCOMPARE(w->FDQuery1.state(), db::Dataset::Edit);
            QCOMPARE(w->FDQuery1.value(QStringLiteral("store_name")).toString(), QStringLiteral("改名"));
        } else {
            QCOMPARE(w->FDQuery1.state(), db::Dataset::Browse);
            QVERIFY(!w->FDQuery1.value(QStringLiteral("del")).toBool());
        }
        QCOMPARE(f.storeValue(f.middle, QStringLiteral("store_name")).toString(), QStringLiteral("二号库"));

        proxy.setRefusing(false);
        f.p.clear();
        b->click();
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
        if (button == QLatin1String("btnSave"))
            QCOMPARE(f.storeValue(f.middle, QStringLiteral("store_name")).toString(), QStringLiteral("改名"));
        if (button == QLatin1String("btnDel"))
            QCOMPARE(f.storeValue(f.middle, QStringLiteral("del")).toInt(), 1);
        QVERIFY(f.prepared());
    }

    // A window goes while a cell editor is open (a typed name not yet left): the editor's last
    // commit finds the window's records gone and does nothing.
    void aWindowGoesWithACellEditorOpen()
    {
        ThreeStores f;
        auto w = shownList();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTableView *v = w->cxGrid1->view();
        const QModelIndex name = v->model()->index(1, w->cxGrid1->columnOf(QStringLiteral("store_name")));
        v->setCurrentIndex(name);
        v->edit(name);
        auto *ed = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(ed);
        ed->setText(QStringLiteral("未离开"));
        w.reset();
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
        QCOMPARE(f.storeValue(f.middle, QStringLiteral("store_name")).toString(), QStringLiteral("二号库"));
        QCOMPARE(f.log().constLast(), QStringLiteral("关闭"));
    }

    // A record dialog in edit when the session ended: each of its buttons does its work on a new
    // session, the typed value saved or dropped as the button says.
    void everyRecordDialogButtonWorksAfterARestart_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("result");
        QTest::newRow("保存") << QStringLiteral("btnsave") << true << int(QDialog::Accepted);
        QTest::newRow("保存并新增") << QStringLiteral("btnSaveNew") << true << -1;
        QTest::newRow("取消") << QStringLiteral("btncancel") << false << int(QDialog::Rejected);
        QTest::newRow("close box") << QString() << false << int(QDialog::Rejected);
    }
    void everyRecordDialogButtonWorksAfterARestart()
    {
        QFETCH(QString, button);
        QFETCH(bool, stored);
        QFETCH(int, result);
        ThreeStores f;
        std::unique_ptr<TfrmTestEdit> d(TfrmBaseEdit::create<TfrmTestEdit>(nullptr));
        d->show();
        QVERIFY(d->FDQuery1.locate(QStringLiteral("id"), f.middle));
        d->FDQuery1.edit();
        d->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("改名"));
        CHECKED(f.restart());
        f.p.answers << true;  // the close box's question
        if (button.isEmpty())
            d->close();
        else
            d->findChild<QPushButton *>(button)->click();
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
        QCOMPARE(f.storeValue(f.middle, QStringLiteral("store_name")).toString(),
                 stored ? QStringLiteral("改名") : QStringLiteral("二号库"));
        if (result >= 0) {
            QVERIFY(!d->isVisible());
            QCOMPARE(d->result(), result);
        } else {
            QCOMPARE(d->FDQuery1.state(), db::Dataset::Insert);
        }
        QVERIFY(f.prepared());
    }

    // A record dialog's save while the server is down keeps the dialog open in edit with the typed
    // value; once the server answers, the save goes through.
    void aRecordSaveWhileTheServerIsDownGoesThroughOnceItIsBack()
    {
        ThreeStores f;
        testsupport::CuttingProxy proxy;
        f.throughProxy(proxy);
        std::unique_ptr<TfrmTestEdit> d(TfrmBaseEdit::create<TfrmTestEdit>(nullptr));
        d->show();
        QVERIFY(d->FDQuery1.locate(QStringLiteral("id"), f.middle));
        d->FDQuery1.edit();
        d->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("改名"));
        proxy.setRefusing(true);
        proxy.cutAll();
        d->btnsave->click();
        QCOMPARE(f.p.count(QStringLiteral("error")), 1);
        QVERIFY(d->isVisible());
        QCOMPARE(d->FDQuery1.state(), db::Dataset::Edit);
        QCOMPARE(d->FDQuery1.value(QStringLiteral("store_name")).toString(), QStringLiteral("改名"));
        proxy.setRefusing(false);
        d->btnsave->click();
        QCOMPARE(f.p.count(QStringLiteral("error")), 1);
        QCOMPARE(f.storeValue(f.middle, QStringLiteral("store_name")).toString(), QStringLiteral("改名"));
        QVERIFY(!d->isVisible());
    }
};

int runBaseFaultsTests(int argc, char **argv)
{
    tst_BaseFaults t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_basefaults.moc"
