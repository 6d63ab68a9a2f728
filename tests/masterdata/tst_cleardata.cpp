// Clearing business data: the nine groups, the right and the question, the employees "admin" and
// "test" kept, all chosen statements in one transaction, and the box that shows how far it is.

#include "AdminFixture.h"

#include "masterdata/uClearData.h"

#include "platform/ui/ProgressDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// The clearing window made through TfrmBaseEdit::create with no owner, owned by the returned
// pointer; it is not shown unless a test calls show.
std::unique_ptr<TfrmClearData> clearing()
{
    return std::unique_ptr<TfrmClearData>(TfrmBaseEdit::create<TfrmClearData>(nullptr));
}

// Puts one row in each table a box clears, so a count of 0 or 1 afterwards tells which ones were
// emptied. It adds two employees to the fixture's own, four in all, and renames the employee
// "test" and marks it deleted, so keeping it can only go by emp_no.
void fill(AdminFixture &f)
{
    f.addStore(QStringLiteral("01"), QStringLiteral("一号库"));
    f.c->exec(QStringLiteral("insert into tb_depart (depart_no, depart_name) values ('D1', '生产部')"));
    f.c->exec(
        QStringLiteral("insert into tb_employee (emp_no, emp_name, is_stop, del) values ('E1', '张三', 0, 0), "
                       "('E2', '李四', 1, 1)"));
    f.c->exec(QStringLiteral("update tb_employee set emp_name='改名', del=1 where emp_no='test'"));
    f.c->exec(QStringLiteral("insert into tb_unit (unit_name) values ('个')"));
    f.c->exec(QStringLiteral("insert into tb_customer (customer_no, customer_name) values ('C1', '客户')"));
    f.c->exec(QStringLiteral("insert into tb_goods (goods_no, goods_name) values ('G1', '螺丝')"));
    // Opening stock of 1 for goods 1 in warehouse 1; with the document below, which brings 2 into
    // the same warehouse, the stock starts at 3.
    f.c->exec(QStringLiteral(
        "insert into tb_store_begin (store_id, goods_id, quantity, price, amount) values (1, 1, 1, 1, 1)"));
    f.c->exec(QStringLiteral("insert into tb_in_out_main (sign, guid, in_store_id) values (0, 'G', 1)"));
    f.c->exec(QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity) values ('G', 1, 2)"));
    f.c->exec(QStringLiteral(
        "insert into tb_user_log (a_time, module, action, user_name) values (now(), '仓库', '浏览', 'x')"));
}

// What the progress box shows, seen every 20 ms while the clearing runs; also lets a test act then.
struct BoxWatch {
    // One sample of the box: its title, label, and the bar's value and maximum.
    struct Seen {
        QString title, text;
        int value, maximum;
    };
    QList<Seen> seen;
    QTimer timer;
    std::function<void()> whileShown;
    // The timer only fires while events are processed, here inside the modal loop of the clearing,
    // and only a ProgressDialog that is the active modal widget is sampled; whileShown then runs
    // on that same tick.
    BoxWatch()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<ui::ProgressDialog *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen << Seen{box->windowTitle(), box->label()->text(), box->bar()->value(), box->bar()->maximum()};
            if (whileShown)
                whileShown();
        });
        timer.start(20);
    }
    // Drops repeats that follow each other, so a label shown over many ticks is listed once; a
    // label that comes back later is listed again.
    QStringList texts() const
    {
        QStringList out;
        for (const Seen &s : seen)
            if (out.isEmpty() || out.last() != s.text)
                out << s.text;
        return out;
    }
};

}  // namespace

class tst_ClearData : public QObject {
    Q_OBJECT
private slots:
    // The nine group boxes, in this order and all unticked, with 确定 and cancel both enabled.
    void boxesInOrderAllClear()
    {
        AdminFixture f;
        f.signIn(1);
        auto w = clearing();
        QCOMPARE(w->windowTitle(), QStringLiteral("系统初始化"));
        QCOMPARE(w->cxGroupBox1->title(), QStringLiteral("选择要清除的数据"));
        QStringList captions;
        for (QCheckBox *b : w->cxGroupBox1->findChildren<QCheckBox *>()) {
            captions << b->text();
            QVERIFY(!b->isChecked());
        }
        QCOMPARE(captions,
                 (QStringList{QStringLiteral("仓库"), QStringLiteral("部门"), QStringLiteral("职员"),
                              QStringLiteral("计量单位"), QStringLiteral("往来单位"), QStringLiteral("货品"),
                              QStringLiteral("期初库存"), QStringLiteral("出入库单据"), QStringLiteral("操作日志")}));
        QCOMPARE(w->btnsave->text(), QStringLiteral("确定"));
        QVERIFY(w->btnsave->isEnabled());
        QVERIFY(w->btncancel->isEnabled());
    }

