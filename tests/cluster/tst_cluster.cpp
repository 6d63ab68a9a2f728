// The client on a three-node Galera cluster, every node taking writes: clerks on all nodes at once save
// receipts of the same few goods, of one type and day, through the document window; every save goes
// through, the numbers run 1..N, the stock on every node equals the lines. Then a node is ended with
// SIGKILL in the middle of saves: its clerks finish on another node, and the node rejoins with the
// same data as the others. Skipped only where galera-4 is not installed.
#include "ClusterHarness.h"
#include "support/Checked.h"

#include <QDate>
#include <QSet>
#include <QThread>
#include <QtTest>

using namespace clustertest;

namespace {
// The save tests start each clerk with LINES equal to this and goods 1..3, so every receipt gets
// one line of each goods: with next running on across documents, document 0 takes goods 1, 2, 3
// and document 1 takes 1, 2, 3 again.
const int kGoods = 3;
const int kClerksPerNode = 2;

// Bill numbers are expected to start with CGYK and today's date as eight digits, year then month
// then day, followed by a four-digit counter.
QString prefix() { return QStringLiteral("CGYK") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }
}  // namespace

class tst_Cluster : public QObject {
    Q_OBJECT
    std::unique_ptr<Cluster> cluster;
    // Id of the warehouse inserted in initTestCase; every clerk receives it, and the stock and
    // line checks filter by it.
    int store = 0;

    // Each call opens a new root connection to node n, owned by the caller, so every check reads
    // that node's own copy of the data.
    std::unique_ptr<db::Connection> node(int n)
    {
        auto c = std::make_unique<db::Connection>();
        c->open(cluster->root(n));
        // a read waits until the node has applied what the cluster committed before it
        c->exec(QStringLiteral("set session wsrep_sync_wait = 1"));
        return c;
    }

    // Runs clerks on every node at once, docs receipts of lines lines each; returns their results.
    std::vector<ClerkResult> saveOnAllNodes(int docs, int lines, int pauseMs,
                                            const std::function<void(Clerks &)> &meanwhile = {})
    {
        // Each clerk gets the arguments DOCUMENTS LINES FIRST_GOODS GOODS STORE PAUSE_MS with
        // FIRST_GOODS set to 1, and is started with node n's client settings.
        Clerks clerks;
        for (int n = 1; n <= Cluster::kNodes; ++n)
            for (int k = 0; k < kClerksPerNode; ++k)
                clerks.start(cluster->client(n),
                             {QString::number(docs), QString::number(lines), QStringLiteral("1"),
                              QString::number(kGoods), QString::number(store), QString::number(pauseMs)});
        // Runs while the clerks are working and before finish() waits for them; the kill test uses
        // it to end a node partway through the saves.
        if (meanwhile)
            meanwhile(clerks);
        return clerks.finish();
    }

    // The stock that node n's sp_store_goods reports equals the lines summed, goods by goods.
    void stockEqualsLines(int n)
    {
        auto c = node(n);
        // The query below runs on the same connection c straight after this call, because that is
        // where temp_store_goods is read.
        c->exec(QStringLiteral("call sp_store_goods(0, '0', 0)"));
        // Only rows with a nonzero quantity are kept, and both results are sorted by goods_id, so
        // row i of one describes the same goods as row i of the other.
        const db::Result kept = c->query(QStringLiteral("select goods_id, quantity, amount from temp_store_goods "
                                                        "where store_id=? and quantity<>0 order by goods_id"),
                                         {store});
        const db::Result lines =
            c->query(QStringLiteral("select d.goods_id, sum(d.quantity), sum(d.amount) from tb_in_out_detail d "
                                    "join tb_in_out_main m on m.guid=d.guid where m.in_store_id=? "
                                    "group by d.goods_id order by d.goods_id"),
                     {store});
        QCOMPARE(kept.rowCount(), lines.rowCount());
        for (int i = 0; i < lines.rowCount(); ++i) {
            QCOMPARE(kept.value(i, 0).toInt(), lines.value(i, 0).toInt());
            // Quantity and amount are both compared; initTestCase set two decimals for each.
            QCOMPARE(kept.value(i, 1).toDouble(), lines.value(i, 1).toDouble());
            QCOMPARE(kept.value(i, 2).toDouble(), lines.value(i, 2).toDouble());
        }
    }

