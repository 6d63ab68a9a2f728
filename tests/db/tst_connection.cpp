/*
 * Exercises db::Connection against a live server that TestDatabase sets up: typed values, errors,
 * transactions, reconnection, kept prepared statements, packet limits, procedure calls and host
 * lists. Slots that touch the server each build their own TestDatabase and connections, so nothing
 * carries over from one slot to the next. Server-side events are staged by two helpers.
 * killSession ends another session as a restart would. forgetLastStatement goes through the raw
 * client handle to drop a prepared statement while the session lives on. Several slots read
 * prepareCount, connection_id() and handler counters to tell a reused statement from a new
 * prepare, and a reconnection from the same session.
 */
#include "support/Checked.h"
#include "support/TestDatabase.h"

#include <mysql.h>

#include <QDate>
#include <QTcpServer>
#include <QtTest>
#include <thread>
#include <type_traits>

using testsupport::TestDatabase;

// Transaction is held per scope and ends on destruction, as the rollback slots show; this check
// makes any copy, which would end the same transaction twice, fail to compile.
static_assert(!std::is_copy_constructible_v<db::Transaction> && !std::is_copy_assignable_v<db::Transaction>);

namespace {
// Ends the session of another connection from the server side, as a server restart does.
void killSession(db::Connection &admin, const QVariant &id)
{
    // The id is turned into digits and joined into the statement text; the poll that follows binds
    // it as a parameter instead.
    admin.exec(QStringLiteral("kill connection ") + QString::number(id.toLongLong()));
    // The session may still be listed right after kill, so this polls the process list every 10
    // ms, up to 200 times (about two seconds), until the id is gone; if it stays, the helper
    // returns anyway and the caller's checks decide.
    for (int i = 0;
         i < 200
         && admin.scalar(QStringLiteral("select count(*) from information_schema.processlist where id=?"), {id}).toInt()
                > 0;
         ++i)
        QThread::msleep(10);
}
// Makes the server forget the statement this session prepared last before the call, as a Galera node
// replaying a transaction of the session can: the session and its transaction stay.
void forgetLastStatement(db::Connection &c)
{
    // A throwaway statement prepared on the same session shows the id the server hands out next;
    // the code takes the id one below it as that of the statement prepared last before the call.
    MYSQL_STMT *probe = mysql_stmt_init(c.handle());
    // 8 is the byte length of "select 1". A failing QVERIFY in this void helper only returns from
    // it, which is why the caller wraps the call in CHECKED.
    QVERIFY(mysql_stmt_prepare(probe, "select 1", 8) == 0);
    const unsigned long last = probe->stmt_id - 1;
    mysql_stmt_close(probe);
    // This second handle is prepared only to own an id: once that id is swapped, its close is what
    // tells the server to drop the last statement.
    MYSQL_STMT *gone = mysql_stmt_init(c.handle());
    QVERIFY(mysql_stmt_prepare(gone, "select 1", 8) == 0);
    const unsigned long own = gone->stmt_id;
    gone->stmt_id = last;  // its close tells the server to drop that one
    mysql_stmt_close(gone);
    // gone's own id is still prepared on the server; a fresh handle given that id and marked
    // prepared makes mysql_stmt_close send a close for it too, so the helper leaves no statement
    // of its own behind.
    MYSQL_STMT *rest = mysql_stmt_init(c.handle());
    rest->stmt_id = own;
    rest->state = MYSQL_STMT_PREPARED;
    mysql_stmt_close(rest);
}
}  // namespace

