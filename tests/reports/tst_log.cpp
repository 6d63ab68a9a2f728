// The operation log viewer: the period from midnight to midnight, user and module by exact text,
// its own opening found, the document search found under its window caption only, nothing red.

#include "QueriesFixture.h"
#include "StandIns.h"

#include "reports/uReportFindBill.h"
#include "reports/uReportLog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// The log viewer made as the main window makes it and shown; its opening writes a row of its own
// to the log.
std::unique_ptr<TfrmReportLog> shownLog()
{
    std::unique_ptr<TfrmReportLog> w(TfrmBaseForm::create<TfrmReportLog>(nullptr));
    w->show();
    return w;
}

// The rows as "module/action/user".
QStringList rows(TfrmReportLog &w)
{
    // Searches first, so each call reflects the current period, user and module.
    w.cxButton1->click();
    QStringList out;
    db::Dataset &q = w.FDQuery1;
    for (int r = 0; r < q.recordCount(); ++r)
        out << q.valueAt(r, q.field(QStringLiteral("module")).index()).toString() + QLatin1Char('/')
                   + q.valueAt(r, q.field(QStringLiteral("action")).index()).toString() + QLatin1Char('/')
                   + q.valueAt(r, q.field(QStringLiteral("user_name")).index()).toString();
    return out;
}

// Writes a log row directly, with the time given as text, bypassing the viewer.
void logRow(QueriesFixture &f, const QString &time, const QString &module, const QString &action, const QString &user)
{
    f.c->exec(QStringLiteral("insert into tb_user_log (a_time, module, action, user_name) values (?, ?, ?, ?)"),
              {time, module, action, user});
}

}  // namespace

