// Cached updates, master/detail, Command and StoredProc.
#include "DatasetFixture.h"

#include <QHash>
#include <QSignalSpy>
#include <QtTest>

using db::Dataset;

namespace {
// Ordered by id so row positions stay fixed: A1 (id 1) at position 0, B2 at 1, C3 at 2, and
// appended rows follow from position 3.
const QString kGoods = QStringLiteral("select * from goods order by id");

// Every value of every row, to compare a set before and after a step.
QList<QVariantList> snapshot(const Dataset &ds)
{
    // Reads every cell by row and field index through valueAt, so the list keeps the set's row
    // order; an empty set gives an empty list, and two snapshots compare equal only when every
    // value matches.
    QList<QVariantList> out;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QVariantList row;
        for (int i = 0; i < ds.fieldCount(); ++i)
            row << ds.valueAt(r, i);
        out << row;
    }
    return out;
}

// A document header and its lines, tied by guid; a goods is on one line of a document at most.
void makeDocumentTables(db::Connection &c)
{
    // guid is unique, so a header can be found by it; lines are tied to a header only by holding
    // the same guid text, with no foreign key.
    c.exec(
        QStringLiteral("create table doc (id int auto_increment primary key, guid varchar(50) not null unique, "
                       "no varchar(30))"));
    // The unique key one_goods on (guid, goods) makes the server reject a second line with the
    // same goods in one document, which the whole-or-nothing test relies on.
    c.exec(
        QStringLiteral("create table line (id int auto_increment primary key, guid varchar(50), goods varchar(20), "
                       "quantity decimal(20,10), unique key one_goods (guid, goods))"));
    // Two documents: G1 with lines a and b, G2 with line c; the master/detail tests expect exactly
    // these lists.
    c.exec(QStringLiteral("insert into doc (guid,no) values ('G1','D-1'),('G2','D-2')"));
    c.exec(QStringLiteral("insert into line (guid,goods,quantity) values ('G1','a',1),('G1','b',2),('G2','c',3)"));
}

// Collects the goods column of every row in the set's order, so a detail set's contents can be
// compared as one list.
QStringList goodsOf(const Dataset &lines)
{
    QStringList out;
    for (int r = 0; r < lines.recordCount(); ++r)
        out << lines.valueAt(r, lines["goods"].index()).toString();
    return out;
}
}  // namespace

// Each slot builds its own DatasetFixture, so every test starts from the same three goods rows and
// nothing carries over between slots.
class tst_CachedUpdates : public QObject {
    Q_OBJECT
private slots:
    void changesWaitForApplyAndGoInTheOrderMade()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.setCachedUpdates(true);
        ds.open(kGoods);
        // the code of a deleted row is taken again by a new one: only the order made works
        ds.remove();
        ds.append();
        ds["code"].setValue(QStringLiteral("A1"));
        ds["name"].setValue(QStringLiteral("新螺丝"));
        ds.post();
        // A1 was removed, so the first row is now B2 and this edit changes B2's name.
        ds.first();
        ds.edit();
        ds["name"].setValue(QStringLiteral("粗电线"));
        ds.post();
        QVERIFY(ds.updatesPending());
        // Three entries: the delete of A1, the insert of the new A1 and the change to B2; the
        // counts below show nothing has reached the table yet.
        QCOMPARE(ds.pendingCount(), 3);
        QCOMPARE(f.count(), 3);
        QCOMPARE(f.scalar(QStringLiteral("select name from goods where code='B2'")).toString(), QStringLiteral("电线"));