class tst_Connection : public QObject {
    Q_OBJECT
private slots:
    // The same row is read once by a query without parameters and once by one with a bound id;
    // both must give the same typed values and column metadata.
    void typedValuesBothProtocols()
    {
        TestDatabase t(false);
        auto c = t.connect();
        // The columns cover text, date, datetime, decimal, double, a boolean tinyint, a blob,
        // time, and datetime with milliseconds.
        c->exec(QStringLiteral(
            "create table t (id int auto_increment primary key, n varchar(30), d date, "
            "dt datetime, q decimal(20,10), f double, b tinyint(1), bl longblob, tm time, ms datetime(3))"));
        // Seven placeholders take seven values, while tm and ms are literals in the text. The name
        // holds a quote and SQL comment markers; reading it back verbatim from a table that still
        // exists shows it went in as data. The blob starts with a zero byte, so it is built with
        // an explicit length of 3.
        c->exec(QStringLiteral("insert into t (n,d,dt,q,f,b,bl,tm,ms) values (?,?,?,?,?,?,?,'08:05:07','2022-09-14 "
                               "23:59:58.250')"),
                {QStringLiteral("仓库'; drop table t; --"), QDate(2022, 9, 14),
                 QDateTime(QDate(2022, 9, 14), QTime(8, 5, 7)), 2.675, 0.1, true, QByteArray("\0\1\2", 3)});
        // The table is new, so its first auto-increment id is 1.
        QCOMPARE(c->lastInsertId(), 1ull);
        for (bool prepared : {false, true}) {
            const db::Result r = prepared ? c->query(QStringLiteral("select * from t where id=?"), {1})
                                          : c->query(QStringLiteral("select * from t"));
            QCOMPARE(r.rowCount(), 1);
            QCOMPARE(r.value(0, QStringLiteral("n")).toString(), QStringLiteral("仓库'; drop table t; --"));
            QCOMPARE(r.value(0, QStringLiteral("d")).toDate(), QDate(2022, 9, 14));
            QCOMPARE(r.value(0, QStringLiteral("dt")).toDateTime(), QDateTime(QDate(2022, 9, 14), QTime(8, 5, 7)));
            // decimal(20,10) holds 2.675 exactly, so its conversion to double compares equal to
            // the same literal.
            QCOMPARE(r.value(0, QStringLiteral("q")).toDouble(), 2.675);
            QCOMPARE(r.value(0, QStringLiteral("f")).toDouble(), 0.1);
            QCOMPARE(r.value(0, QStringLiteral("b")).toInt(), 1);
            QCOMPARE(r.value(0, QStringLiteral("bl")).toByteArray(), QByteArray("\0\1\2", 3));
            QCOMPARE(r.value(0, QStringLiteral("tm")).toTime(), QTime(8, 5, 7));
            // The stored value has .250 seconds, but the expected time has whole seconds only, so
            // the value read back must carry no milliseconds.
            QCOMPARE(r.value(0, QStringLiteral("ms")).toDateTime(), QDateTime(QDate(2022, 9, 14), QTime(23, 59, 58)));
            // Column 0 is id: its metadata names the base table and carries the primary key and
            // auto-increment flags.
            QCOMPARE(r.columns[0].orgTable, QStringLiteral("t"));
            QVERIFY(r.columns[0].primaryKey());
            QVERIFY(r.columns[0].autoIncrement());
        }
    }

    // A null read back must still carry its column's type (QDate for the date column), not be an
    // untyped QVariant.
    void nullsKeepTheirType()
    {
        TestDatabase t(false);
        auto c = t.connect();
        c->exec(QStringLiteral("create table t (id int primary key, d date, n int)"));
        c->exec(QStringLiteral("insert into t values (1, null, null)"));
        // The row is read through a query with a bound parameter.
        const db::Result r = c->query(QStringLiteral("select d, n from t where id=?"), {1});
        QVERIFY(r.value(0, 0).isNull());
        QCOMPARE(r.value(0, 0).typeId(), int(QMetaType::QDate));
        QVERIFY(r.value(0, 1).isNull());
    }

    // A server error comes back as db::Error with the server's text and error number; 1146 is
    // MySQL's code for a table that does not exist.
    void errorsCarryServerText()
    {
        TestDatabase t(false);
        auto c = t.connect();
        try {
            c->exec(QStringLiteral("select * from missing_table"));
            QFAIL("no error");
        } catch (const db::Error &e) {
            QVERIFY(e.text().contains(QStringLiteral("missing_table")));
            QCOMPARE(e.code(), 1146);
        }
        // the connection stays usable
        QCOMPARE(c->scalar(QStringLiteral("select 1")).toInt(), 1);
    }