    // A digest of every table of ck_db on node n.
    QString digest(int n)
    {
        auto c = node(n);
        // Base tables are sorted by name and checksummed in one statement, so two nodes' digests
        // can be compared line by line as name=checksum.
        const db::Result tables = c->query(
            QStringLiteral("select table_name from information_schema.tables where "
                           "table_schema='ck_db' and table_type='BASE TABLE' order by table_name"));
        QStringList names;
        for (const auto &row : tables.rows)
            names << QStringLiteral("`%1`").arg(row.at(0).toString());
        QStringList out;
        for (const auto &row : c->query(QStringLiteral("checksum table ") + names.join(QLatin1Char(','))).rows)
            out << row.at(0).toString() + QLatin1Char('=') + row.at(1).toString();
        return out.join(QLatin1Char('\n'));
    }

    // Returns the saved numbers of all clerks, appends their failures to failed and adds their
    // extra presses to extra; neither pointer may be null.
    static QStringList allSaved(const std::vector<ClerkResult> &results, QStringList *failed, int *extra)
    {
        QStringList saved;
        for (const ClerkResult &r : results) {
            saved << r.saved;
            *failed << r.failed;
            *extra += r.extraPresses;
        }
        return saved;
    }

private slots:
    void initTestCase()
    {
        // An empty reason means the cluster can be built; any other text is the reason given for
        // skipping.
        const QString why = unavailable();
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        cluster = std::make_unique<Cluster>();
        cluster->start();
        auto c = node(1);
        c->exec(QStringLiteral("update tb_company set quantity_size=2, price_size=2, amount_size=2"));
        c->exec(
            QStringLiteral("insert into tb_store (store_no, store_name, is_stop, del) values ('01', '北库', 0, 0)"));
        // Kept for the whole class; the later tests read and check this same warehouse.
        store = int(c->lastInsertId());
        // Barcodes follow the clerk's pattern: goods 2 becomes 69 followed by 00000000002, and
        // in_price is 2.5, 5 and 7.5.
        for (int g = 1; g <= kGoods; ++g)
            c->exec(QStringLiteral("insert into tb_goods (goods_no, goods_name, barcode, unit, in_price, is_stop, del) "
                                   "values (?, ?, ?, '个', ?, 0, 0)"),
                    {QStringLiteral("G%1").arg(g), QStringLiteral("货品%1").arg(g),
                     QStringLiteral("69%1").arg(g, 11, 10, QLatin1Char('0')), 2.5 * g});
    }

    void cleanupTestCase() { cluster.reset(); }

    void savesOnAllNodesAtOnceAllGoThroughNumberedOneToN()
    {
        const int docs = 5;
        QStringList failed;
        int extra = 0;
        // A pause of 0 makes every clerk save as fast as it can, for the most contention; extra
        // must be 0, meaning no save needed a second press.
        const QStringList saved = allSaved(saveOnAllNodes(docs, kGoods, 0), &failed, &extra);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
        QCOMPARE(extra, 0);
        const int n = Cluster::kNodes * kClerksPerNode * docs;
        QCOMPARE(saved.size(), n);
        QStringList expected;
        // Every number has four digits, e.g. i=7 gives prefix()+"0007", so sorting them as text
        // gives numeric order.
        for (int i = 1; i <= n; ++i)
            expected << prefix() + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        for (int k = 1; k <= Cluster::kNodes; ++k) {
            auto c = node(k);
            QStringList stored, reserved;
            // Both the stored documents and the reserved numbers must equal 1..n on every node,
            // with no gap and no reserved number left without its document.
            for (const auto &row : c->query(QStringLiteral("select bill_no from tb_in_out_main order by bill_no")).rows)
                stored << row.at(0).toString();
            for (const auto &row : c->query(QStringLiteral("select bill_no from tb_bill_no order by bill_no")).rows)
                reserved << row.at(0).toString();
            QCOMPARE(stored, expected);
            QCOMPARE(reserved, expected);
            QCOMPARE(c->scalar(QStringLiteral("select count(*) from tb_in_out_detail")).toInt(), n * kGoods);
        }
        // The numbers the clerks printed from their windows, once sorted, must match what the
        // nodes stored.
        QStringList sorted = saved;
        sorted.sort();
        QCOMPARE(sorted, expected);
    }

