// Document numbers and category codes, alone and with several clients at once.
#include "CoreFixture.h"
#include "core/Numbering.h"

#include <QSet>
#include <QtTest>
#include <mutex>
#include <thread>

namespace {
// Every draw uses this fixed date, so each expected number is a prefix, then 20220914, then a
// four-digit sequence, as in CGYK202209140001.
const QDate kDay(2022, 9, 14);

// Runs work(i, connection) on n threads, each with its own connection; returns the error texts.
QStringList onThreads(const testsupport::TestDatabase &t, int n, const std::function<void(int, db::Connection &)> &work)
{
    // Each worker gets its own connection, opened here on the calling thread before any thread
    // starts. The vector owns the connections until the function returns.
    std::vector<std::unique_ptr<db::Connection>> conns;
    for (int i = 0; i < n; ++i)
        conns.push_back(t.connect());
    QStringList errors;
    std::mutex m;
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i]() {
            try {
                work(i, *conns[size_t(i)]);
            } catch (const db::Error &e) {
                std::lock_guard<std::mutex> g(m);
                errors << e.text();
            }
        });
    for (auto &th : threads)
        th.join();
    return errors;
}
}  // namespace

class tst_Numbering : public QObject {
    Q_OBJECT
private slots:
    void prefixes_data()
    {
        QTest::addColumn<int>("sign");
        QTest::addColumn<QString>("prefix");
        // Each row pairs a sign with its expected prefix. An empty prefix means the sign has none:
        // signs between the listed ones (6, 9, 16, 18) and signs outside them (21, -1).
        const char *table[][2] = {{"0", "CGYK"},  {"1", "XSTK"},  {"2", "SCYK"},  {"3", "TLYK"},  {"4", "JHYK"},
                                  {"5", "HHYK"},  {"10", "CGTK"}, {"11", "XSCK"}, {"12", "SCCK"}, {"13", "LLCK"},
                                  {"14", "JHTK"}, {"15", "JHCK"}, {"19", "CKDB"}, {"20", "KCPD"}, {"6", ""},
                                  {"9", ""},      {"16", ""},     {"18", ""},     {"21", ""},     {"-1", ""}};
        for (auto &row : table)
            QTest::newRow(row[0]) << QByteArray(row[0]).toInt() << QString::fromLatin1(row[1]);
    }
    void prefixes()
    {
        QFETCH(int, sign);
        QFETCH(QString, prefix);
        QCOMPARE(numbering::billPrefix(sign), prefix);
    }

    // The counter runs per sign and per day. A second sign or the next day starts at 0001, and the
    // first series then resumes at 0003. Sign 7 has no prefix, so its number is only the date and
    // sequence. Every draw leaves a row in tb_bill_no, and the third row by id holds the sign 11
    // draw with its sign and date.
    void sequencePerTypeAndDay()
    {
        CoreFixture f;
        QCOMPARE(f.dm->getBillNo(0, kDay), QStringLiteral("CGYK202209140001"));
        QCOMPARE(f.dm->getBillNo(0, kDay), QStringLiteral("CGYK202209140002"));
        QCOMPARE(f.dm->getBillNo(11, kDay), QStringLiteral("XSCK202209140001"));
        QCOMPARE(f.dm->getBillNo(0, kDay.addDays(1)), QStringLiteral("CGYK202209150001"));
        QCOMPARE(f.dm->getBillNo(0, kDay), QStringLiteral("CGYK202209140003"));
        QCOMPARE(f.dm->getBillNo(7, kDay), QStringLiteral("202209140001"));
        const db::Result r = f.c->query(QStringLiteral("select bill_no, sign, bill_date from tb_bill_no order by id"));
        QCOMPARE(r.rowCount(), 6);
        QCOMPARE(r.value(2, 0).toString(), QStringLiteral("XSCK202209140001"));
        QCOMPARE(r.value(2, 1).toInt(), 11);
        QCOMPARE(r.value(2, 2).toDate(), kDay);
    }