    // A Transaction that leaves its scope without commit rolls back. The table is InnoDB because a
    // non-transactional engine would keep the row.
    void transactionRollsBackUnlessCommitted()
    {
        TestDatabase t(false);
        auto c = t.connect();
        c->exec(QStringLiteral("create table t (id int primary key) engine=InnoDB"));
        {
            db::Transaction tr(*c);
            c->exec(QStringLiteral("insert into t values (?)"), {1});
        }
        // The first scope ended without commit, so its row is gone.
        QCOMPARE(c->scalar(QStringLiteral("select count(*) from t")).toInt(), 0);
        {
            db::Transaction tr(*c);
            c->exec(QStringLiteral("insert into t values (?)"), {2});
            tr.commit();
        }
        QCOMPARE(c->scalar(QStringLiteral("select count(*) from t")).toInt(), 1);
    }

    // Each row gives whether the inner and the outer scope commit, and how many rows another
    // connection then sees.
    void anInnerTransactionJoinsTheOuter_data()
    {
        QTest::addColumn<bool>("innerCommits");
        QTest::addColumn<bool>("outerCommits");
        QTest::addColumn<int>("rows");
        QTest::newRow("both commit") << true << true << 2;
        QTest::newRow("the inner fails: the outer's row goes too") << false << true << 0;
        QTest::newRow("the outer rolls back what the inner committed") << true << false << 0;
    }
    // Two Transaction objects on one connection form one server transaction. Only the outer commit
    // makes rows visible, and an inner scope that ends without commit spoils the whole.
    void anInnerTransactionJoinsTheOuter()
    {
        QFETCH(bool, innerCommits);
        QFETCH(bool, outerCommits);
        QFETCH(int, rows);
        TestDatabase t(false);
        auto c = t.connect();
        // A second session, so visibility is judged from outside c's transaction.
        auto other = t.connect();
        c->exec(QStringLiteral("create table t (id int primary key) engine=InnoDB"));
        {
            db::Transaction outer(*c);
            c->exec(QStringLiteral("insert into t values (?)"), {1});
            {
                // Opened while the outer is live, so it joins the outer rather than starting its
                // own.
                db::Transaction inner(*c);
                c->exec(QStringLiteral("insert into t values (?)"), {2});
                if (innerCommits)
                    inner.commit();
            }
            // Whatever the inner did, the connection counts as in a transaction until the outer
            // scope ends.
            QVERIFY(c->inTransaction());
            // nothing is visible outside before the outermost commits
            QCOMPARE(other->scalar(QStringLiteral("select count(*) from t")).toInt(), 0);
            if (!innerCommits) {
                // the rest of a transaction an inner failure ended runs nothing and cannot commit
                try {
                    c->exec(QStringLiteral("insert into t values (?)"), {3});
                    QFAIL("a statement ran in a rolled back transaction");
                } catch (const db::Error &e) {
                    QCOMPARE(e.code(), int(db::Error::TransactionRolledBack));
                }
                // The outer commit must throw as well; the outer then leaves its scope
                // uncommitted.
                QVERIFY_THROWS_EXCEPTION(db::Error, outer.commit());
            } else if (outerCommits) {
                outer.commit();
            }
        }
        // Both scopes are gone, so in every row the connection must report no transaction.
        QVERIFY(!c->inTransaction());
        QCOMPARE(other->scalar(QStringLiteral("select count(*) from t")).toInt(), rows);
        // the connection works on normally
        {
            // After any of the three endings, a fresh scope must work and commit normally.
            db::Transaction tr(*c);
            c->exec(QStringLiteral("insert into t values (?)"), {9});
            tr.commit();
        }
        QCOMPARE(other->scalar(QStringLiteral("select count(*) from t where id=9")).toInt(), 1);
    }

