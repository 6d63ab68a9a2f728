#include "support/TestDatabase.h"

#include <QDate>
#include <QtTest>

using testsupport::TestDatabase;

class tst_Connection : public QObject {
    Q_OBJECT
private slots:
    void typedValuesBothProtocols()
    {
        TestDatabase t(false);
        auto c = t.connect();
        c->exec(QStringLiteral("create table t (id int auto_increment primary key, n varchar(30), d date, "
                               "dt datetime, q decimal(20,10), f double, b tinyint(1), bl longblob, tm time, ms datetime(3))"));
        c->exec(QStringLiteral("insert into t (n,d,dt,q,f,b,bl,tm,ms) values (?,?,?,?,?,?,?,'08:05:07','2022-09-14 23:59:58.250')"),
                {QStringLiteral("仓库'; drop table t; --"), QDate(2022, 9, 14), QDateTime(QDate(2022, 9, 14), QTime(8, 5, 7)),
                 2.675, 0.1, true, QByteArray("\0\1\2", 3)});
        QCOMPARE(c->lastInsertId(), 1ull);
        for (bool prepared : {false, true}) {
            const db::Result r = prepared ? c->query(QStringLiteral("select * from t where id=?"), {1})
                                          : c->query(QStringLiteral("select * from t"));
            QCOMPARE(r.rowCount(), 1);
            QCOMPARE(r.value(0, QStringLiteral("n")).toString(), QStringLiteral("仓库'; drop table t; --"));
            QCOMPARE(r.value(0, QStringLiteral("d")).toDate(), QDate(2022, 9, 14));
            QCOMPARE(r.value(0, QStringLiteral("dt")).toDateTime(), QDateTime(QDate(2022, 9, 14), QTime(8, 5, 7)));
            QCOMPARE(r.value(0, QStringLiteral("q")).toDouble(), 2.675);
            QCOMPARE(r.value(0, QStringLiteral("f")).toDouble(), 0.1);
            QCOMPARE(r.value(0, QStringLiteral("b")).toInt(), 1);
            QCOMPARE(r.value(0, QStringLiteral("bl")).toByteArray(), QByteArray("\0\1\2", 3));
            QCOMPARE(r.value(0, QStringLiteral("tm")).toTime(), QTime(8, 5, 7));
            QCOMPARE(r.value(0, QStringLiteral("ms")).toDateTime(), QDateTime(QDate(2022, 9, 14), QTime(23, 59, 58)));
            QCOMPARE(r.columns[0].orgTable, QStringLiteral("t"));
            QVERIFY(r.columns[0].primaryKey());
            QVERIFY(r.columns[0].autoIncrement());
        }
    }

    void nullsKeepTheirType()
    {
        TestDatabase t(false);
        auto c = t.connect();
        c->exec(QStringLiteral("create table t (id int primary key, d date, n int)"));
        c->exec(QStringLiteral("insert into t values (1, null, null)"));
        const db::Result r = c->query(QStringLiteral("select d, n from t where id=?"), {1});
        QVERIFY(r.value(0, 0).isNull());
        QCOMPARE(r.value(0, 0).typeId(), int(QMetaType::QDate));
        QVERIFY(r.value(0, 1).isNull());
    }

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

    void transactionRollsBackUnlessCommitted()
    {
        TestDatabase t(false);
        auto c = t.connect();
        c->exec(QStringLiteral("create table t (id int primary key) engine=InnoDB"));
        {
            db::Transaction tr(*c);
            c->exec(QStringLiteral("insert into t values (?)"), {1});
        }
        QCOMPARE(c->scalar(QStringLiteral("select count(*) from t")).toInt(), 0);
        {
            db::Transaction tr(*c);
            c->exec(QStringLiteral("insert into t values (?)"), {2});
            tr.commit();
        }
        QCOMPARE(c->scalar(QStringLiteral("select count(*) from t")).toInt(), 1);
    }

    void callWithOutParameters()
    {
        TestDatabase t(false);
        auto c = t.connect();
        c->exec(QStringLiteral("create procedure p(in a int, in b varchar(10), out x double, out y varchar(20)) "
                               "begin set x = a * 1.5; set y = concat(b, '!'); select 1; end"));
        const QVariantList out = c->call(QStringLiteral("p"), {4, QStringLiteral("库")}, 2);
        QCOMPARE(out.size(), 2);
        QCOMPARE(out[0].toDouble(), 6.0);
        QCOMPARE(out[1].toString(), QStringLiteral("库!"));
        // the connection is in sync after a call that returned a result set
        QCOMPARE(c->scalar(QStringLiteral("select ?"), {7}).toInt(), 7);
    }

    void wrongParameterCountIsAnError()
    {
        TestDatabase t(false);
        auto c = t.connect();
        QVERIFY_THROWS_EXCEPTION(db::Error, c->query(QStringLiteral("select ?, ?"), {1}));
    }

    void badAccountGivesServerText()
    {
        db::ConnectOptions o;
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

QTEST_GUILESS_MAIN(tst_Connection)
#include "tst_connection.moc"