class tst_Log : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { addStandIns(); }

    // The period starts today, and the first search finds the viewer's own 浏览 row under 操作日志 by
    // the signed-in 测试员.
    void todayFindsTheViewersOwnOpening()
    {
        freshFixture();
        auto w = shownLog();
        QCOMPARE(w->cxDateEdit1->date(), QDate::currentDate());
        QVERIFY(w->FDQuery1.isEmpty());
        QVERIFY(!w->btnRefresh->isEnabled());  // the whole log is not read before a first search
        QCOMPARE(rows(*w), QStringList{QStringLiteral("操作日志/浏览/测试员")});
    }

    void periodRunsFromMidnightToMidnight()
    {
        QueriesFixture &f = freshFixture();
        // Rows at 30 April 23:59:59, 1 May 00:00, 2 May 23:59:59 and 3 May 00:00. A period of 1 to
        // 2 May keeps only the middle two, so the end date runs to its following midnight.
        logRow(f, QStringLiteral("2022-04-30 23:59:59"), QStringLiteral("仓库"), QStringLiteral("before"),
               QStringLiteral("a"));
        logRow(f, QStringLiteral("2022-05-01 00:00:00"), QStringLiteral("仓库"), QStringLiteral("first"),
               QStringLiteral("a"));
        logRow(f, QStringLiteral("2022-05-02 23:59:59"), QStringLiteral("仓库"), QStringLiteral("last"),
               QStringLiteral("a"));
        logRow(f, QStringLiteral("2022-05-03 00:00:00"), QStringLiteral("仓库"), QStringLiteral("after"),
               QStringLiteral("a"));
        auto w = shownLog();
        w->cxDateEdit1->setDate(QDate(2022, 5, 1));
        w->cxDateEdit2->setDate(QDate(2022, 5, 2));
        QCOMPARE(rows(*w), (QStringList{QStringLiteral("仓库/first/a"), QStringLiteral("仓库/last/a")}));
    }

    void endBeforeStartWarnsAndKeepsTheRows()
    {
        QueriesFixture &f = freshFixture();
        auto w = shownLog();
        // The first search finds only the viewer's own opening row.
        QCOMPARE(rows(*w).size(), 1);
        w->cxDateEdit2->setDate(QDate::currentDate().addDays(-1));
        w->cxButton1->click();
        // An end before the start gives exactly this warning, titled 提示, and the previous single
        // row is left in place.
        QCOMPARE(f.p.texts(QStringLiteral("warning")), QStringList{QStringLiteral("截止日期不能小于起始日期!")});
        QCOMPARE(f.p.last().title, QStringLiteral("提示"));
        QCOMPARE(w->FDQuery1.recordCount(), 1);
    }

    void userPickedThenClearedListsEveryUser()
    {
        QueriesFixture &f = freshFixture();
        const int zhang = f.addUser(QStringLiteral("张三"), QStringLiteral("x"));
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        logRow(f, now, QStringLiteral("仓库"), QStringLiteral("保存"), QStringLiteral("张三"));
        logRow(f, now, QStringLiteral("仓库"), QStringLiteral("保存"), QStringLiteral("李四"));
        auto w = shownLog();
        pickThrough(w->edStore, zhang);
        // The user picker writes the picked user's name into the edit.
        QCOMPARE(w->edStore->text(), QStringLiteral("张三"));
        QCOMPARE(rows(*w), QStringList{QStringLiteral("仓库/保存/张三")});
        w->edStore->clear();
        const QStringList all = rows(*w);  // the picker's own rows under "用户" among them
        // Every log row is from today here, so with the user cleared the count must equal the
        // whole table.
        QCOMPARE(all.size(), f.c->scalar(QStringLiteral("select count(*) from tb_user_log")).toInt());
        QVERIFY(all.contains(QStringLiteral("仓库/保存/李四")));
    }

    // Making and freeing a document search window logs 浏览 and 关闭 under its caption 单据查询. The box
    // offers 查找单据, but choosing it finds nothing.
    void searchLogsUnderItsWindowCaptionNotItsAction()
    {
        freshFixture();
        {
            // Leaving this scope frees the window, which writes its 关闭 row.
            std::unique_ptr<TfrmReportFindBill> s(TfrmBaseForm::create<TfrmReportFindBill>(nullptr));
        }
        auto w = shownLog();
        const int item = w->cboModule->findText(QStringLiteral("查找单据"));
        QVERIFY(item >= 0);
        w->cboModule->setCurrentIndex(item);
        QCOMPARE(rows(*w), QStringList());
        // Typing the caption finds both rows, in the order they were written.
        w->cboModule->setEditText(QStringLiteral("单据查询"));
        QCOMPARE(rows(*w),
                 (QStringList{QStringLiteral("单据查询/浏览/测试员"), QStringLiteral("单据查询/关闭/测试员")}));
    }

    void moduleListIsTheModuleTableWithNothingChosen()
    {
        QueriesFixture &f = freshFixture();
        auto w = shownLog();
        const db::Result r = f.c->query(QStringLiteral("select module_name from tb_module order by id"));
        // The module box lists tb_module's names in id order and starts with nothing chosen.
        QCOMPARE(w->cboModule->count(), r.rowCount());
        QCOMPARE(w->cboModule->itemText(0), r.value(0, 0).toString());
        QCOMPARE(w->cboModule->currentText(), QString());
        // a chosen module edited by typing is compared as typed
        w->cboModule->setCurrentIndex(w->cboModule->findText(QStringLiteral("操作日志")));
        QCOMPARE(rows(*w).size(), 1);
        // The text 操作 finds nothing, although 操作日志 does, so the module is compared whole.
        w->cboModule->setEditText(QStringLiteral("操作"));
        QCOMPARE(rows(*w), QStringList());
    }

    void nothingIsDrawnRed()
    {
        QueriesFixture &f = freshFixture();
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // A 删除 row is added to the viewer's own opening row.
        logRow(f, now, QStringLiteral("仓库"), QStringLiteral("删除"), QStringLiteral("张三"));
        auto w = shownLog();
        QCOMPARE(rows(*w).size(), 2);
        // Every cell of both rows is drawn in the palette's ordinary text colour.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < w->cxGrid1->columnCount(); ++c)
                QCOMPARE(w->cxGrid1->cellTextColor(r, c), w->cxGrid1->palette().color(QPalette::Text));
    }
};

int runLogTests(int argc, char **argv)
{
    tst_Log t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_log.moc"