    void gapAfterADeletedReservation_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("next");
        // The next number follows the highest row left for the sign and day, not the first free
        // one. Deleting 0002 makes 0002 the next draw again. Deleting 0001 leaves 0002 as the
        // highest, so the draw is 0003 and 0001 stays a gap.
        QTest::newRow("newest given back is drawn again")
            << QStringLiteral("CGYK202209140002") << QStringLiteral("CGYK202209140002");
        QTest::newRow("older given back stays a gap")
            << QStringLiteral("CGYK202209140001") << QStringLiteral("CGYK202209140003");
    }
    void gapAfterADeletedReservation()
    {
        QFETCH(QString, deleted);
        QFETCH(QString, next);
        CoreFixture f;
        f.dm->getBillNo(0, kDay);
        f.dm->getBillNo(0, kDay);
        f.c->exec(QStringLiteral("delete from tb_bill_no where bill_no=?"), {deleted});
        QCOMPARE(f.dm->getBillNo(0, kDay), next);
    }

    void reservedNumberIsNeverHandedOut()
    {
        CoreFixture f;
        // the newest row reads 0004 while 0005 is already reserved
        f.c->exec(QStringLiteral("insert into tb_bill_no (bill_no, sign, bill_date) values (?, 0, ?), (?, 0, ?)"),
                  {QStringLiteral("CGYK202209140005"), kDay, QStringLiteral("CGYK202209140004"), kDay});
        // The rows go in as 0005 and then 0004, so the last row inserted reads 0004. The expected
        // 0006 shows the draw goes above the largest sequence present, not the last row plus one.
        QCOMPARE(f.dm->getBillNo(0, kDay), QStringLiteral("CGYK202209140006"));
    }

    void tenThousandthDrawIsRefused()
    {
        CoreFixture f;
        // 9999 fills the day's four-digit range. The draw must throw a db::Error carrying the
        // exhausted message instead of returning a number. A count of 1 afterwards shows the
        // refused draw stored nothing, and the next day still starts at 0001.
        f.c->exec(QStringLiteral("insert into tb_bill_no (bill_no, sign, bill_date) values (?, 0, ?)"),
                  {QStringLiteral("CGYK202209149999"), kDay});
        try {
            f.dm->getBillNo(0, kDay);
            QFAIL("a 10000th number was handed out");
        } catch (const db::Error &e) {
            QVERIFY2(e.text().contains(QStringLiteral("已用完")), qPrintable(e.text()));
        }
        QCOMPARE(f.c->scalar(QStringLiteral("select count(*) from tb_bill_no")).toInt(), 1);
        QCOMPARE(f.dm->getBillNo(0, kDay.addDays(1)), QStringLiteral("CGYK202209150001"));
    }

    void clientsDrawingAtOnceGetDifferentNumbers()
    {
        CoreFixture f;
        // 4 threads of 25 draws each give 100 numbers for sign 11.
        constexpr int threads = 4, each = 25;
        QStringList drawn;
        std::mutex m;
        const QStringList errors = onThreads(f.t, threads, [&](int, db::Connection &c) {
            for (int k = 0; k < each; ++k) {
                const QString no = numbering::reserveBillNo(c, 11, kDay);
                std::lock_guard<std::mutex> g(m);
                drawn << no;
            }
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QSet<QString> expected;
        // Comparing sets shows the numbers run from 0001 to 0100 with no gap or stray number. The
        // list size then shows there were no duplicates, since a duplicate shrinks the set but not
        // the list.
        for (int i = 1; i <= threads * each; ++i)
            expected << QStringLiteral("XSCK20220914%1").arg(i, 4, 10, QLatin1Char('0'));
        QCOMPARE(QSet<QString>(drawn.begin(), drawn.end()), expected);
        QCOMPARE(drawn.size(), threads * each);
        // Counting distinct rows in the table confirms each returned number was also stored.
        QCOMPARE(f.c->scalar(QStringLiteral("select count(distinct bill_no) from tb_bill_no")).toInt(), threads * each);
    }

    // Many clients drawing numbers of one type and day at once: none is refused or tries twice,
    // and the numbers run from 0001 without a gap.
    void manyClientsDrawingAtOnceAreNeverRefused()
    {
        CoreFixture f;
        constexpr int threads = 32, each = 20;
        QStringList drawn;
        int retried = 0;
        std::mutex m;
        const QStringList errors = onThreads(f.t, threads, [&](int, db::Connection &c) {
            for (int k = 0; k < each; ++k) {
                int rounds = 0;
                // rounds receives how many attempts this draw took. Any value above 1 counts as a
                // retry, and the test allows none across all 640 draws.
                const QString no = numbering::reserveBillNo(c, 0, kDay, &rounds);
                std::lock_guard<std::mutex> g(m);
                drawn << no;
                retried += rounds > 1;
            }
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(retried, 0);
        QSet<QString> expected;
        for (int i = 1; i <= threads * each; ++i)
            expected << QStringLiteral("CGYK20220914%1").arg(i, 4, 10, QLatin1Char('0'));
        QCOMPARE(QSet<QString>(drawn.begin(), drawn.end()), expected);
        QCOMPARE(drawn.size(), threads * each);
    }

    // A draw inside the caller's transaction, whose snapshot is older than another client's draw,
    // takes the next number at once and keeps it only if the caller commits.
    void drawInsideTheCallersTransaction()
    {
        CoreFixture f;
        auto other = f.t.connect();
        f.c->startTransaction();
        // This read fixes the transaction's snapshot while the table is still empty, so the other
        // connection's later 0001 is not visible to plain reads here.
        QCOMPARE(f.c->scalar(QStringLiteral("select count(*) from tb_bill_no")).toInt(), 0);  // the snapshot
        QCOMPARE(numbering::reserveBillNo(*other, 0, kDay), QStringLiteral("CGYK202209140001"));
        int rounds = 0;
        // Even with the stale snapshot, the draw returns 0002 on its first round instead of
        // colliding with 0001.
        QCOMPARE(numbering::reserveBillNo(*f.c, 0, kDay, &rounds), QStringLiteral("CGYK202209140002"));
        QCOMPARE(rounds, 1);
        f.c->rollback();
        // The rollback discarded the caller's 0002, so the other connection draws 0002 again.
        QCOMPARE(numbering::reserveBillNo(*other, 0, kDay), QStringLiteral("CGYK202209140002"));
        f.c->startTransaction();
        QCOMPARE(numbering::reserveBillNo(*f.c, 0, kDay), QStringLiteral("CGYK202209140003"));
        f.c->commit();
        // The committed 0003 stays, leaving three rows: 0001, 0002 and 0003.
        QCOMPARE(f.c->scalar(QStringLiteral("select count(*) from tb_bill_no")).toInt(), 3);
    }

    void typesWithoutPrefixKeepTheirOwnSequence()
    {
        CoreFixture f;
        // Signs 7 and 8 both lack a prefix and yield identical-looking numbers, yet each keeps its
        // own count: 7 reaches 0002 while 8 stays at 0001.
        QCOMPARE(f.dm->getBillNo(7, kDay), QStringLiteral("202209140001"));
        QCOMPARE(f.dm->getBillNo(8, kDay), QStringLiteral("202209140001"));
        QCOMPARE(f.dm->getBillNo(7, kDay), QStringLiteral("202209140002"));
    }

    void childCodes_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("children");
        QTest::addColumn<QString>("code");  // empty: refused
        // A child code is the parent code plus three digits, equal to the child count plus one.
        // For example, "000001" with 41 children gives "000001042". With 999 children there is no
        // three-digit code left, and a nine-character parent may not take children.
        QTest::newRow("first child of the top") << QStringLiteral("000") << 0 << QStringLiteral("000001");
        QTest::newRow("tenth") << QStringLiteral("000") << 9 << QStringLiteral("000010");
        QTest::newRow("second level") << QStringLiteral("000001") << 41 << QStringLiteral("000001042");
        QTest::newRow("999th") << QStringLiteral("000") << 998 << QStringLiteral("000999");
        QTest::newRow("1000th refused") << QStringLiteral("000") << 999 << QString();
        QTest::newRow("below the second level refused") << QStringLiteral("000001001") << 0 << QString();
    }
    void childCodes()
    {
        QFETCH(QString, parent);
        QFETCH(int, children);
        QFETCH(QString, code);
        // Rows with an expected code are compared directly. The other rows must throw a db::Error
        // with some text, and if a code is returned instead, the failure message shows it.
        if (!code.isEmpty()) {
            QCOMPARE(numbering::childCode(parent, children), code);
            return;
        }
        try {
            const QString got = numbering::childCode(parent, children);
            QFAIL(qPrintable(QStringLiteral("handed out ") + got));
        } catch (const db::Error &e) {
            QVERIFY(!e.text().isEmpty());
        }
    }

    void getMaxCodeCountsDeletedAndStoppedChildren()
    {
        CoreFixture f;
        const int top = f.c->scalar(QStringLiteral("select id from tb_goods_class where class_no='000'")).toInt();
        f.c->exec(QStringLiteral("insert into tb_goods_class (class_no, class_name, parent_id, del, is_stop) values "
                                 "('000001', 'a', ?, 0, 0), ('000002', 'b', ?, 1, 0), ('000003', 'c', ?, 0, 1)"),
                  {top, top, top});
        // getMaxCode counts every child of the parent, including the deleted one (del=1) and the
        // stopped one (is_stop=1), so three children give 000004.
        QCOMPARE(f.dm->getMaxCode(top, QStringLiteral("000"), QStringLiteral("tb_goods_class")),
                 QStringLiteral("000004"));
        // the other category table counts its own children
        const int ctop = f.c->scalar(QStringLiteral("select id from tb_customer_class where class_no='000'")).toInt();
        // tb_customer_class has no children under its own top, so its first code is 000001,
        // whatever tb_goods_class holds.
        QCOMPARE(f.dm->getMaxCode(ctop, QStringLiteral("000"), QStringLiteral("tb_customer_class")),
                 QStringLiteral("000001"));
    }

    void addCategoryStoresTheRowWithItsCode()
    {
        CoreFixture f;
        const int top = f.c->scalar(QStringLiteral("select id from tb_goods_class where class_no='000'")).toInt();
        // a child removed outright makes the count point at a code still in use
        f.c->exec(QStringLiteral(
                      "insert into tb_goods_class (class_no, class_name, parent_id) values ('000001', 'a', ?), "
                      "('000002', 'b', ?)"),
                  {top, top});
        // After 000001 is deleted outright, the parent has one child, so a plain count would give
        // 000002, which is still in use. The expected 000003 shows addCategory steps past it.
        f.c->exec(QStringLiteral("delete from tb_goods_class where class_no='000001'"));
        const QString code = f.dm->addCategory(QStringLiteral("tb_goods_class"), top, QStringLiteral("000"),
                                               {{QStringLiteral("class_name"), QStringLiteral("新类别")}});
        QCOMPARE(code, QStringLiteral("000003"));
        // The new row is looked up by the last insert id on the data module's FDConnection1.
        const db::Result r = f.c->query(QStringLiteral(
                                            "select class_no, class_name, parent_id from tb_goods_class where id=?"),
                                        {f.dm->FDConnection1.lastInsertId()});
        QCOMPARE(r.value(0, 0).toString(), code);
        QCOMPARE(r.value(0, 1).toString(), QStringLiteral("新类别"));
        QCOMPARE(r.value(0, 2).toInt(), top);
    }

    void clientsAddingUnderOneParentNeverClash()
    {
        CoreFixture f;
        const int top = f.c->scalar(QStringLiteral("select id from tb_customer_class where class_no='000'")).toInt();
        constexpr int threads = 4, each = 10;
        // All 40 inserts go under the same parent, with each name built from the thread and loop
        // index.
        const QStringList errors = onThreads(f.t, threads, [&](int i, db::Connection &c) {
            for (int k = 0; k < each; ++k)
                numbering::insertCategory(c, QStringLiteral("tb_customer_class"), top, QStringLiteral("000"),
                                          {{QStringLiteral("class_name"), QStringLiteral("c%1-%2").arg(i).arg(k)}});
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        const db::Result r =
            f.c->query(QStringLiteral("select class_no from tb_customer_class where parent_id=? order by class_no"),
                       {top});
        QCOMPARE(r.rowCount(), threads * each);
        // Ordered by code, the rows must run exactly from 000001 to 000040, with no clash and no
        // gap.
        for (int i = 0; i < r.rowCount(); ++i)
            QCOMPARE(r.value(i, 0).toString(), QStringLiteral("000%1").arg(i + 1, 3, 10, QLatin1Char('0')));
    }
};

int runNumberingTests(int argc, char **argv)
{
    // Runs every private slot of the test object with the given arguments and returns QTest's exit
    // code, which is nonzero when a test fails.
    tst_Numbering t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_numbering.moc"
