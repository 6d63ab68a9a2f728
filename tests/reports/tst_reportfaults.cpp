// The report base after the server ended the client's session (a restart) and while the server is
// down: the run, the refresh (whose result table lived in the ended session), export, print, the
// pickers and close work on a new session.

#include "ReportsFixture.h"

#include "reports/uReportGoodsStore.h"

#include "core/uFrmPrint.h"
#include "platform/ui/DBTreeView.h"
#include "support/CuttingProxy.h"
#include "support/SessionEnd.h"
#include "support/ShellOpenStub.h"

#include <QFile>
#include <QPushButton>
#include <QToolButton>

namespace {

// 手机 4 in 北仓 and 6 in 南仓, 大米 9 in 北仓.
struct StockedStores : ReportsFixture {
    int north = addStore(QStringLiteral("01"), QStringLiteral("北仓"));
    int south = addStore(QStringLiteral("02"), QStringLiteral("南仓"));
    int phone = addGoods(QStringLiteral("P1"), QStringLiteral("手机"));
    int rice = addGoods(QStringLiteral("R1"), QStringLiteral("大米"));
    StockedStores()
    {
        addBegin(north, phone, 4, 40);
        addBegin(south, phone, 6, 60);
        addBegin(north, rice, 9, 18);
    }
    void restart() { testsupport::endSession(dm->FDConnection1, *c); }
};

QString sortedQuantities(TfrmBaseList &w)
{
    QStringList q = columnTexts(w, QStringLiteral("quantity"));
    q.sort();
    return q.join(QLatin1Char(','));
}

}  // namespace

class tst_ReportFaults : public QObject {
    Q_OBJECT
private slots:
    // A report that ran is on its middle row when the session ends; each button works on the new
    // session without a box, and the window closes on yet another one with its log word.
    void everyReportButtonWorksAfterARestart_data()
    {
        QTest::addColumn<QString>("button");
        for (const char *b : {"cxButton1", "btnRefresh", "btnFirst", "btnForward", "btnNext", "btnLast", "btnexport",
                              "btnPrint", "btnAutoWidth", "edStore", "edGoodsClass", "btnclose"})
            QTest::newRow(b) << QString::fromLatin1(b);
    }
    void everyReportButtonWorksAfterARestart()
    {
        QFETCH(QString, button);
        StockedStores f;
        TfrmPrint::setReportFolder(f.dir.path());
        const testsupport::ShellOpenStub noShell;
        auto w = shownReport<TfrmReportGoodsStore>();
        w->cxButton1->click();
        QCOMPARE(w->FDQuery1.recordCount(), 3);
        w->btnNext->click();
        CHECKED(f.restart());
        const QString exported = f.dir.filePath(QStringLiteral("r.csv"));
        f.p.files = {{exported, QString()}};
        bool printShown = false;
        if (button == QLatin1String("btnPrint"))
            testsupport::onNextModal([&](QWidget *m) {
                printShown = qobject_cast<TfrmPrint *>(m) != nullptr;
                m->close();
            });
        if (button == QLatin1String("edStore"))
            pickNext(QStringLiteral("store_name"), QStringLiteral("南仓"));
        if (button == QLatin1String("edStore") || button == QLatin1String("edGoodsClass"))
            CHECKED(emit w->findChild<ui::ButtonEdit *>(button)->buttonClicked());
        else if (button == QLatin1String("cxButton1"))
            w->cxButton1->click();
        else if (auto *b = w->findChild<QToolButton *>(button)) {
            QVERIFY(b->isEnabled());
            b->click();
        }
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
        QCOMPARE(f.p.count(QStringLiteral("warning")), 0);
        if (button == QLatin1String("cxButton1") || button == QLatin1String("btnRefresh")) {
            // the stock is read again, also where the rows came from the ended session's table
            QCOMPARE(w->FDQuery1.recordCount(), 3);
            QCOMPARE(sortedQuantities(*w), QStringLiteral("4,6,9"));
        }
        if (button == QLatin1String("btnexport")) {
            QFile csv(exported);
            QVERIFY(csv.open(QIODevice::ReadOnly));
            QCOMPARE(csv.readAll().count('\n'), 4);  // the heading and the three rows on the screen
        }
        if (button == QLatin1String("btnPrint"))
            QVERIFY(printShown);
        if (button == QLatin1String("edStore")) {
            QCOMPARE(w->edStore->text(), QStringLiteral("南仓"));
            w->cxButton1->click();
            QCOMPARE(columnTexts(*w, QStringLiteral("quantity")), QStringList{QStringLiteral("6")});
        }
        if (button == QLatin1String("edGoodsClass"))
            QVERIFY(w->dxDBTreeView1->isVisible());
        if (button == QLatin1String("btnclose"))
            QVERIFY(!w->isVisible());
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);

        CHECKED(f.restart());
        w.reset();
        TfrmPrint::setReportFolder(QString());
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
        QCOMPARE(f.log(QStringLiteral("货品库存表")).constLast(), QStringLiteral("关闭"));
    }

    // While the server is down a run or a refresh fails with its box and the rows read stay; once
    // the server answers, the same button reads the stock.
    void aRunWhileTheServerIsDownGoesThroughOnceItIsBack_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("查询") << QStringLiteral("cxButton1");
        QTest::newRow("刷新") << QStringLiteral("btnRefresh");
    }
    void aRunWhileTheServerIsDownGoesThroughOnceItIsBack()
    {
        QFETCH(QString, button);
        StockedStores f;
        testsupport::CuttingProxy proxy;
        f.dm->FDConnection1.open(proxy.through(f.t.options()));
        f.dm->initStoreGoods();
        auto w = shownReport<TfrmReportGoodsStore>();
        w->cxButton1->click();
        QCOMPARE(w->FDQuery1.recordCount(), 3);
        proxy.setRefusing(true);
        proxy.cutAll();
        auto *b = w->findChild<QAbstractButton *>(button);
        b->click();
        QCOMPARE(f.p.count(QStringLiteral("error")), 1);
        QCOMPARE(w->FDQuery1.recordCount(), 3);
        proxy.setRefusing(false);
        b->click();
        QCOMPARE(f.p.count(QStringLiteral("error")), 1);
        QCOMPARE(sortedQuantities(*w), QStringLiteral("4,6,9"));
    }
};

int runReportFaultsTests(int argc, char **argv)
{
    tst_ReportFaults t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_reportfaults.moc"