    // One row per box with the tables it must empty; the employee box is covered in
    // clearingEmployeesKeepsAdminAndTest.
    void eachBoxEmptiesItsTables_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("emptied");
        QTest::newRow("仓库") << QStringLiteral("cbStore") << QStringList{QStringLiteral("tb_store")};
        QTest::newRow("部门") << QStringLiteral("cbDepart") << QStringList{QStringLiteral("tb_depart")};
        QTest::newRow("计量单位") << QStringLiteral("cbUnit") << QStringList{QStringLiteral("tb_unit")};
        QTest::newRow("往来单位") << QStringLiteral("cbCustomer") << QStringList{QStringLiteral("tb_customer")};
        QTest::newRow("货品") << QStringLiteral("cbGoods") << QStringList{QStringLiteral("tb_goods")};
        QTest::newRow("期初库存") << QStringLiteral("cbStoreBegin") << QStringList{QStringLiteral("tb_store_begin")};
        QTest::newRow("出入库单据") << QStringLiteral(
            "cbBill") << QStringList{QStringLiteral("tb_in_out_main"), QStringLiteral("tb_in_out_detail")};
        QTest::newRow("操作日志") << QStringLiteral("cbUserLog") << QStringList{QStringLiteral("tb_user_log")};
    }
    // Ticking one box empties only its tables: every other table keeps its row, the employees stay
    // at 4, and the category and company tables keep their one row each.
    void eachBoxEmptiesItsTables()
    {
        QFETCH(QString, box);
        QFETCH(QStringList, emptied);
        AdminFixture f;
        f.signIn(1);
        fill(f);
        const QStringList all{QStringLiteral("tb_store"),       QStringLiteral("tb_depart"),
                              QStringLiteral("tb_unit"),        QStringLiteral("tb_customer"),
                              QStringLiteral("tb_goods"),       QStringLiteral("tb_store_begin"),
                              QStringLiteral("tb_in_out_main"), QStringLiteral("tb_in_out_detail"),
                              QStringLiteral("tb_user_log")};
        auto w = clearing();
        w->findChild<QCheckBox *>(box)->setChecked(true);
        f.p.answers << true;
        w->btnsave->click();
        QCOMPARE(f.p.last().title, QStringLiteral("清除数据"));
        QCOMPARE(f.p.last().text, QStringLiteral("清除数据执行成功!"));
        QCOMPARE(w->result(), int(QDialog::Accepted));
        for (const QString &t : all)
            QCOMPARE(f.count(t) == 0, emptied.contains(t));
        QCOMPARE(f.count(QStringLiteral("tb_employee")), 4);
        QCOMPARE(f.count(QStringLiteral("tb_goods_class")), 1);
        QCOMPARE(f.count(QStringLiteral("tb_company")), 1);
    }

    // Every employee except emp_no admin and test is removed, the row with a null emp_no too, even
    // though "test" was renamed and marked deleted; 5 rows become 2. The user table also drops to
    // 1 row.
    void clearingEmployeesKeepsAdminAndTest()
    {
        AdminFixture f;
        f.signIn(1);
        fill(f);
        f.c->exec(
            QStringLiteral("insert into tb_employee (emp_no, emp_name, is_stop, del) values (null, '无编号', 0, 0)"));
        const int users = f.addUser(QStringLiteral("王五"), QStringLiteral("pw"));
        Q_UNUSED(users);
        auto w = clearing();
        w->cbEmployee->setChecked(true);
        f.p.answers << true;
        w->btnsave->click();
        QCOMPARE(f.count(QStringLiteral("tb_employee")), 2);
        QCOMPARE(f.count(QStringLiteral("tb_employee"), QStringLiteral("emp_no in ('admin', 'test')")), 2);
        QCOMPARE(f.count(QStringLiteral("tb_user")), 1);
    }

    // left follows from 1 opening plus 2 received: clearing both gives 0, only documents leaves 1,
    // only opening stock leaves 2.
    void clearingKeepsTheStockOfWhatStays_data()
    {
        QTest::addColumn<bool>("begin");
        QTest::addColumn<bool>("bills");
        QTest::addColumn<double>("left");  // stock of goods 1 in warehouse 1: 1 opening + 2 received
        QTest::newRow("opening stock and documents") << true << true << 0.0;
        QTest::newRow("documents") << false << true << 1.0;
        QTest::newRow("opening stock") << true << false << 2.0;
    }
    void clearingKeepsTheStockOfWhatStays()
    {
        QFETCH(bool, begin);
        QFETCH(bool, bills);
        QFETCH(double, left);
        AdminFixture f;
        f.signIn(1);
        fill(f);
        // sp_store_goods fills temp_store_goods, a temporary table of its own session, so the sum
        // must be read on the same dm connection.
        const auto stock = [&] {
            f.dm->execSQL(QStringLiteral("call sp_store_goods(0, '', 0)"));
            return f.dm->FDConnection1.scalar(QStringLiteral("select ifnull(sum(quantity), 0) from temp_store_goods"))
                .toDouble();
        };
        QCOMPARE(stock(), 3.0);
        auto w = clearing();
        w->cbStoreBegin->setChecked(begin);
        w->cbBill->setChecked(bills);
        f.p.answers << true;
        w->btnsave->click();
        QCOMPARE(f.p.last().text, QStringLiteral("清除数据执行成功!"));
        QCOMPARE(stock(), left);
        // the balances kept are those a rebuild makes, and later deletes keep them again
        const QString balances = QStringLiteral(
            "select group_concat(concat_ws(':', store_id, goods_id, begin_quantity, "
            "in_quantity, out_quantity) order by store_id, goods_id) "
            "from tb_stock_balance");
        // The balances left by the clearing must equal what sp_stock_rebuild computes from the
        // rows kept; @stock_untracked, read on dm's connection, stays null.
        const QString kept = f.c->scalar(balances).toString();
        f.c->exec(QStringLiteral("call sp_stock_rebuild()"));
        QCOMPARE(f.c->scalar(balances).toString(), kept);
        QVERIFY(f.dm->FDConnection1.scalar(QStringLiteral("select @stock_untracked")).isNull());
        // Deleting through dm after the clearing still updates the stock, down to 0.
        f.dm->execSQL(QStringLiteral("delete from tb_store_begin"));
        f.dm->execSQL(QStringLiteral("delete from tb_in_out_detail"));
        QCOMPARE(stock(), 0.0);
    }

    // With no box ticked the question is still asked and success still reported, and nothing is
    // removed.
    void nothingTickedStillReportsSuccess()
    {
        AdminFixture f;
        f.signIn(1);
        fill(f);
        auto w = clearing();
        f.p.answers << true;
        w->btnsave->click();
        QCOMPARE(f.p.last().text, QStringLiteral("清除数据执行成功!"));
        QCOMPARE(f.count(QStringLiteral("tb_store")), 1);
        QCOMPARE(f.count(QStringLiteral("tb_user_log")), 1);
    }

    // Answering no leaves the window open and the warehouse row in place; the second click, signed
    // in without the delete right on 清除数据, gets the rights failure and clears nothing.
    void noAnswerOrNoRightClearsNothing()
    {
        AdminFixture f;
        f.signIn(1);
        fill(f);
        auto w = clearing();
        w->show();
        w->cbStore->setChecked(true);
        f.p.answers << false;
        w->btnsave->click();
        QVERIFY(w->isVisible());
        QCOMPARE(f.count(QStringLiteral("tb_store")), 1);

        f.signInOn(QStringLiteral("清除数据"), true, false);
        w->btnsave->click();
        QCOMPARE(f.p.last().title, QStringLiteral("权限验证失败"));
        QCOMPARE(f.count(QStringLiteral("tb_store")), 1);
        w->reject();
    }

    // The trigger fails on any delete of the log, after the other groups have run; the error box
    // carries its message, the window stays open, and all nine tables keep their row and the
    // employees stay at 4, so the earlier deletes were rolled back.
    void failingStatementLeavesEveryTableAsItWas()
    {
        AdminFixture f;
        f.signIn(1);
        fill(f);
        f.c->exec(
            QStringLiteral("create trigger tr_log_refuse before delete on tb_user_log for each row "
                           "signal sqlstate '45000' set message_text = '日志不能删除'"));
        auto w = clearing();
        w->show();
        for (QCheckBox *b : w->cxGroupBox1->findChildren<QCheckBox *>())
            b->setChecked(true);
        f.p.answers << true;
        w->btnsave->click();
        QCOMPARE(f.p.last().kind, QStringLiteral("error"));
        QVERIFY(f.p.last().text.contains(QStringLiteral("日志不能删除")));
        QVERIFY(!f.p.texts().contains(QStringLiteral("清除数据执行成功!")));
        QVERIFY(w->isVisible());
        for (const char *t : {"tb_store", "tb_depart", "tb_unit", "tb_customer", "tb_goods", "tb_store_begin",
                              "tb_in_out_main", "tb_in_out_detail", "tb_user_log"})
            QCOMPARE(f.count(QLatin1String(t)), 1);
        QCOMPARE(f.count(QStringLiteral("tb_employee")), 4);
        QVERIFY(f.dm->FDConnection1.scalar(QStringLiteral("select @stock_untracked")).isNull());
        w->reject();
    }

    // While the clearing runs its box names the group under way and its bar moves with the ids passed
    // of the tables that grow (the log here: two ranges of ids, the second all but its last id).
    void aBoxShowsHowFarTheClearingIs()
    {
        AdminFixture f;
        f.signIn(1);
        fill(f);
        // A second log row at id 20001 gives the log the two id ranges the bar is measured over.
        f.c->exec(
            QStringLiteral("insert into tb_user_log (id, a_time, module, action, user_name) values (20001, now(), "
                           "'仓库', '浏览', 'x')"));
        // Each deleted row of the opening stock and of the log sleeps 0.3 s, so the box is up
        // across many 20 ms ticks while those groups run.
        f.c->exec(
            QStringLiteral("create trigger tr_begin_slow before delete on tb_store_begin for each row do sleep(0.3)"));
        f.c->exec(QStringLiteral("create trigger tr_log_slow before delete on tb_user_log for each row do sleep(0.3)"));
        auto w = clearing();
        w->show();
        for (QCheckBox *b : w->cxGroupBox1->findChildren<QCheckBox *>())
            b->setChecked(true);
        f.p.answers << true;
        BoxWatch watch;
        w->btnsave->click();
        QVERIFY(!watch.seen.isEmpty());
        for (const BoxWatch::Seen &s : watch.seen)
            QCOMPARE(s.title, QStringLiteral("清除数据"));
        const QStringList texts = watch.texts();
        QVERIFY2(texts.contains(QStringLiteral("正在清除期初库存…")), qPrintable(texts.join(QLatin1Char(' '))));
        QVERIFY2(texts.contains(QStringLiteral("正在清除操作日志…")), qPrintable(texts.join(QLatin1Char(' '))));
        QVERIFY(texts.indexOf(QStringLiteral("正在清除期初库存…"))
                < texts.indexOf(QStringLiteral("正在清除操作日志…")));
        int last = 0;
        bool beginAtNone = false, logUnderWay = false, logAlmostDone = false;
        for (const BoxWatch::Seen &s : watch.seen) {
            // Samples before the maximum is known are skipped; the rest must never go back.
            if (s.maximum == 0)  // not known yet
                continue;
            QVERIFY(s.value >= last);
            last = s.value;
            beginAtNone |= s.text == QStringLiteral("正在清除期初库存…") && s.value == 0;
            logUnderWay |= s.text == QStringLiteral("正在清除操作日志…") && s.value < s.maximum / 100;
            logAlmostDone |= s.text == QStringLiteral("正在清除操作日志…") && s.value > s.maximum * 9 / 10
                             && s.value < s.maximum;
        }
        QVERIFY(beginAtNone);
        QVERIFY(logUnderWay);
        QVERIFY(logAlmostDone);
        QCOMPARE(f.p.last().text, QStringLiteral("清除数据执行成功!"));
        // Once done the box is closed and tb_clear_progress is emptied along with the cleared
        // tables.
        QVERIFY(!qobject_cast<ui::ProgressDialog *>(QApplication::activeModalWidget()));
        for (const char *t : {"tb_store_begin", "tb_in_out_detail", "tb_user_log", "tb_clear_progress"})
            QCOMPARE(f.count(QLatin1String(t)), 0);
    }

    // The clearing's own connection stopped in the middle: a killed statement leaves every table as it
    // was, the clerk gets the error box and the window clears on the next try; a killed connection
    // was rolled back by the server and the clearing runs again to its end.
    void aClearingStoppedOnItsConnection_data()
    {
        // kill is a statement with %1 for the connection id; cleared tells whether the clearing is
        // expected to end with the tables emptied.
        QTest::addColumn<QString>("kill");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("statement") << QStringLiteral("kill query %1") << false;
        QTest::newRow("connection") << QStringLiteral("kill connection %1") << true;
    }
    void aClearingStoppedOnItsConnection()
    {
        QFETCH(QString, kill);
        QFETCH(bool, cleared);
        AdminFixture f;
        f.signIn(1);
        fill(f);
        f.c->exec(QStringLiteral("create trigger tr_log_slow before delete on tb_user_log for each row do sleep(1)"));
        auto w = clearing();
        w->show();
        for (QCheckBox *b : w->cxGroupBox1->findChildren<QCheckBox *>())
            b->setChecked(true);
        f.p.answers << true;
        BoxWatch watch;
        QVariant killed;
        // Runs on each tick of the box until a kill is sent. Read uncommitted lets the test's
        // connection see the progress row the clearing's open transaction has written, and
        // connection_id gives the connection to kill; it kills only once.
        watch.whileShown = [&] {
            if (killed.isValid())
                return;
            f.c->exec(QStringLiteral("set transaction isolation level read uncommitted"));
            const QVariant id = f.c->scalar(
                QStringLiteral("select connection_id from tb_clear_progress where step = 9"));
            if (!id.isValid())
                return;
            killed = id;
            f.c->exec(kill.arg(id.toString()));
        };
        w->btnsave->click();
        QVERIFY(killed.isValid());
        // In both cases no row is left in tb_clear_progress or tb_stock_setwise.
        QCOMPARE(f.count(QStringLiteral("tb_clear_progress")), 0);
        QCOMPARE(f.count(QStringLiteral("tb_stock_setwise")), 0);
        if (cleared) {
            QCOMPARE(f.p.last().text, QStringLiteral("清除数据执行成功!"));
            QCOMPARE(f.count(QStringLiteral("tb_user_log")), 0);
            return;
        }
        // A killed statement ends in the error box with every table and the 4 employees as they
        // were and the window still open.
        QCOMPARE(f.p.last().kind, QStringLiteral("error"));
        QVERIFY(!f.p.texts().contains(QStringLiteral("清除数据执行成功!")));
        QVERIFY(w->isVisible());
        for (const char *t : {"tb_store", "tb_depart", "tb_unit", "tb_customer", "tb_goods", "tb_store_begin",
                              "tb_in_out_main", "tb_in_out_detail", "tb_user_log"})
            QCOMPARE(f.count(QLatin1String(t)), 1);
        QCOMPARE(f.count(QStringLiteral("tb_employee")), 4);

        // The retry must not be killed again, and without the slow trigger it runs to its end.
        watch.whileShown = {};
        f.c->exec(QStringLiteral("drop trigger tr_log_slow"));
        f.p.answers << true;
        w->btnsave->click();
        QCOMPARE(f.p.last().text, QStringLiteral("清除数据执行成功!"));
        QCOMPARE(f.count(QStringLiteral("tb_in_out_detail")), 0);
        QCOMPARE(f.count(QStringLiteral("tb_user_log")), 0);
    }
};

// Returns what QTest::qExec reports; main adds it to the totals of the other administration tests.
int runClearDataTests(int argc, char **argv)
{
    tst_ClearData t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_cleardata.moc"