    // Uses the receipts from the test before it, because QtTest runs the slots in the order they
    // are declared.
    void stockOnEveryNodeEqualsTheLinesBeforeAndAfterARebuild()
    {
        for (int k = 1; k <= Cluster::kNodes; ++k)
            CHECKED(stockEqualsLines(k));
        // The stock is rebuilt on node 2 alone, then the check runs again on every node.
        node(2)->exec(QStringLiteral("call sp_stock_rebuild()"));
        for (int k = 1; k <= Cluster::kNodes; ++k)
            CHECKED(stockEqualsLines(k));
    }

    // Four clerks a node enter, edit and delete receipts of the same few goods, each 保存 and 删除
    // pressed once: what fails is only what another clerk changed or deleted first, told as such, and
    // no line is left without its document on any node.
    void clerksEditingAndDeletingTheSameDocumentsOnAllNodesLeaveNoLineWithoutItsDocument()
    {
        // Four clerks per node run 30 mixed steps each, and each clerk's seed is different: node
        // 2's clerk 3 gets 23.
        Clerks clerks;
        for (int n = 1; n <= Cluster::kNodes; ++n)
            for (int k = 0; k < 4; ++k)
                clerks.start(cluster->client(n), {QStringLiteral("mix"), QStringLiteral("30"), QString::number(kGoods),
                                                  QString::number(store), QString::number(n * 10 + k)});
        QStringList failed, refused;
        int saved = 0, edited = 0, deleted = 0;
        for (const ClerkResult &r : clerks.finish()) {
            failed << r.failed;
            refused << r.refused;
            saved += int(r.saved.size());
            edited += r.edited;
            deleted += r.deleted;
        }
        qInfo("saved %d, edited %d, deleted %d, refused %d", saved, edited, deleted, int(refused.size()));
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
        // Both counts must be positive, or the run did not test editing or deleting.
        QVERIFY(edited > 0 && deleted > 0);
        for (int k = 1; k <= Cluster::kNodes; ++k) {
            auto c = node(k);
            // Counts detail lines whose guid has no main row.
            QCOMPARE(c->scalar(QStringLiteral("select count(*) from tb_in_out_detail d where not exists "
                                              "(select 1 from tb_in_out_main m where m.guid=d.guid)"))
                         .toInt(),
                     0);
            CHECKED(stockEqualsLines(k));
        }
        // Every node's digest must equal node 1's.
        const QString reference = digest(1);
        QCOMPARE(digest(2), reference);
        QCOMPARE(digest(3), reference);
    }

    void aNodeEndedMidSaveLeavesItsClerksOnAnotherAndRejoinsWithTheSameData()
    {
        auto c = node(1);
        // Counts the receipts left by the earlier tests, so the check below adds only this run's
        // n.
        const int before = c->scalar(QStringLiteral("select count(*) from tb_in_out_main")).toInt();
        const int docs = 6;
        QStringList failed;
        int extra = 0;
        bool killed = false;
        // Each clerk waits 100 ms after each document, so the saves last long enough for the kill
        // to land among them.
        const QStringList saved = allSaved(saveOnAllNodes(docs, kGoods, 100,
                                                          [&](Clerks &clerks) {
                                                              QElapsedTimer t;
                                                              t.start();
                                                              // Node 3 is killed after 8 saves, or after 60
                                                              // seconds if fewer have been made by then.
                                                              while (clerks.savedSoFar() < 8 && t.elapsed() < 60000)
                                                                  QThread::msleep(20);
                                                              cluster->kill(3);
                                                              killed = true;
                                                          }),
                                           &failed, &extra);
        QVERIFY(killed);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
        const int n = Cluster::kNodes * kClerksPerNode * docs;
        QCOMPARE(saved.size(), n);
        // The set being as large as the list shows that no number was given out twice.
        QCOMPARE(QSet<QString>(saved.begin(), saved.end()).size(), n);
        c = node(1);
        QCOMPARE(c->scalar(QStringLiteral("select count(*) from tb_in_out_main")).toInt(), before + n);
        QCOMPARE(c->scalar(QStringLiteral("select count(distinct bill_no) from tb_in_out_main")).toInt(), before + n);
        qInfo("saves pressed again after the node went: %d", extra);

        // Starting the cluster again brings node 3 back; its digest must then match node 1's.
        cluster->start();  // node 3 again: it rejoins
        const QString reference = digest(1);
        QCOMPARE(digest(2), reference);
        QCOMPARE(digest(3), reference);
        for (int k = 1; k <= Cluster::kNodes; ++k)
            CHECKED(stockEqualsLines(k));
    }
};

QTEST_GUILESS_MAIN(tst_Cluster)
#include "tst_cluster.moc"
