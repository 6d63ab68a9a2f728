// One step as one transaction run again on a conflict or a connection lost before COMMIT, and a
// commit whose answer was lost settled before anything is sent again.
#include "platform/db/RunTransaction.h"
#include "support/CuttingProxy.h"
#include "support/TestDatabase.h"

#include <QtTest>
#include <atomic>
#include <mutex>
#include <thread>

using testsupport::TestDatabase;

namespace {
// Two rows a step of either client adds to, one first and the other after.
void makeCounters(db::Connection &c)
{
    c.exec(QStringLiteral("create table counter (id int primary key, n int not null) engine=InnoDB"));
    c.exec(QStringLiteral("insert into counter values (1, 0), (2, 0)"));
}

void add(db::Connection &c, int id) { c.exec(QStringLiteral("update counter set n=n+1 where id=?"), {id}); }

void waitFor(const std::atomic<int> &v, int value)
{
    for (int i = 0; i < 1000 && v.load() < value; ++i)
        QThread::msleep(5);
}
}  // namespace

class tst_RunTransaction : public QObject {
    Q_OBJECT
private slots:
    // Two clients lock two rows in opposite orders: the server refuses one of them with a deadlock,
    // which runs again and is stored, and neither client is told anything.
    void aDeadlockIsRunAgainAndBothClientsAreStored()
    {
        TestDatabase t(false);
        auto setup = t.connect();
        makeCounters(*setup);
        std::atomic<int> firstLocks{0};
        std::atomic<int> runs{0};
        QStringList failures;
        std::mutex m;
        auto client = [&](int first, int second) {
            auto c = t.connect();
            try {
                db::runTransaction(*c, [&] {
                    const bool firstRun = runs.fetch_add(1) < 2;
                    add(*c, first);
                    if (firstRun) {
                        ++firstLocks;
                        waitFor(firstLocks, 2);  // each holds its first row: the second rows cross
                    }
                    add(*c, second);
                });
            } catch (const db::Error &e) {
                std::lock_guard<std::mutex> l(m);
                failures << e.text();
            }
        };
        std::thread a(client, 1, 2), b(client, 2, 1);
        a.join();
        b.join();
        QCOMPARE(failures, QStringList());
        QCOMPARE(runs.load(), 3);  // one of them ran twice
        QCOMPARE(setup->scalar(QStringLiteral("select group_concat(n order by id) from counter")).toString(),
                 QStringLiteral("2,2"));
    }

    // A lock held longer than the server waits (1205): the step runs again once the lock is free.
    void aLockWaitTimeoutIsRunAgain()
    {
        TestDatabase t(false);
        auto holder = t.connect();
        makeCounters(*holder);
        auto c = t.connect();
        c->exec(QStringLiteral("set session innodb_lock_wait_timeout=1"));
        holder->startTransaction();
        add(*holder, 1);
        std::thread release([&] {
            QThread::msleep(1300);
            holder->commit();
        });
        int runs = 0;
        db::runTransaction(
            *c,
            [&] {
                ++runs;
                add(*c, 1);
            },
            {}, db::RerunPolicy{6, 200});
        release.join();
        QVERIFY(runs >= 2);
        QCOMPARE(c->scalar(QStringLiteral("select n from counter where id=1")).toInt(), 2);
    }

    // A conflict that does not go away is told in Chinese after the runs, with the server's text.
    void aLastingConflictIsToldWithTheServersText()
    {
        TestDatabase t(false);
        auto c = t.connect();
        int runs = 0;
        try {
            db::runTransaction(
                *c,
                [&] {
                    ++runs;
                    throw db::Error(QStringLiteral(
                                        "Deadlock found when trying to get lock; try restarting transaction"),
                                    1213);
                },
                {}, db::RerunPolicy{4, 1});
            QFAIL("a lasting conflict ended as done");
        } catch (const db::Error &e) {
            QCOMPARE(runs, 4);
            QCOMPARE(e.code(), 1213);
            QVERIFY2(e.text().startsWith(QStringLiteral("数据正被其他用户同时修改")), qPrintable(e.text()));
            QVERIFY(e.text().contains(QStringLiteral("Deadlock found")));
        }
        QVERIFY(!c->inTransaction());
    }

    // Another error ends the step at once, rolled back; inside an open transaction the body joins it.
    void otherErrorsAndOpenTransactionsRunOnce()
    {
        TestDatabase t(false);
        auto c = t.connect();
        makeCounters(*c);
        int runs = 0;
        QVERIFY_THROWS_EXCEPTION(db::Error, db::runTransaction(*c, [&] {
                                     ++runs;
                                     add(*c, 1);
                                     c->exec(QStringLiteral("insert into counter values (1, 9)"));  // duplicate key
                                 }));
        QCOMPARE(runs, 1);
        QCOMPARE(c->scalar(QStringLiteral("select n from counter where id=1")).toInt(), 0);
        {
            db::Transaction outer(*c);
            db::runTransaction(*c, [&] { add(*c, 2); });
            QVERIFY(c->inTransaction());
            outer.commit();
        }
        QCOMPARE(c->scalar(QStringLiteral("select n from counter where id=2")).toInt(), 1);
    }