    // A session killed while idle is opened again by the next statement, which then runs: the
    // reconnect handler fires once and the lost handler never.
    void aSessionEndedByTheServerIsOpenedAgainAtTheNextStatement()
    {
        TestDatabase t(false);
        auto c = t.connect();
        auto admin = t.connect();
        int reconnects = 0, losses = 0;
        // The handler runs on the new session and creates a temporary table. Temporary tables
        // belong to one session, so finding it later proves the set-up ran where c now works.
        c->setReconnectHandler([&]() {
            ++reconnects;
            c->exec(QStringLiteral("create temporary table tmp (x int)"));
        });
        c->setLostHandler([&](const db::Error &) { ++losses; });
        const QVariant first = c->scalar(QStringLiteral("select connection_id()"));
        // Kills c's session from the admin connection and waits until it is gone.
        killSession(*admin, first);
        // This statement meets the dead session; a different connection_id shows it ran on a new
        // one.
        const QVariant second = c->scalar(QStringLiteral("select connection_id()"));
        QVERIFY(second.toLongLong() != first.toLongLong());
        QCOMPARE(reconnects, 1);
        QCOMPARE(losses, 0);  // nothing was under way
        // the session's set-up ran on the new connection
        QCOMPARE(c->scalar(QStringLiteral("select count(*) from tmp")).toInt(), 0);
    }