        // applyUpdates returns how many entries failed; 0 means all ran. The delete of id 1 runs
        // before the insert, so the new row can take code A1 without breaking the unique key.
        QCOMPARE(ds.applyUpdates(), 0);
        QVERIFY(ds.lastApplyError().isEmpty());
        QCOMPARE(f.count(), 3);
        QCOMPARE(f.scalar(QStringLiteral("select name from goods where code='A1'")).toString(),
                 QStringLiteral("新螺丝"));
        QCOMPARE(f.scalar(QStringLiteral("select name from goods where code='B2'")).toString(),
                 QStringLiteral("粗电线"));
        QCOMPARE(f.count(QStringLiteral("id=1")), 0);
        ds.last();
        // With ids 1 to 3 already used, auto-increment gives 4, and the set holds it after the
        // apply.
        QCOMPARE(ds["id"].asInteger(), 4);  // the new row's key read back
        // Applying does not clear the log; only commitUpdates does, so the entries stay pending
        // until then.
        QVERIFY(ds.updatesPending());
        ds.commitUpdates();
        QVERIFY(!ds.updatesPending());
        // After commitUpdates the log is empty, so a second apply writes nothing and the table
        // stays at three rows.
        QCOMPARE(ds.applyUpdates(), 0);
        QCOMPARE(f.count(), 3);
    }

    void aRowChangedTwiceIsOneChange()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.setCachedUpdates(true);
        ds.open(kGoods);
        ds.append();
        ds["code"].setValue(QStringLiteral("N1"));
        ds.post();
        ds.edit();
        ds["name"].setValue(QStringLiteral("后改"));
        ds.post();
        ds.first();
        ds.edit();
        ds["name"].setValue(QStringLiteral("一改"));
        ds.post();
        ds.edit();
        ds["qty"].setValue(7);
        ds.post();
        // The N1 insert and its later edit merge into one insert carrying the later name; the two
        // edits of id 1 merge into one modify carrying both name and qty, so two entries.
        QCOMPARE(ds.pendingCount(), 2);
        // a new row deleted before it was applied never reaches the server
        ds.append();
        ds["code"].setValue(QStringLiteral("N2"));
        ds.post();
        ds.remove();
        // An insert removed before any apply drops out of the log, so the count stays 2 and N2
        // never reaches the table.
        QCOMPARE(ds.pendingCount(), 2);
        // a changed row then deleted is deleted by its key as read
        ds.moveTo(1);
        ds.edit();
        ds["id"].setValue(20);
        ds.post();
        ds.remove();
        QCOMPARE(ds.pendingCount(), 3);
        QCOMPARE(ds.applyUpdates(), 0);
        ds.commitUpdates();
        QCOMPARE(f.scalar(QStringLiteral("select name from goods where code='N1'")).toString(), QStringLiteral("后改"));
        QCOMPARE(f.scalar(QStringLiteral("select name from goods where id=1")).toString(), QStringLiteral("一改"));
        QCOMPARE(f.scalar(QStringLiteral("select qty from goods where id=1")).toDouble(), 7.0);
        // B2 is gone by its key as read although the set showed id 20, and N2 was never written.
        QCOMPARE(f.count(QStringLiteral("code in ('N2','B2')")), 0);
        // Three rows: the original three, plus N1, minus B2.
        QCOMPARE(f.count(), 3);
    }

    // A caller that writes the log itself reads it in its order, keys as read and values of the
    // writable columns; the keys it hands back go to the new rows, and till the commit the log stays.
    void theLogIsHandedToAWriterOfItsOwn()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.setCachedUpdates(true);
        // cat_name comes from the joined cat table, so it is a column the log must not offer for
        // writing.
        ds.open(QStringLiteral("select g.*, c.cat_name from goods g left join cat c on c.id = g.cat_id order by g.id"));
        ds.first();
        ds.edit();
        // The key is changed in the set, yet the Modify entry still carries key 1, the value read
        // from the server.
        ds["id"].setValue(20);
        ds["name"].setValue(QStringLiteral("粗螺丝"));
        ds.post();
        ds.next();
        ds.remove();
        ds.append();
        ds["code"].setValue(QStringLiteral("D4"));
        ds["qty"].setValue(3);
        // left in editing: read as posted
        const QStringList columns = ds.pendingColumns();
        // The columns handed to the writer leave out id and the joined cat_name but keep goods
        // columns, including the one named default, a reserved word.
        QVERIFY(!columns.contains(QStringLiteral("id")));
        QVERIFY(!columns.contains(QStringLiteral("cat_name")));
        QVERIFY(columns.contains(QStringLiteral("name")) && columns.contains(QStringLiteral("default")));
        // The D4 row still being entered is posted when the log is read, as the Browse state
        // checked next shows, and becomes the third entry.
        const std::vector<Dataset::PendingChange> changes = ds.pendingChanges();
        QCOMPARE(ds.state(), Dataset::Browse);
        QCOMPARE(int(changes.size()), 3);
        QCOMPARE(changes[0].kind, Dataset::PendingChange::Modify);
        QCOMPARE(changes[0].key.toInt(), 1);
        QCOMPARE(changes[0].values.at(columns.indexOf(QStringLiteral("name"))).toString(), QStringLiteral("粗螺丝"));
        // A Delete carries only the key as read (2) and no values.
        QCOMPARE(changes[1].kind, Dataset::PendingChange::Delete);
        QCOMPARE(changes[1].key.toInt(), 2);
        QVERIFY(changes[1].values.isEmpty());
        QCOMPARE(changes[2].kind, Dataset::PendingChange::Insert);
        // An Insert has no key yet; its values hold one entry per pending column, found by that
        // column's position in the list.
        QVERIFY(changes[2].key.isNull());
        QCOMPARE(changes[2].values.at(columns.indexOf(QStringLiteral("code"))).toString(), QStringLiteral("D4"));
        QCOMPARE(changes[2].values.size(), columns.size());

        // one key per insert, none empty
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.markApplied({}));
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.markApplied({QVariant()}));
        QVERIFY(ds["id"].isNull());
        // The only insert gets 77 written into its id field.
        ds.markApplied({77});
        QCOMPARE(ds["id"].asInteger(), 77);
        // not committed yet: written again, the insert takes a key of its own
        QCOMPARE(ds.pendingCount(), 3);
        QCOMPARE(ds.pendingChanges()[2].kind, Dataset::PendingChange::Insert);
        // The insert is still logged, so applying writes it to the server, which assigns its own
        // auto-increment key in place of 77; exactly one D4 row results.
        QCOMPARE(ds.applyUpdates(), 0);
        QVERIFY(ds["id"].asInteger() != 77);
        QCOMPARE(f.count(QStringLiteral("code='D4'")), 1);
        ds.commitUpdates();
        // commitUpdates empties the log, so no changes remain to hand over.
        QVERIFY(ds.pendingChanges().empty());
    }

    void aSaveFailingHalfWayKeepsTheLogAndTheDatabase_data()
    {
        // The same failure runs once inside an outer transaction of the caller's and once with
        // none; in both the apply must leave the set, log and table as they were.
        QTest::addColumn<bool>("callerTransaction");
        QTest::newRow("inside the caller's transaction") << true;
        QTest::newRow("without one") << false;
    }
    void aSaveFailingHalfWayKeepsTheLogAndTheDatabase()
    {
        QFETCH(bool, callerTransaction);
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.setCachedUpdates(true);
        ds.open(kGoods);
        ds.edit();
        ds["name"].setValue(QStringLiteral("改了"));
        ds.post();
        // The modify of A1 comes first in the log, then inserts at positions 3, 4 and 5: N1, C3
        // and N3.
        for (const QString &code : {QStringLiteral("N1"), QStringLiteral("C3"), QStringLiteral("N3")}) {
            ds.append();
            ds["code"].setValue(code);  // the second violates the unique code
            ds.post();
        }
        // The set, log size and statement counter are kept to show the failed apply ran statements
        // yet left nothing behind.
        const QList<QVariantList> before = snapshot(ds);
        const int pending = ds.pendingCount();
        const quint64 statements = f.c->statementCount();
        {
            // Held here so it ends at the block's close without a commit, which rolls back
            // whatever the apply wrote.
            std::unique_ptr<db::Transaction> tr;
            if (callerTransaction)
                tr = std::make_unique<db::Transaction>(*f.c);
            // One failure, the C3 insert; the modify and the N1 insert before it had already run,
            // which is why the statement counter rises.
            QCOMPARE(ds.applyUpdates(), 1);
            QVERIFY2(ds.lastApplyError().contains(QStringLiteral("Duplicate")), qPrintable(ds.lastApplyError()));
        }  // rolled back
        QVERIFY(f.c->statementCount() > statements);
        QCOMPARE(snapshot(ds), before);  // the first insert's key is gone again
        QCOMPARE(ds.pendingCount(), pending);
        QVERIFY(ds.updatesPending());
        QCOMPARE(f.count(), 3);
        // Neither the rename of id 1 nor the N1 row remains in the table.
        QCOMPARE(f.count(QStringLiteral("name='改了' or code='N1'")), 0);
        // No transaction is left open afterwards, in either case.
        QVERIFY(!f.c->inTransaction());

        // Position 4 is the C3 row; renaming it to N2 removes the clash so the whole log can
        // apply.
        ds.moveTo(4);
        ds.edit();
        ds["code"].setValue(QStringLiteral("N2"));
        ds.post();
        {
            // Inside an explicit transaction the apply succeeds, the commit makes it permanent,
            // and only then is the log committed.
            db::Transaction tr(*f.c);
            QCOMPARE(ds.applyUpdates(), 0);
            tr.commit();
        }
        ds.commitUpdates();
        // Six rows: the original three plus N1, N2 and N3.
        QCOMPARE(f.count(), 6);
        QCOMPARE(f.count(QStringLiteral("code in ('N1','N2','N3')")), 3);
        QCOMPARE(f.scalar(QStringLiteral("select name from goods where id=1")).toString(), QStringLiteral("改了"));
        // Rows 3 to 5 are the inserted ones; each id in the set must find the same code in the
        // table, so every key went to its own row.
        for (int r = 3; r < 6; ++r) {
            const QVariant id = ds.valueAt(r, ds["id"].index());
            QVERIFY(!id.isNull());
            QCOMPARE(f.scalar(QStringLiteral("select code from goods where id=?"), {id}).toString(),
                     ds.valueAt(r, ds["code"].index()).toString());
        }
    }

    // Many new rows go in a few multi-row statements, in the order made; each row gets the key the
    // server gave it even when keys do not follow each other, and a failure in a later statement
    // leaves every key and row as before.
    void manyInsertedRowsGetTheirOwnKeys()
    {
        DatasetFixture f;
        // With an increment of 3 the server's keys jump by 3, so a row's key cannot be worked out
        // by adding 1 to the one before it.
        f.c->exec(QStringLiteral("set session auto_increment_increment=3"));
        Dataset ds(f.c.get());
        ds.setCachedUpdates(true);
        ds.open(kGoods);
        // 2500 rows plus one duplicate, so 2501 inserts in the log.
        const int n = 2500;
        for (int i = 0; i < n; ++i) {
            ds.append();
            ds["code"].setValue(QStringLiteral("M%1").arg(i));
            // i % 700 == 5 holds for i = 5, 705, 1405 and 2105: four rows leave name unset and
            // write fewer columns than the rest.
            if (i % 700 != 5)
                ds["name"].setValue(QStringLiteral("件%1").arg(i));  // a few rows write fewer columns
            // Row M1234 carries id 90000, which must reach the table unchanged.
            if (i == 1234)
                ds["id"].setValue(90000);  // one with its own key
            ds.post();
        }
        ds.append();
        // M7 repeats the code of row i = 7 and is appended last, so the failure comes in a late
        // statement after earlier ones have already gone in.
        ds["code"].setValue(QStringLiteral("M7"));  // a duplicate code, last
        ds.post();
        const QList<QVariantList> before = snapshot(ds);
        const quint64 statements = f.c->statementCount();
        // One failure, and the set snapshot and row count match the state before, so no inserted
        // row or server-given key survives.
        QCOMPARE(ds.applyUpdates(), 1);
        QVERIFY2(ds.lastApplyError().contains(QStringLiteral("Duplicate")), qPrintable(ds.lastApplyError()));
        QCOMPARE(snapshot(ds), before);
        QCOMPARE(f.count(), 3);

        ds.last();
        // The duplicate was never applied, so removing it takes it out of the log.
        ds.remove();
        QCOMPARE(ds.applyUpdates(), 0);
        ds.commitUpdates();
        // The counter was taken before the first apply, so fewer than 40 statements covers both
        // applies of about 2500 inserts.
        QVERIFY(f.c->statementCount() - statements < 40);
        QCOMPARE(f.count(), 3 + n);
        const db::Result stored = f.c->query(QStringLiteral("select id, code, name from goods where code like 'M%'"));
        // Maps each stored code to its id and name to check the set row by row.
        QHash<QString, QPair<qlonglong, QString>> byCode;
        for (int r = 0; r < stored.rowCount(); ++r)
            byCode.insert(stored.value(r, 1).toString(),
                          {stored.value(r, 0).toLongLong(), stored.value(r, 2).toString()});
        // Ids must grow with row position, showing the order made, except M1234 whose 90000 was
        // set by hand.
        qlonglong last = 0;
        for (int r = 3; r < ds.recordCount(); ++r) {
            const QString code = ds.valueAt(r, ds["code"].index()).toString();
            const qlonglong id = ds.valueAt(r, ds["id"].index()).toLongLong();
            QCOMPARE(id, byCode.value(code).first);
            QCOMPARE(ds.valueAt(r, ds["name"].index()).toString(), byCode.value(code).second);
            if (code != QStringLiteral("M1234")) {
                QVERIFY2(id > last, qPrintable(code));  // the order made
                last = id;
            }
        }
        // The hand-set key went in as given.
        QCOMPARE(f.scalar(QStringLiteral("select code from goods where id=90000")).toString(), QStringLiteral("M1234"));
    }

    // Header and lines saved in one transaction, header first; the lines fail after the header went in.
    void aDocumentIsStoredWholeOrNotAtAll()
    {
        DatasetFixture f;
        makeDocumentTables(*f.c);
        Dataset head(f.c.get()), lines(f.c.get());
        head.setCachedUpdates(true);
        lines.setCachedUpdates(true);
        // lines follows head by guid: the ? in the lines query gets the master row's guid.
        lines.setMaster(&head, QStringLiteral("guid"), QStringLiteral("guid"));
        // OnNewRecord runs on append and fills the new header's guid and number.
        head.OnNewRecord = [](Dataset &d) {
            d["guid"].setValue(QStringLiteral("G3"));
            d["no"].setValue(QStringLiteral("D-3"));
        };
        // Only G1 is opened, so the detail shows a and b.
        head.open(QStringLiteral("select * from doc where guid=?"), {QStringLiteral("G1")});
        lines.open(QStringLiteral("select * from line where guid=? order by id"));
        QCOMPARE(goodsOf(lines), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        head.append();
        // The new header G3 has no lines in the table, so the detail is empty.
        QCOMPARE(lines.recordCount(), 0);
        // Two lines with goods x: both post in the set, but the unique key (guid, goods) rejects
        // the second on the server.
        for (const QString &g : {QStringLiteral("x"), QStringLiteral("x")}) {
            lines.append();
            lines["goods"].setValue(g);
            lines["quantity"].setValue(1);
            lines.post();
        }
        // New lines take the master's guid, G3.
        QCOMPARE(lines.valueAt(1, lines["guid"].index()).toString(), QStringLiteral("G3"));
        head.post();

        // The header goes first, so its insert has run when the lines fail; the throw leaves tr
        // uncommitted, which rolls back, and skips commitUpdates, so both logs stay.
        auto save = [&]() {
            db::Transaction tr(*f.c);
            if (head.applyUpdates() > 0)
                throw db::Error(head.lastApplyError());
            if (lines.applyUpdates() > 0)
                throw db::Error(lines.lastApplyError());
            tr.commit();
            head.commitUpdates();
            lines.commitUpdates();
        };
        QVERIFY_THROWS_EXCEPTION(db::Error, save());
        // Still two documents and three lines: the G3 header's insert was undone with the lines.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from doc")).toInt(), 2);
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from line")).toInt(), 3);
        QVERIFY(head.updatesPending());
        QCOMPARE(lines.pendingCount(), 2);

        // Changing the second x to y removes the clash, so the second save passes.
        lines.last();
        lines.edit();
        lines["goods"].setValue(QStringLiteral("y"));
        lines.post();
        save();
        QVERIFY(!head.updatesPending() && !lines.updatesPending());
        // The header's id now holds the key the server gave the G3 row.
        const QVariant id = head["id"].value();
        QVERIFY(!id.isNull());
        QCOMPARE(f.scalar(QStringLiteral("select guid from doc where id=?"), {id}).toString(), QStringLiteral("G3"));
        QCOMPARE(f.scalar(QStringLiteral("select group_concat(goods order by goods) from line where guid='G3'"))
                     .toString(),
                 QStringLiteral("x,y"));
    }

    // A logged change of a row another client deleted meanwhile changes no row: the apply fails and
    // the change stays pending. One that sets the values the row already holds matches it and is done.
    void aChangeThatFindsNoRowFails_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("deletedMeanwhile");
        // The first two cases have the row deleted by another client; the third has it updated to
        // the values the change will write.
        QTest::newRow("modify of a deleted row") << "modify" << true;
        QTest::newRow("delete of a deleted row") << "delete" << true;
        QTest::newRow("modify to the values stored meanwhile") << "modify" << false;
    }
    void aChangeThatFindsNoRowFails()
    {
        QFETCH(QString, change);
        QFETCH(bool, deletedMeanwhile);
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.setCachedUpdates(true);
        ds.open(QStringLiteral("select * from goods order by id"));
        if (change == QLatin1String("modify")) {
            ds.edit();
            ds["name"].setValue(QStringLiteral("螺钉"));
            ds.post();
        } else {
            ds.remove();
        }
        // A second connection to the same database acts as another client and changes A1 outside
        // the set's view.
        auto other = f.t.connect();
        if (deletedMeanwhile)
            other->exec(QStringLiteral("delete from goods where code='A1'"));
        else
            other->exec(QStringLiteral("update goods set name='螺钉' where code='A1'"));
        // When the row was deleted, the change matches no row and counts as one failure with code
        // RowGone; the third case expects no failure.
        const int errors = ds.applyUpdates();
        QCOMPARE(errors, deletedMeanwhile ? 1 : 0);
        // In all three cases the log stays pending, since only commitUpdates clears it.
        QCOMPARE(ds.updatesPending(), true);
        if (deletedMeanwhile) {
            QCOMPARE(ds.lastApplyErrorCode(), int(db::Error::RowGone));
            // The message must contain the text the test expects for a row deleted by another
            // user.
            QVERIFY2(ds.lastApplyError().contains(QStringLiteral("已被其他用户删除")), qPrintable(ds.lastApplyError()));
        }
    }

    void cancelUpdatesUndoesEveryChange()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.setCachedUpdates(true);
        ds.open(kGoods);
        const QList<QVariantList> before = snapshot(ds);
        ds.edit();
        ds["name"].setValue(QStringLiteral("改"));
        ds.post();
        ds.next();
        ds.remove();
        ds.append();
        ds["code"].setValue(QStringLiteral("N1"));
        ds.post();
        ds.first();
        ds.remove();
        ds.append();
        // The N2 row is still in insert state when the updates are cancelled.
        ds["code"].setValue(QStringLiteral("N2"));  // still being entered
        QSignalSpy reset(&ds, &Dataset::reset);
        ds.cancelUpdates();
        // Cancelling emits one reset, ends the insert, empties the log and restores every row as
        // read: A1 and B2 back, N1 gone.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(ds.state(), Dataset::Browse);
        QVERIFY(!ds.updatesPending());
        QCOMPARE(snapshot(ds), before);
        QCOMPARE(f.count(), 3);
    }

    void detailFollowsItsMaster()
    {
        DatasetFixture f;
        makeDocumentTables(*f.c);
        Dataset head(f.c.get()), lines(f.c.get());
        // Only lines caches updates; head writes each post at once.
        lines.setCachedUpdates(true);
        lines.setMaster(&head, QStringLiteral("guid"), QStringLiteral("guid"));
        head.open(QStringLiteral("select * from doc order by id"));
        lines.open(QStringLiteral("select * from line where guid=? order by id"));
        QCOMPARE(goodsOf(lines), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // Moving the master to G2 reloads the detail with G2's lines.
        head.next();
        QCOMPARE(goodsOf(lines), QStringList{QStringLiteral("c")});
        // A new line takes the master's guid, G2.
        lines.append();
        QCOMPARE(lines["guid"].asString(), QStringLiteral("G2"));
        lines["goods"].setValue(QStringLiteral("d"));
        lines.post();

        // scrolling back reads the other document's lines; a post of the master with the same key does not
        head.first();
        QCOMPARE(goodsOf(lines), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // The detail now holds G1's lines with nothing pending: the unapplied line d under G2 is
        // not kept.
        QVERIFY(!lines.updatesPending());
        lines.edit();
        lines["quantity"].setValue(5);
        lines.post();
        const quint64 statements = f.c->statementCount();
        head.edit();
        head["no"].setValue(QStringLiteral("D-1a"));
        head.post();
        // head writes its edit at once; the guid did not change, so the detail is not reloaded and
        // keeps its pending edit.
        QCOMPARE(f.c->statementCount(), statements + 1);  // the header's update only
        QVERIFY(lines.updatesPending());

        // a new master row: the detail is empty and new lines take its key
        head.OnNewRecord = [](Dataset &d) { d["guid"].setValue(QStringLiteral("G9")); };
        const quint64 beforeNew = f.c->statementCount();
        head.append();
        // Appending a master row costs one statement: the read of its empty lines.
        QCOMPARE(f.c->statementCount(), beforeNew + 1);  // one read of the (empty) lines
        QCOMPARE(lines.recordCount(), 0);
        lines.append();
        QCOMPARE(lines["guid"].asString(), QStringLiteral("G9"));
        // Cancelling both puts head back on G2, and the detail shows its line c again.
        lines.cancel();
        head.cancel();
        QCOMPARE(head["guid"].asString(), QStringLiteral("G2"));
        QCOMPARE(goodsOf(lines), QStringList{QStringLiteral("c")});

        // Closing the master leaves the detail open but empty.
        head.close();
        QVERIFY(lines.active());
        QCOMPARE(lines.recordCount(), 0);
    }

    void commandAndStoredProcedure()
    {
        DatasetFixture f;
        db::Command cmd(f.c.get());
        // execute returns the affected row count: B2 and C3 differ from A1, so 2.
        QCOMPARE(cmd.execute(QStringLiteral("update goods set del=1 where code<>?"), {QStringLiteral("A1")}), 2ull);
        // The where clause also matches any code containing a quote, taking one row, so odd input
        // still returns a name; the test expects A1's.
        f.c->exec(
            QStringLiteral("create procedure sp_probe(in p_code varchar(40), in p_add int, out p_name varchar(60), "
                           "out p_qty decimal(20,10)) begin select concat(name,'/',p_code), qty+p_add into "
                           "p_name, p_qty from goods where code=p_code or p_code like '%''%' limit 1; end"));
        db::StoredProc sp(f.c.get());
        sp.setName(QStringLiteral("sp_probe"));
        sp.addInput(QStringLiteral("p_code"));
        // Parameters are declared in a different order from the procedure's list, yet values land
        // under the right names.
        sp.addOutput(QStringLiteral("p_name"));
        // p_add gets 5 as its value at declaration.
        sp.addInput(QStringLiteral("p_add"), 5);
        sp.addOutput(QStringLiteral("p_qty"));
        sp.setParam(QStringLiteral("p_code"), QStringLiteral("B2"));
        sp.execute();
        QCOMPARE(sp.param(QStringLiteral("p_name")).toString(), QStringLiteral("电线/B2"));
        // The lookup ignores case, so P_QTY finds p_qty; B2's 2.5 plus 5 gives 7.5.
        QCOMPARE(sp.param(QStringLiteral("P_QTY")).toDouble(), 7.5);
        QCOMPARE(sp.param(QStringLiteral("p_add")).toInt(), 5);
        // user text travels as a value
        sp.setParam(QStringLiteral("p_code"), QStringLiteral("x'); drop table goods; --"));
        sp.execute();
        QCOMPARE(sp.param(QStringLiteral("p_name")).toString(), QStringLiteral("螺丝/x'); drop table goods; --"));
        QCOMPARE(f.count(), 3);
        // Unknown parameter names throw db::Error, for both setting and reading.
        QVERIFY_THROWS_EXCEPTION(db::Error, sp.setParam(QStringLiteral("nope"), 1));
        QVERIFY_THROWS_EXCEPTION(db::Error, sp.param(QStringLiteral("nope")));
        sp.clearParams();
        // After clearParams the call no longer supplies the four arguments, and the server's
        // refusal comes back as db::Error.
        QVERIFY_THROWS_EXCEPTION(db::Error, sp.execute());  // the procedure wants its four arguments
    }
};

// Returns QTest's count of failed tests, which main adds to the others.
int runCachedUpdatesTests(int argc, char **argv)
{
    tst_CachedUpdates t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_cachedupdates.moc"