    // The server ends the session half way (a restart): what was sent is rolled back, so the step
    // runs again from its start on a new session and is stored once; the owner hears of no break.
    void aConnectionLostBeforeCommitRunsAgainOnANewSession()
    {
        TestDatabase t(false);
        auto admin = t.connect();
        makeCounters(*admin);
        auto c = t.connect();
        int heard = 0;
        c->setLostHandler([&](const db::Error &) { ++heard; });
        int runs = 0;
        db::runTransaction(*c, [&] {
            ++runs;
            add(*c, 1);
            if (runs == 1) {
                const QVariant id = c->scalar(QStringLiteral("select connection_id()"));
                admin->exec(QStringLiteral("kill connection ") + QString::number(id.toLongLong()));
                QThread::msleep(50);
            }
            add(*c, 2);
        });
        QCOMPARE(runs, 2);
        QCOMPARE(heard, 0);
        QVERIFY(c->lostHandler());  // heard again after the step
        QCOMPARE(admin->scalar(QStringLiteral("select group_concat(n order by id) from counter")).toString(),
                 QStringLiteral("1,1"));
    }

    // The answer to COMMIT is lost: the step asks whether its row is stored before sending anything
    // again; without a way to ask, it says that the outcome is not known. Either way the step's own
    // outcome is the one message: the owner hears of no break.
    void aLostCommitAnswerIsSettled_data()
    {
        QTest::addColumn<bool>("canAsk");
        QTest::newRow("asked") << true;
        QTest::newRow("no way to ask") << false;
    }
    void aLostCommitAnswerIsSettled()
    {
        QFETCH(bool, canAsk);
        TestDatabase t(false);
        auto admin = t.connect();
        admin->exec(QStringLiteral("create table doc (guid varchar(40) primary key, n int) engine=InnoDB"));
        testsupport::CuttingProxy proxy;
        db::Connection c;
        c.open(proxy.through(t.options()));
        int heard = 0;
        c.setLostHandler([&](const db::Error &) { ++heard; });
        proxy.cutAfterNextCommit();
        int runs = 0, asked = 0;
        auto body = [&] {
            ++runs;
            c.exec(QStringLiteral("insert into doc values (?, ?)"), {QStringLiteral("K1"), runs});
        };
        auto stored = [&] {
            ++asked;
            return c.scalar(QStringLiteral("select 1 from doc where guid=?"), {QStringLiteral("K1")}).isValid();
        };
        try {
            if (canAsk)
                db::runTransaction(c, body, stored);
            else
                db::runTransaction(c, body);
            QVERIFY(canAsk);
        } catch (const db::Error &e) {
            QVERIFY2(!canAsk, qPrintable(e.text()));
            QCOMPARE(e.code(), int(db::Error::CommitUnknown));
            QVERIFY2(e.text().contains(QStringLiteral("无法确认是否已保存")), qPrintable(e.text()));
        }
        QCOMPARE(proxy.cuts(), 1);
        QCOMPARE(runs, 1);
        QCOMPARE(asked, canAsk ? 1 : 0);
        QCOMPARE(heard, 0);
        QCOMPARE(admin->scalar(QStringLiteral("select group_concat(n) from doc")).toString(), QStringLiteral("1"));
    }

    // Not stored after all (the answer said so): the step runs again.
    void aLostCommitFoundNotStoredRunsAgain()
    {
        TestDatabase t(false);
        auto admin = t.connect();
        admin->exec(QStringLiteral("create table doc (guid varchar(40) primary key, n int) engine=InnoDB"));
        testsupport::CuttingProxy proxy;
        db::Connection c;
        c.open(proxy.through(t.options()));
        proxy.cutAfterNextCommit();
        int runs = 0;
        db::runTransaction(
            c,
            [&] {
                ++runs;
                c.exec(QStringLiteral("insert into doc values (?, ?)"), {QStringLiteral("K%1").arg(runs), runs});
            },
            [&] { return c.scalar(QStringLiteral("select 1 from doc where guid='K2'")).isValid(); });
        QCOMPARE(runs, 2);
        QCOMPARE(admin->scalar(QStringLiteral("select group_concat(n order by n) from doc")).toString(),
                 QStringLiteral("1,2"));
    }
};

QTEST_GUILESS_MAIN(tst_RunTransaction)
#include "tst_runtransaction.moc"