    // A write's prepared statement is kept for its next run: a refused row, a changed table and a
    // new session leave the next runs of the same text working.
    void aWriteRunAgainWorksAfterARefusalATableChangeAndANewSession()
    {
        // Every run uses the same insert text. Between runs come a duplicate key, a column added
        // by another session, and the session being killed.
        TestDatabase t(false);
        auto c = t.connect();
        auto admin = t.connect();
        c->exec(QStringLiteral("create table t (id int primary key, v int)"));
        const QString insert = QStringLiteral("insert into t (id, v) values (?, ?)");
        c->exec(insert, {1, 1});
        try {
            // Key 1 is taken, so this run is refused, and row 1 keeps v = 1.
            c->exec(insert, {1, 2});
            QFAIL("a duplicate key was accepted");
        } catch (const db::Error &e) {
            QVERIFY(e.duplicateKey());
        }
        c->exec(insert, {2, 2});
        // Run from another session, with the table qualified by the test database's name.
        admin->exec(QStringLiteral("alter table `%1`.t add column w int default 7").arg(t.name()));
        c->exec(insert, {3, 3});
        killSession(*admin, c->scalar(QStringLiteral("select connection_id()")));
        c->exec(insert, {4, 4});
        // Expected: ids 1 to 4, each with v equal to its id, and w = 7 in all four rows. The
        // insert never names w, so the default fills rows written before the column existed as
        // well as after.
        const db::Result r = c->query(QStringLiteral("select id, v, w from t order by id"));
        QCOMPARE(r.rowCount(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(r.value(i, 0).toInt(), i + 1);
            QCOMPARE(r.value(i, 1).toInt(), i + 1);
            QCOMPARE(r.value(i, 2).toInt(), 7);
        }
    }

    // prepareCount is read as a counter of the prepares this connection sent; how much it grows
    // tells a reused kept statement from one prepared again.
    void aStatementRunAgainIsPreparedOnceAndStillWorksAfterAReconnect()
    {
        TestDatabase t(false);
        auto c = t.connect();
        auto admin = t.connect();
        c->exec(QStringLiteral("create table t (id int primary key, n varchar(20)) engine=InnoDB"));
        const QString insert = QStringLiteral("insert into t (id, n) values (?, ?)");
        const quint64 before = c->prepareCount();
        for (int i = 1; i <= 5; ++i)
            c->exec(insert, {i, QStringLiteral("行%1").arg(i)});
        // Five runs of one text cost one prepare: runs two to five reuse the kept statement.
        QCOMPARE(c->prepareCount() - before, 1ull);

        // the server forgets the session's statements with the session
        killSession(*admin, c->scalar(QStringLiteral("select connection_id()")));
        c->exec(insert, {6, QStringLiteral("行6")});
        c->exec(insert, {7, QStringLiteral("行7")});
        // Two runs on the new session add one prepare: the first run prepares, the second reuses.
        QCOMPARE(c->prepareCount() - before, 2ull);  // once more on the new session
        QCOMPARE(admin->scalar(QStringLiteral("select group_concat(n order by id) from t")).toString(),
                 QStringLiteral("行1,行2,行3,行4,行5,行6,行7"));

        // and after the connection was closed and opened again
        c->open(c->options());
        c->exec(insert, {8, QStringLiteral("行8")});
        QCOMPARE(admin->scalar(QStringLiteral("select n from t where id=8")).toString(), QStringLiteral("行8"));
    }

    void aStatementThatFailedIsPreparedAgain()
    {
        TestDatabase t(false);
        auto c = t.connect();
        c->exec(QStringLiteral("create table t (id int primary key) engine=InnoDB"));
        const QString insert = QStringLiteral("insert into t (id) values (?)");
        c->exec(insert, {1});
        // before is read after a successful first run, so that first prepare is not counted.
        const quint64 before = c->prepareCount();
        try {
            c->exec(insert, {1});
            QFAIL("a duplicate key went in");
        } catch (const db::Error &e) {
            QVERIFY2(e.duplicateKey(), qPrintable(e.text()));
        }
        c->exec(insert, {2});
        // One prepare between before and here: after the refused run, the next run of the same
        // text prepared again.
        QCOMPARE(c->prepareCount() - before, 1ull);
        QCOMPARE(c->scalar(QStringLiteral("select count(*) from t")).toInt(), 2);
    }

    // A kept statement the server no longer knows is prepared again inside the open transaction,
    // and the transaction keeps rows 2 and 3.
    void aKeptStatementTheServerForgotIsPreparedAgainInsideTheTransaction()
    {
        TestDatabase t(false);
        auto c = t.connect();
        c->exec(QStringLiteral("create table t (id int primary key) engine=InnoDB"));
        const QString insert = QStringLiteral("insert into t (id) values (?)");
        c->exec(insert, {1});
        {
            db::Transaction tr(*c);
            c->exec(insert, {2});
            // Drops, on the server only, the last statement the session prepared.
            CHECKED(forgetLastStatement(*c));
            const quint64 before = c->prepareCount();
            c->exec(insert, {3});
            // Exactly one new prepare: the run found its statement gone and prepared it once more
            // without ending the transaction, as the committed 1,2,3 shows.
            QCOMPARE(c->prepareCount() - before, 1ull);
            tr.commit();
        }
        QCOMPARE(c->scalar(QStringLiteral("select group_concat(id order by id) from t")).toString(),
                 QStringLiteral("1,2,3"));
    }

    // The table changes under a kept insert and a kept select; the columns they accept and return
    // must follow the change.
    void aKeptStatementFollowsAChangeOfItsTable()
    {
        TestDatabase t(false);
        auto c = t.connect();
        c->exec(QStringLiteral("create table t (id int primary key, n varchar(5))"));
        const QString insert = QStringLiteral("insert into t (id, n) values (?, ?)");
        const QString select = QStringLiteral("select * from t where id=?");
        c->exec(insert, {1, QStringLiteral("短")});
        // Two columns before the change.
        QCOMPARE(c->query(select, {1}).columns.size(), 2);

        // Adds q with a default of 2.5 and widens n from 5 to 200 characters.
        c->exec(QStringLiteral("alter table t add column q decimal(10,2) not null default 2.5, modify n varchar(200)"));
        const quint64 before = c->prepareCount();
        c->exec(insert, {2, QStringLiteral("长").repeated(150)});  // too long for the old column
        QCOMPARE(c->prepareCount(), before);                       // the kept one; the server prepares it again itself
        // The kept select now reports three columns, with q filled from its default.
        const db::Result r = c->query(select, {2});
        QCOMPARE(r.columns.size(), 3);
        QCOMPARE(r.value(0, QStringLiteral("q")).toDouble(), 2.5);
        QCOMPARE(r.value(0, QStringLiteral("n")).toString(), QStringLiteral("长").repeated(150));

        // The table is emptied first, so changing n to int has no text rows to convert.
        c->exec(QStringLiteral("delete from t"));
        c->exec(QStringLiteral("alter table t drop column q, modify n int"));
        // n is now int, so 33 goes in as a number.
        c->exec(insert, {3, 33});
        const db::Result after = c->query(select, {3});
        QCOMPARE(after.columns.size(), 2);
        QCOMPARE(after.indexOf(QStringLiteral("q")), -1);
        // The int column comes back as LongLong, so the kept select picked up the new column type.
        QCOMPARE(after.value(0, QStringLiteral("n")).typeId(), int(QMetaType::LongLong));
        QCOMPARE(after.value(0, QStringLiteral("n")).toInt(), 33);
    }

    // One parameterised insert and twenty different update texts, each update run twice, must all
    // run right however many statements are kept.
    void moreWritesThanAreKeptAllRunRight()
    {
        TestDatabase t(false);
        auto c = t.connect();
        c->exec(QStringLiteral("create table t (id int primary key, v int)"));
        // One insert text, run twenty times with different values.
        for (int i = 0; i < 20; ++i)
            c->exec(QStringLiteral("insert into t (id, v) values (?, ?)"), {i, 0});
        // The id is written into the text, which makes twenty different statements, each run in
        // both rounds.
        for (int round = 1; round <= 2; ++round)
            for (int i = 0; i < 20; ++i)
                c->exec(QStringLiteral("update t set v=v+? where id=%1").arg(i), {i});
        // Each row i gets i added twice: 2 × (0 + 1 + … + 19) = 2 × 190 = 380.
        QCOMPARE(c->scalar(QStringLiteral("select sum(v) from t")).toInt(), 2 * 190);
    }

    // A statement under way when its session ends is reported as lost and is not run again after
    // the reconnection.
    void aStatementCutOffIsReportedAndNotSentAgain()
    {
        TestDatabase t(false);
        auto c = t.connect();
        auto admin = t.connect();
        c->exec(QStringLiteral("create table t (id int auto_increment primary key, x int) engine=InnoDB"));
        QStringList lost;
        c->setLostHandler([&](const db::Error &e) { lost << e.text(); });
        const QVariant id = c->scalar(QStringLiteral("select connection_id()"));
        // Kills c's session about half a second into the five-second sleep, while the insert is
        // still running.
        std::thread killer([&]() {
            QThread::msleep(500);
            killSession(*admin, id);
        });
        try {
            // The insert sits in sleep(5) before it can write its row.
            c->exec(QStringLiteral("insert into t (x) select sleep(5)"));
            // The thread is joined on both paths before leaving, because QFAIL returns at once and
            // destroying a joinable std::thread terminates the program.
            killer.join();
            QFAIL("the cut-off statement reported success");
        } catch (const db::Error &e) {
            killer.join();
            // The error must report a lost connection and carry the expected wording.
            QVERIFY2(e.connectionLost(), qPrintable(e.text()));
            QVERIFY2(e.text().contains(QStringLiteral("连接中断")), qPrintable(e.text()));
        }
        // The lost handler ran once, for the cut-off statement.
        QCOMPARE(lost.size(), 1);
        // No row: the insert was not sent again on the new session.
        QCOMPARE(c->scalar(QStringLiteral("select count(*) from t")).toInt(), 0);
        // And this statement ran on a new session.
        QVERIFY(c->scalar(QStringLiteral("select connection_id()")).toLongLong() != id.toLongLong());
    }

    // A session killed inside a Transaction must not let later statements run on a reconnected
    // session, where the first half of the work is gone.
    void aTransactionLostWithItsConnectionIsNotContinuedOnANewOne()
    {
        TestDatabase t(false);
        auto c = t.connect();
        auto admin = t.connect();
        c->exec(QStringLiteral("create table t (id int primary key) engine=InnoDB"));
        {
            db::Transaction tr(*c);
            c->exec(QStringLiteral("insert into t values (?)"), {1});
            // Row 1 exists only in the killed session's transaction.
            killSession(*admin, c->scalar(QStringLiteral("select connection_id()")));
            try {
                c->exec(QStringLiteral("insert into t values (?)"), {2});
                QFAIL("the second half of a lost transaction ran");
            } catch (const db::Error &e) {
                // The statement is refused with LostInTransaction instead of running on its own
                // after a reconnect.
                QCOMPARE(e.code(), int(db::Error::LostInTransaction));
            }
            QVERIFY_THROWS_EXCEPTION(db::Error, tr.commit());
        }
        // Row 1 went with the killed session.
        QCOMPARE(c->scalar(QStringLiteral("select count(*) from t")).toInt(), 0);
        {
            // Once that scope has ended, a new Transaction works normally.
            db::Transaction tr(*c);
            c->exec(QStringLiteral("insert into t values (?)"), {3});
            tr.commit();
        }
        QCOMPARE(admin->scalar(QStringLiteral("select group_concat(id) from t")).toString(), QStringLiteral("3"));
    }

    // A value of exactly maxPacket bytes, plus the rest of the statement, is over the limit. It is
    // refused with PacketTooLarge and the session stays.
    void aStatementOverTheServersLimitIsRefusedBeforeSending()
    {
        TestDatabase t(false);
        auto c = t.connect();
        c->exec(QStringLiteral("create table t (id int primary key, b longblob)"));
        const QVariant id = c->scalar(QStringLiteral("select connection_id()"));
        // maxPacket comes from the connection and must be positive for the sizes below to mean
        // anything.
        const quint64 limit = c->maxPacket();
        QVERIFY(limit > 0);
        try {
            c->exec(QStringLiteral("insert into t values (?, ?)"), {1, QByteArray(int(limit), 'x')});
            QFAIL("sent");
        } catch (const db::Error &e) {
            QCOMPARE(e.code(), int(db::Error::PacketTooLarge));
            QVERIFY2(e.text().contains(QStringLiteral("MB")), qPrintable(e.text()));
        }
        // the same connection goes on, and a large value under the limit still goes in
        QCOMPARE(c->scalar(QStringLiteral("select connection_id()")), id);
        // Half the limit leaves room for the rest of the statement, so it goes in on the same
        // session.
        c->exec(QStringLiteral("insert into t values (?, ?)"), {2, QByteArray(int(limit / 2), 'y')});
        // length(b) counts bytes, so it must equal limit / 2.
        QCOMPARE(c->scalar(QStringLiteral("select length(b) from t where id=2")).toULongLong(), limit / 2);
    }

    // call passes the in values and returns as many out values as its last argument asks for, in
    // the order they are declared.
    void callWithOutParameters()
    {
        TestDatabase t(false);
        auto c = t.connect();
        // The procedure also returns a one-row result set, which the call must consume before the
        // next statement.
        c->exec(
            QStringLiteral("create procedure p(in a int, in b varchar(10), out x double, out y varchar(20)) "
                           "begin set x = a * 1.5; set y = concat(b, '!'); select 1; end"));
        const QVariantList out = c->call(QStringLiteral("p"), {4, QStringLiteral("库")}, 2);
        QCOMPARE(out.size(), 2);
        // a = 4 gives x = 4 × 1.5 = 6.0.
        QCOMPARE(out[0].toDouble(), 6.0);
        QCOMPARE(out[1].toString(), QStringLiteral("库!"));
        // the connection is in sync after a call that returned a result set
        QCOMPARE(c->scalar(QStringLiteral("select ?"), {7}).toInt(), 7);
    }

    // Two placeholders but only one value: refused with db::Error.
    void wrongParameterCountIsAnError()
    {
        TestDatabase t(false);
        auto c = t.connect();
        QVERIFY_THROWS_EXCEPTION(db::Error, c->query(QStringLiteral("select ?, ?"), {1}));
    }

    // Each row maps a host text to the servers it lists, written host:port; 3306 fills in wherever
    // no port is given.
    void serverListReadsHostsAndPorts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("servers");
        // An empty host still gives one entry, with an empty host name.
        QTest::newRow("socket") << QString() << QStringList{QStringLiteral(":3306")};
        QTest::newRow("one") << QStringLiteral("db1") << QStringList{QStringLiteral("db1:3306")};
        QTest::newRow("one with port") << QStringLiteral("db1:3310") << QStringList{QStringLiteral("db1:3310")};
        QTest::newRow("three") << QStringLiteral("db1, db2:3307 ,10.0.0.3")
                               << QStringList{QStringLiteral("db1:3306"), QStringLiteral("db2:3307"),
                                              QStringLiteral("10.0.0.3:3306")};
        // A bracketed IPv6 address may carry a port; a bare one is taken whole as the host, with
        // the default port.
        QTest::newRow("IPv6") << QStringLiteral("[::1]:3311,::1")
                              << QStringList{QStringLiteral("::1:3311"), QStringLiteral("::1:3306")};
        // The empty entry after the comma adds nothing.
        QTest::newRow("a trailing comma") << QStringLiteral("db1,") << QStringList{QStringLiteral("db1:3306")};
    }
    void serverListReadsHostsAndPorts()
    {
        QFETCH(QString, host);
        QFETCH(QStringList, servers);
        db::ConnectOptions o;
        o.host = host;
        QStringList got;
        for (const db::ServerAddress &a : db::serverList(o))
            got << a.host + QLatin1Char(':') + QString::number(a.port);
        QCOMPARE(got, servers);
    }

