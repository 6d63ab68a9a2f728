// Rows that come from the server in sets: the first set at open, the rest as they are needed, the
// one connection free for other statements meanwhile.

#include "DatasetFixture.h"

#include <QtTest>

class FetchSetsTest : public QObject {
    Q_OBJECT

    // n rows in goods beside the fixture's three; row k has code "N<k>" and, every 1000th, a long name
    static void fill(DatasetFixture &f, int n)
    {
        f.c->exec(QStringLiteral("alter table goods modify name text"));
        f.c->exec(QStringLiteral("insert into goods (code, name, qty) select concat('N', seq), "
                                 "if(seq % 1000 = 0, repeat('长', 6000), concat('货品', seq)), seq "
                                 "from seq_1_to_%1")
                      .arg(n));
    }

private slots:
    void openReadsTheFirstSetAndTheRestOnDemand()
    {
        DatasetFixture f;
        fill(f, 12000);
        db::Dataset ds(f.c.get());
        ds.open(QStringLiteral("select * from goods order by id"));
        QCOMPARE(ds.loadedCount(), db::Dataset::FetchSet);
        QVERIFY(ds.hasMore());
        QVERIFY(!ds.isEmpty());
        // the connection serves other statements while the cursor is open
        QCOMPARE(f.count(), 12003);
        f.c->exec(QStringLiteral("insert into cat values (3, '新')"));
        // moving on past the set reads the next one
        ds.moveTo(db::Dataset::FetchSet - 1);
        ds.next();
        QCOMPARE(ds.row(), db::Dataset::FetchSet);
        QCOMPARE(ds.loadedCount(), 2 * db::Dataset::FetchSet);
        QCOMPARE(ds.field(QStringLiteral("code")).asString(), QStringLiteral("N4998"));
        // everything that needs every row reads the rest
        QCOMPARE(ds.recordCount(), 12003);
        QVERIFY(!ds.hasMore());
        ds.last();
        QCOMPARE(ds.field(QStringLiteral("code")).asString(), QStringLiteral("N12000"));
        QCOMPARE(ds.field(QStringLiteral("name")).asString(), QString(6000, QChar(0x957F)));  // longer than a buffer
        QVERIFY(ds.locate(QStringLiteral("code"), QStringLiteral("N9000")));
        QCOMPARE(ds.field(QStringLiteral("name")).asString(), QString(6000, QChar(0x957F)));
        QCOMPARE(ds.field(QStringLiteral("qty")).asFloat(), 9000.0);
    }

    void rowsOfLaterSetsCanBeEditedAndSaved()
    {
        DatasetFixture f;
        fill(f, 6000);
        db::Dataset ds(f.c.get());
        ds.open(QStringLiteral("select * from goods order by id"));
        ds.last();
        ds.edit();
        ds.setValue(QStringLiteral("name"), QStringLiteral("最后"));
        ds.post();
        QCOMPARE(f.scalar(QStringLiteral("select name from goods where code='N6000'")).toString(),
                 QStringLiteral("最后"));
        ds.refresh();
        QCOMPARE(ds.loadedCount(), db::Dataset::FetchSet);
        QCOMPARE(ds.recordCount(), 6003);
    }

    void smallResultsAndCallsNeedNoCursor()
    {
        DatasetFixture f;
        db::Dataset ds(f.c.get());
        ds.open(QStringLiteral("select * from goods where code=?"), {QStringLiteral("B2")});
        QCOMPARE(ds.loadedCount(), 1);
        QVERIFY(!ds.hasMore());
        f.c->exec(QStringLiteral("create procedure list_goods() select * from goods"));
        ds.open(QStringLiteral("call list_goods()"));
        QCOMPARE(ds.recordCount(), 3);
    }
};

int runFetchSetsTests(int argc, char **argv)
{
    FetchSetsTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_fetchsets.moc"