    // Ports made of letters, zero, and 70000 (above 65535, the largest TCP port) are each refused
    // with a message about the port.
    void aPortThatIsNoNumberIsRefusedInWords_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("letters") << QStringLiteral("db1,db2:abc");
        QTest::newRow("zero") << QStringLiteral("db1:0");
        QTest::newRow("too large") << QStringLiteral("db1:70000");
    }
    void aPortThatIsNoNumberIsRefusedInWords()
    {
        QFETCH(QString, host);
        db::ConnectOptions o;
        o.host = host;
        try {
            // In the letters row the bad port is in the second entry, yet the whole call throws.
            db::serverList(o);
            QFAIL("accepted");
        } catch (const db::Error &e) {
            QVERIFY2(e.text().contains(QStringLiteral("端口")), qPrintable(e.text()));
        }
    }

    // Servers of a list that do not answer are passed over, at the first connection and at a
    // reconnection, which starts at the next server and goes round the list.
    void aHostListConnectsToTheFirstServerThatAnswersAndGoesRoundIt()
    {
        // The server's TCP port comes from the environment; without it the slot is skipped.
        const int port = qEnvironmentVariableIntValue("ZELVO_TEST_PORT");
        if (port <= 0)
            QSKIP("ZELVO_TEST_PORT is not set: run the tests through scripts/test");
        TestDatabase t(false);
        QTcpServer probe;  // a port on which nothing listens once the probe is closed
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        // The free port is kept and the listener is closed, so connecting to it is refused.
        const int closed = probe.serverPort();
        probe.close();
        db::ConnectOptions o = t.options();
        // With no socket, the listed hosts are used.
        o.socket.clear();
        // The default port is used by entries that give none, so the first entry points at the
        // closed port.
        o.port = closed;
        o.host = QStringLiteral("127.0.0.1, 127.0.0.1:%1").arg(port);
        db::Connection c;
        c.open(o);
        // The first entry was refused and the second one answered.
        QCOMPARE(c.server().port, port);
        auto admin = t.connect();
        int reconnects = 0;
        c.setReconnectHandler([&]() { ++reconnects; });
        killSession(*admin, c.scalar(QStringLiteral("select connection_id()")));
        // The reconnection starts after the current server, the last in the list, so it wraps to
        // the refused first entry and then lands on the second again.
        QCOMPARE(c.scalar(QStringLiteral("select 1")).toInt(), 1);
        QCOMPARE(reconnects, 1);
        QCOMPARE(c.server().port, port);
        // none answers: the error of the last one tried
        o.host = QStringLiteral("127.0.0.1");
        db::Connection none;
        // Only the closed-port entry is left, so open must throw.
        QVERIFY_THROWS_EXCEPTION(db::Error, none.open(o));
    }

    // A refused login raises the server's text, which names the user, and leaves the connection
    // closed.
    void badAccountGivesServerText()
    {
        db::ConnectOptions o;
        // Connects through the test server's socket, taken from the environment.
        o.socket = qEnvironmentVariable("ZELVO_TEST_SOCKET");
        o.user = QStringLiteral("nobody");
        o.password = QStringLiteral("x");
        db::Connection c;
        try {
            c.open(o);
            QFAIL("connected");
        } catch (const db::Error &e) {
            QVERIFY(e.text().contains(QStringLiteral("nobody")));
        }
        QVERIFY(!c.isOpen());
    }
};

// Builds main, which runs these slots under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(tst_Connection)
#include "tst_connection.moc"
