// States, events, navigation, fields and immediate writes of db::Dataset.
#include "DatasetFixture.h"
#include "support/Checked.h"

#include <QSignalSpy>
#include <QtTest>

using db::Dataset;

namespace {
// The three goods rows in id order; across these slots they read as A1, B2 and C3, with ids 1 to
// 3.
const QString kGoods = QStringLiteral("select * from goods order by id");
// Adds cat_name from a joined table: a column the dataset must read but never write.
const QString kJoined = QStringLiteral(
    "select g.*, c.cat_name from goods g left join cat c on c.id=g.cat_id order by g.id");
}  // namespace

class tst_Dataset : public QObject {
    Q_OBJECT
private slots:
    // After open the dataset is in Browse on the first row, and recNo counts from 1.
    void opensRowsWithTypedFields()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(kGoods);
        QCOMPARE(ds.state(), Dataset::Browse);
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds.recNo(), 1);
        QCOMPARE(ds["code"].asString(), QStringLiteral("A1"));
        QCOMPARE(ds["qty"].asFloat(), 10.0);
        QCOMPARE(ds["made"].asDate(), QDate(2022, 9, 1));
        QCOMPARE(ds["made"].displayText(), QStringLiteral("2022-09-01"));
        // decimals affects only displayText: 10 then shows as 10.00.
        ds["qty"].decimals = 2;
        QCOMPARE(ds["qty"].displayText(), QStringLiteral("10.00"));
        // Without being set, updateTable and keyField come out as goods and id for this query.
        QCOMPARE(ds.updateTable(), QStringLiteral("goods"));
        QCOMPARE(ds.keyField(), QStringLiteral("id"));
        QVERIFY(ds["name"].writable());
        // An unknown field name throws instead of giving an empty field.
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.field(QStringLiteral("nope")));
    }

    // bof and eof mark moves that stopped at an end; row counts from 0, recNo from 1.
    void navigationSetsBofEofAndRecNo()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(kGoods);
        QVERIFY(ds.bof());
        QVERIFY(!ds.eof());
        ds.next();
        QCOMPARE(ds.recNo(), 2);
        QVERIFY(!ds.bof());
        ds.next();
        QCOMPARE(ds.recNo(), 3);
        QVERIFY(!ds.eof());
        ds.next();  // past the end: stays, eof
        QCOMPARE(ds.recNo(), 3);
        QVERIFY(ds.eof());
        // first sets bof at once, and prior on the first row keeps both bof and the position.
        ds.first();
        QVERIFY(ds.bof());
        QCOMPARE(ds["code"].asString(), QStringLiteral("A1"));
        ds.prior();
        QVERIFY(ds.bof());
        QCOMPARE(ds.recNo(), 1);
        // last sets eof at once, unlike reaching the last row with next.
        ds.last();
        QVERIFY(ds.eof());
        QCOMPARE(ds["code"].asString(), QStringLiteral("C3"));
        // moveTo takes a 0-based row, so 1 is B2.
        ds.moveTo(1);
        QCOMPARE(ds["code"].asString(), QStringLiteral("B2"));

        // A case-insensitive search finds C3 for "c3"; the default case-sensitive one fails and
        // leaves the position where it was.
        QVERIFY(ds.locate(QStringLiteral("code"), QStringLiteral("c3"), Qt::CaseInsensitive));
        QCOMPARE(ds.recNo(), 3);
        QVERIFY(!ds.locate(QStringLiteral("code"), QStringLiteral("c3")));
        QCOMPARE(ds.recNo(), 3);
        // locate compares typed values: 2.5 matches B2's qty, and the text "1" matches the integer
        // id 1.
        QVERIFY(ds.locate(QStringLiteral("qty"), 2.5));
        QCOMPARE(ds.recNo(), 2);
        QVERIFY(ds.locate(QStringLiteral("id"), QStringLiteral("1")));
        QCOMPARE(ds.recNo(), 1);

        Dataset empty(f.c.get());
        // 1>2 gives no rows but still all the goods columns.
        empty.open(QStringLiteral("select * from goods where 1>2"));
        QVERIFY(empty.isEmpty());
        QVERIFY(empty.bof() && empty.eof());
        // An empty set has recNo 0 and row -1, and its fields read as null.
        QCOMPARE(empty.recNo(), 0);
        QVERIFY(empty["code"].isNull());
        // next on an empty set leaves row at -1.
        empty.next();
        QCOMPARE(empty.row(), -1);
        empty.edit();  // nothing to edit: a new row begins
        QCOMPARE(empty.state(), Dataset::Insert);
        QCOMPARE(empty.recNo(), 1);
    }

    // Records the order of every handler over one open, append, post, edit, cancel and delete, and
    // the state signals from the append on.
    void eventsRunInOrder()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        QStringList seen;
        // note makes a handler that records its name. what points to a string literal, which lives
        // as long as the program.
        auto note = [&seen](const char *what) { return [&seen, what](Dataset &) { seen << QLatin1String(what); }; };
        ds.BeforeInsert = note("BeforeInsert");
        // OnNewRecord gives the new row a default code.
        ds.OnNewRecord = [&seen](Dataset &d) {
            seen << QStringLiteral("OnNewRecord");
            d["code"].setValue(QStringLiteral("N1"));
        };
        ds.AfterInsert = note("AfterInsert");
        ds.BeforeEdit = note("BeforeEdit");
        ds.AfterEdit = note("AfterEdit");
        ds.BeforePost = note("BeforePost");
        ds.AfterPost = note("AfterPost");
        ds.BeforeCancel = note("BeforeCancel");
        ds.AfterCancel = note("AfterCancel");
        ds.BeforeDelete = note("BeforeDelete");
        ds.AfterDelete = note("AfterDelete");
        ds.AfterOpen = note("AfterOpen");
        ds.open(kGoods);
        // The spy starts after open, so only the state changes that follow are seen.
        QSignalSpy states(&ds, &Dataset::stateChanged);

        ds.append();
        QCOMPARE(ds.state(), Dataset::Insert);
        QVERIFY(!ds.modified());  // defaults of a new row are no change of the user's
        ds["name"].setValue(QStringLiteral("新品"));
        QVERIFY(ds.modified());
        ds.post();
        ds.edit();
        ds["name"].setValue(QStringLiteral("改名"));
        // cancel restores the name that was posted.
        ds.cancel();
        QCOMPARE(ds["name"].asString(), QStringLiteral("新品"));
        // remove deletes the posted row, so the table ends with its three fixture rows.
        ds.remove();
        QCOMPARE(seen, (QStringList{QStringLiteral("AfterOpen"), QStringLiteral("BeforeInsert"),
                                    QStringLiteral("OnNewRecord"), QStringLiteral("AfterInsert"),
                                    QStringLiteral("BeforePost"), QStringLiteral("AfterPost"),
                                    QStringLiteral("BeforeEdit"), QStringLiteral("AfterEdit"),
                                    QStringLiteral("BeforeCancel"), QStringLiteral("AfterCancel"),
                                    QStringLiteral("BeforeDelete"), QStringLiteral("AfterDelete")}));
        QList<int> got;
        for (const auto &s : states)
            got << s.at(0).value<Dataset::State>();
        // append, post, edit and cancel each change the state; remove from Browse changes none.
        QCOMPARE(got, (QList<int>{Dataset::Insert, Dataset::Browse, Dataset::Edit, Dataset::Browse}));
        QCOMPARE(f.count(), 3);
    }

    // Each row names a step whose handler throws db::Abort.
    void abortStopsTheStep_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("edit") << QStringLiteral("edit");
        QTest::newRow("post of an edit") << QStringLiteral("post");
        QTest::newRow("append") << QStringLiteral("append");
        QTest::newRow("new record") << QStringLiteral("newrecord");
        QTest::newRow("delete") << QStringLiteral("delete");
        QTest::newRow("cancel") << QStringLiteral("cancel");
        QTest::newRow("scroll") << QStringLiteral("scroll");
    }
    // An Abort thrown from a handler stops its step and reaches the caller. State, rows, position
    // and table all stay as they were before the call.
    void abortStopsTheStep()
    {
        QFETCH(QString, step);
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(kGoods);
        // A handler that stops whichever step it is set on.
        const auto stop = [](Dataset &) { throw db::Abort(); };
        // Browse, unless the step is stopped during an edit.
        Dataset::State expected = Dataset::Browse;
        std::function<void()> run;
        if (step == QLatin1String("edit")) {
            ds.BeforeEdit = stop;
            run = [&] { ds.edit(); };
        } else if (step == QLatin1String("post")) {
            ds.BeforePost = stop;
            // post and cancel are stopped while an edit is under way, so the dataset stays in
            // Edit.
            ds.edit();
            ds["name"].setValue(QStringLiteral("改"));
            run = [&] { ds.post(); };
            expected = Dataset::Edit;
        } else if (step == QLatin1String("append")) {
            ds.BeforeInsert = stop;
            run = [&] { ds.append(); };
        } else if (step == QLatin1String("newrecord")) {
            // The new row has already begun and got a value when the handler aborts, so it must be
            // dropped again.
            ds.OnNewRecord = [](Dataset &d) {
                d["code"].setValue(QStringLiteral("X"));
                throw db::Abort();
            };
            run = [&] { ds.append(); };
        } else if (step == QLatin1String("delete")) {
            ds.BeforeDelete = stop;
            run = [&] { ds.remove(); };
        } else if (step == QLatin1String("cancel")) {
            ds.BeforeCancel = stop;
            ds.edit();
            ds["name"].setValue(QStringLiteral("改"));
            run = [&] { ds.cancel(); };
            expected = Dataset::Edit;
        } else if (step == QLatin1String("scroll")) {
            // BeforeScroll stops last(), so the position stays on row 0.
            ds.BeforeScroll = stop;
            run = [&] { ds.last(); };
        }
        // The spy starts here, so only state changes made by the stopped step count.
        QSignalSpy states(&ds, &Dataset::stateChanged);
        QVERIFY_THROWS_EXCEPTION(db::Abort, run());
        QCOMPARE(ds.state(), expected);
        if (!states.isEmpty())  // a new row that was begun and dropped again
            QCOMPARE(states.last().at(0).value<Dataset::State>(), expected);
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds.row(), 0);
        QCOMPARE(f.count(), 3);
        // Row 1 keeps its fixture name, so no stopped step wrote to the table.
        QCOMPARE(f.scalar(QStringLiteral("select name from goods where id=1")).toString(), QStringLiteral("螺丝"));
    }

    // Any other exception from a handler also reaches the caller, and the new row that had begun
    // is dropped.
    void otherExceptionsReachTheCallerWithStateKept()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(kGoods);
        // Throws after the new row has begun.
        ds.OnNewRecord = [](Dataset &) { throw db::Error(QStringLiteral("坏了")); };
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.append());
        QCOMPARE(ds.state(), Dataset::Browse);
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds.row(), 0);
    }

    // The insert reaches the server at post, and the new auto-increment id is read back into the
    // row.
    void immediateInsertReadsBackTheId()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(kGoods);
        ds.append();
        // The appended row comes after the three fixture rows.
        QCOMPARE(ds.recNo(), 4);
        // Quotes and comment markers in the value must be stored exactly as typed.
        ds["code"].setValue(QStringLiteral("D4'; drop table goods; --"));
        // Text, converted to qty's number type.
        ds["qty"].setValue(QStringLiteral("3.25"));
        ds["made"].setValue(QDate(2023, 1, 2));
        ds.post();
        QCOMPARE(ds.state(), Dataset::Browse);
        // The fourth goods row gets id 4.
        QCOMPARE(ds["id"].asInteger(), 4);
        QCOMPARE(f.scalar(QStringLiteral("select code from goods where id=4")).toString(),
                 QStringLiteral("D4'; drop table goods; --"));
        QCOMPARE(f.scalar(QStringLiteral("select qty from goods where id=4")).toDouble(), 3.25);
        QCOMPARE(f.scalar(QStringLiteral("select made from goods where id=4")).toDate(), QDate(2023, 1, 2));
        QCOMPARE(f.scalar(QStringLiteral("select del from goods where id=4")).toInt(), 0);  // default kept
    }

    // A user log style set: an always-empty query used only to append rows.
    void appendsThroughAnEmptyQuery()
    {
        // Rows appended to a set that read none still post, and they count in the set.
        DatasetFixture f;
        Dataset log(f.c.get());
        log.open(QStringLiteral("select * from goods where 1>2"));
        for (const QString &code : {QStringLiteral("L1"), QStringLiteral("L2")}) {
            log.append();
            log["code"].setValue(code);
            // default is a reserved word used as a column name, so the count below quotes it with
            // backticks.
            log["default"].setValue(true);
            log.post();
        }
        QCOMPARE(log.recordCount(), 2);
        // The current row is the second one appended: L1 got id 4, L2 id 5.
        QCOMPARE(log["id"].asInteger(), 5);
        QCOMPARE(f.count(QStringLiteral("code like 'L%' and `default`=1")), 2);
    }

    // An update sends only the columns the edit changed, so a change another client made to a
    // different column survives.
    void updateWritesChangedColumnsOnly()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(kGoods);
        // another client changes qty after we read the row
        auto other = f.t.connect();
        other->exec(QStringLiteral("update goods set qty=99 where id=1"));
        // statementCount is read as the number of statements sent on the connection.
        const quint64 before = f.c->statementCount();
        ds.edit();
        ds["name"].setValue(QStringLiteral("大螺丝"));
        ds.post();
        // The whole edit and post sent exactly one statement.
        QCOMPARE(f.c->statementCount(), before + 1);
        QCOMPARE(f.scalar(QStringLiteral("select name from goods where id=1")).toString(), QStringLiteral("大螺丝"));
        // qty keeps the other client's 99 because it was not part of the update.
        QCOMPARE(f.scalar(QStringLiteral("select qty from goods where id=1")).toDouble(), 99.0);
        // an edit that changes nothing sends nothing
        const quint64 again = f.c->statementCount();
        ds.edit();
        // Setting the value the field already holds counts as no change.
        ds["name"].setValue(QStringLiteral("大螺丝"));
        ds.post();
        QCOMPARE(f.c->statementCount(), again);
    }

    // The key itself is changed in an edit; the update finds the row by the id it was read with
    // (1) and moves it to 40.
    void updateFindsTheRowByItsOriginalKey()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(kGoods);
        ds.edit();
        ds["id"].setValue(40);
        ds["code"].setValue(QStringLiteral("A1x"));
        ds.post();
        QCOMPARE(f.scalar(QStringLiteral("select code from goods where id=40")).toString(), QStringLiteral("A1x"));
        QCOMPARE(f.count(QStringLiteral("id=1")), 0);
    }

    // Removal deletes the row and signals its index. The cursor lands on the row that takes its
    // place, or on the row before when the last row goes.
    void deleteRemovesTheRow()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(kGoods);
        ds.moveTo(1);
        QSignalSpy removed(&ds, &Dataset::rowRemoved);
        ds.remove();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toInt(), 1);
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds["code"].asString(), QStringLiteral("C3"));
        QCOMPARE(f.count(QStringLiteral("code='B2'")), 0);
        ds.last();
        ds.remove();
        // Of A1 and C3, removing the last row (C3) lands on A1.
        QCOMPARE(ds["code"].asString(), QStringLiteral("A1"));
    }

    // A refused post leaves the row in Insert with its values, so it can be corrected and posted
    // again.
    void failedPostStaysInEdit()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(kGoods);
        ds.append();
        ds["code"].setValue(QStringLiteral("A1"));  // unique key taken
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.post());
        QCOMPARE(ds.state(), Dataset::Insert);
        ds["code"].setValue(QStringLiteral("A9"));
        ds.post();
        QCOMPARE(f.count(), 4);
    }

    // name is varchar(50): counted in characters, whatever their bytes; the row stays as typed
    void textLongerThanItsColumnIsRefusedAtPost_data()
    {
        // Rows cover both the immediate and the cached mode, with texts of 50 or 51 characters.
        QTest::addColumn<bool>("cached");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fits");
        const QString ascii50(50, QLatin1Char('x'));
        const QString han50(50, QChar(0x87BA));  // 螺, three bytes each
        // Fifty characters outside the basic plane make 100 UTF-16 units and 200 bytes, yet they
        // must fit, so the limit counts code points.
        const QString pairs50 = QString::fromUcs4(std::vector<char32_t>(50, U'\U0001F4E6').data(),
                                                  50);  // four bytes each
        for (bool cached : {false, true}) {
            const char *mode = cached ? "cached" : "immediate";
            QTest::addRow("%s, 50 ascii", mode) << cached << ascii50 << true;
            QTest::addRow("%s, 51 ascii", mode) << cached << ascii50 + QLatin1Char('x') << false;
            QTest::addRow("%s, 50 han", mode) << cached << han50 << true;
            QTest::addRow("%s, 51 han", mode) << cached << han50 + QChar(0x87BA) << false;
            QTest::addRow("%s, 50 outside the basic plane", mode) << cached << pairs50 << true;
        }
    }
    void textLongerThanItsColumnIsRefusedAtPost()
    {
        QFETCH(bool, cached);
        QFETCH(QString, name);
        QFETCH(bool, fits);
        DatasetFixture f;
        Dataset ds(f.c.get());
        // In cached mode posts wait for applyUpdates, yet the length check must still come at
        // post.
        ds.setCachedUpdates(cached);
        ds.open(kGoods);
        // maxChars comes from column metadata: 50 for varchar(50), 0 for the number column qty.
        QCOMPARE(ds["name"].maxChars, 50);
        QCOMPARE(ds["qty"].maxChars, 0);
        ds.append();
        ds["code"].setValue(QStringLiteral("L1"));
        ds["name"].setValue(name);
        // A refused post keeps Insert and the text as typed.
        if (!fits) {
            try {
                ds.post();
                QFAIL("posted a text longer than its column");
            } catch (const db::Error &e) {
                QVERIFY2(e.text().contains(QStringLiteral("最多50个字符")), qPrintable(e.text()));
            }
            QCOMPARE(ds.state(), Dataset::Insert);
            QCOMPARE(ds["name"].asString(), name);
            return;
        }
        ds.post();
        // In cached mode the row reaches the table only here.
        if (cached)
            ds.applyUpdates();
        QCOMPARE(f.scalar(QStringLiteral("select name from goods where code = 'L1'")).toString(), name);
    }

    // Each row pairs a number with a column; an empty refusal means the number fits and is stored,
    // otherwise post must refuse it with that text.
    void numberBeyondItsColumnIsRefusedAtPost_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("refusal");  // empty: stored
        // decimal(20,10) leaves 10 digits before the point: 9999999999.5 has ten and fits, while
        // 10000000000 has eleven and is refused with either sign.
        QTest::newRow("decimal(20,10), ten whole digits") << "qty" << 9999999999.5 << QString();
        QTest::newRow("decimal(20,10), eleven")
            << "qty" << 10000000000.0 << QStringLiteral("超出范围：整数部分最多10位");
        QTest::newRow("decimal(20,10), eleven below zero")
            << "qty" << -10000000000.0 << QStringLiteral("超出范围：整数部分最多10位");
        // int holds up to 2147483647, and one more is refused.
        QTest::newRow("int, its largest") << "cat_id" << 2147483647.0 << QString();
        QTest::newRow("int, one more") << "cat_id" << 2147483648.0 << QStringLiteral("超出范围：最大为2147483647");
        // NaN and infinity are refused as not being numbers.
        QTest::newRow("not a number") << "qty" << qQNaN() << QStringLiteral("“nan”不是数字");
        QTest::newRow("infinite") << "qty" << qInf() << QStringLiteral("“inf”不是数字");
    }
    void numberBeyondItsColumnIsRefusedAtPost()
    {
        QFETCH(QString, field);
        QFETCH(double, value);
        QFETCH(QString, refusal);
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(kGoods);
        ds.append();
        ds["code"].setValue(QStringLiteral("N1"));
        ds[field].setValue(value);
        if (!refusal.isEmpty()) {
            try {
                ds.post();
                QFAIL("posted a number its column cannot hold");
            } catch (const db::Error &e) {
                QVERIFY2(e.text().contains(refusal), qPrintable(e.text()));
            }
            QCOMPARE(ds.state(), Dataset::Insert);
            // The refused value is still in the field.
            QCOMPARE(ds[field].asFloat(), value);
            return;
        }
        ds.post();
        QCOMPARE(f.scalar(QStringLiteral("select %1 from goods where code = 'N1'").arg(field)).toDouble(), value);
    }

    // OnUpdateRecord may write the row itself and return true, return false to leave the write to
    // the dataset, or throw to refuse the post.
    void updateRecordHandlerWritesTheRowInstead()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(kGoods);
        // Handles inserts only, writing code + "-own" so that its own write can be told from the
        // dataset's.
        ds.OnUpdateRecord = [&](Dataset &d) {
            if (d.state() != Dataset::Insert)
                return false;  // edits are the dataset's
            if (d["code"].asString() == QLatin1String("BAD"))
                throw db::Error(QStringLiteral("refused"));
            f.c->exec(QStringLiteral("insert into goods (code) values (?)"),
                      {d["code"].asString() + QStringLiteral("-own")});
            // Puts the new id into the row, as the dataset does after its own insert.
            d["id"].setValue(f.c->lastInsertId());
            return true;
        };
        ds.append();
        ds["code"].setValue(QStringLiteral("BAD"));
        // The throw keeps the row in Insert. Nothing was inserted, so the next id is still 4.
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.post());
        QCOMPARE(ds.state(), Dataset::Insert);
        ds["code"].setValue(QStringLiteral("N1"));
        ds.post();
        QCOMPARE(ds.state(), Dataset::Browse);
        QCOMPARE(ds["id"].asInteger(), 4);
        QCOMPARE(f.count(QStringLiteral("code='N1-own'")), 1);
        // The dataset's own insert did not run as well.
        QCOMPARE(f.count(QStringLiteral("code='N1'")), 0);
        // For an edit the handler returns false, so the dataset writes it.
        ds.first();
        ds.edit();
        ds["code"].setValue(QStringLiteral("A7"));
        ds.post();
        QCOMPARE(f.count(QStringLiteral("code='A7'")), 1);
    }

    // Columns of the joined table are shown and may be changed in the buffer, but they are never
    // part of a write.
    void joinedColumnsAreReadNeverWritten()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(kJoined);
        QCOMPARE(ds["cat_name"].asString(), QStringLiteral("五金"));
        QVERIFY(!ds["cat_name"].writable());
        ds.edit();
        ds["cat_name"].setValue(QStringLiteral("别的"));
        ds["name"].setValue(QStringLiteral("螺钉"));
        ds.post();
        // The edited display value stays in the row after post.
        QCOMPARE(ds["cat_name"].asString(), QStringLiteral("别的"));
        QCOMPARE(f.scalar(QStringLiteral("select cat_name from cat where id=1")).toString(), QStringLiteral("五金"));
        ds.append();
        ds["code"].setValue(QStringLiteral("E5"));
        ds["cat_name"].setValue(QStringLiteral("电料"));
        ds.post();
        QCOMPARE(f.count(QStringLiteral("code='E5'")), 1);
        // cat still has its two rows: no insert reached it.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from cat")).toInt(), 2);
    }

    // A self join: the second alias of the update table is a display column too.
    void otherAliasOfTheUpdateTableIsNotWritten()
    {
        // goods appears twice; only columns of the alias a are written, so other_name from b is
        // not.
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(
            QStringLiteral("select a.id, a.name, b.name as other_name from goods a left join goods b on b.id=a.id+1 "
                           "order by a.id"));
        QVERIFY(ds["name"].writable());
        QVERIFY(!ds["other_name"].writable());
        ds.edit();
        ds["other_name"].setValue(QStringLiteral("不写"));
        ds.post();
        // Row 2 keeps its fixture name.
        QCOMPARE(f.scalar(QStringLiteral("select name from goods where id=2")).toString(), QStringLiteral("电线"));
    }

    // Without the key column in the query, a write fails with a message naming the missing key.
    // setKeyField then makes another unique column the key.
    void missingKeyIsAClearError()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(QStringLiteral("select code, name from goods order by code"));
        ds.edit();
        ds["name"].setValue(QStringLiteral("新"));
        try {
            ds.post();
            QFAIL("no error");
        } catch (const db::Error &e) {
            QVERIFY2(e.text().contains(QStringLiteral("主键")) && e.text().contains(QStringLiteral("id")),
                     qPrintable(e.text()));
        }
        // The failed post keeps the edit.
        QCOMPARE(ds.state(), Dataset::Edit);
        ds.cancel();
        // Delete needs the key too, and it removes nothing.
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.remove());
        QCOMPARE(ds.recordCount(), 3);
        // with the key named, the same query writes
        ds.setKeyField(QStringLiteral("code"));
        // code is unique in goods, so as the key it finds exactly one row.
        ds.edit();
        ds["name"].setValue(QStringLiteral("新"));
        ds.post();
        QCOMPARE(f.scalar(QStringLiteral("select name from goods where code='A1'")).toString(), QStringLiteral("新"));
    }

    // With no column from a table there is no update table, so post has nowhere to write.
    void computedOnlyQueryCannotBeSaved()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(QStringLiteral("select 1 as n, 'x' as s"));
        QVERIFY(ds.updateTable().isEmpty());
        ds.edit();
        ds["s"].setValue(QStringLiteral("y"));
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.post());
    }

    // Calculated and in-memory fields are added before open. OnCalcFields fills the calculated one
    // for each row, and neither field is ever sent to the server.
    void calculatedAndInMemoryFieldsAreNeverWritten()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.addCalculatedField(QStringLiteral("double_qty"), QMetaType::Double);
        ds.addInMemoryField(QStringLiteral("select"), QMetaType::Bool);
        // Row by row: qty 10 gives 20 and qty 2.5 gives 5.
        ds.OnCalcFields = [](Dataset &d) { d["double_qty"].setValue(d["qty"].asFloat() * 2); };
        ds.open(kGoods);
        const int dq = ds["double_qty"].index();
        QCOMPARE(ds.valueAt(0, dq).toDouble(), 20.0);
        QCOMPARE(ds.valueAt(1, dq).toDouble(), 5.0);
        QVERIFY(!ds["double_qty"].writable());
        // The in-memory Bool starts false on every row.
        QCOMPARE(ds.valueAt(2, ds["select"].index()), QVariant(false));

        ds.edit();
        ds["qty"].setValue(4);
        QCOMPARE(ds["double_qty"].asFloat(), 8.0);  // follows the edit buffer
        ds["select"].setValue(true);
        // The post writes qty; the field named select, a SQL keyword, is left out of the
        // statement.
        ds.post();
        QCOMPARE(f.scalar(QStringLiteral("select qty from goods where id=1")).toDouble(), 4.0);
        ds.append();
        ds["code"].setValue(QStringLiteral("F6"));
        ds["select"].setValue(true);
        ds.post();
        QCOMPARE(f.count(), 4);
        ds.refresh();  // a reload clears the ticks
        QVERIFY(!ds["select"].asBoolean());
    }

    // setInMemoryValue writes an in-memory field of any row without entering an edit, calling
    // handlers or sending statements, even on a read-only set. It signals only rowChanged.
    void inMemoryValueChangesNoState()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.addInMemoryField(QStringLiteral("select"), QMetaType::Bool);
        int edits = 0;
        ds.BeforeEdit = [&edits](Dataset &) {
            ++edits;
            throw db::Abort();  // like a user without the edit right
        };
        ds.readOnly = true;
        ds.open(kGoods);
        QSignalSpy changed(&ds, &Dataset::rowChanged);
        QSignalSpy states(&ds, &Dataset::stateChanged);
        const quint64 statements = f.c->statementCount();
        ds.setInMemoryValue(2, QStringLiteral("select"), true);
        QCOMPARE(ds.valueAt(2, ds["select"].index()).toBool(), true);
        QCOMPARE(ds.state(), Dataset::Browse);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 2);
        QCOMPARE(states.count(), 0);
        QCOMPARE(edits, 0);
        QCOMPARE(f.c->statementCount(), statements);
        QVERIFY(!ds.modified());
        // Only in-memory fields may be set this way.
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.setInMemoryValue(0, QStringLiteral("name"), QStringLiteral("x")));
    }

    // OnValidate runs with the new value already readable in the field and may refuse it; OnChange
    // runs only for values that stay.
    void validateSeesTheNewValueAndMayRefuse()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(kGoods);
        QStringList changes;
        ds["qty"].OnValidate = [](db::Field &fl, const QVariant &nv) {
            // Inside the handler the field already shows the proposed value.
            QCOMPARE(fl.value().toDouble(), nv.toDouble());
            if (nv.toDouble() < 0)
                throw db::Abort();
            // A validator may set other fields through its dataset.
            fl.dataset()["name"].setValue(QStringLiteral("数量%1").arg(nv.toDouble()));
        };
        ds["qty"].OnChange = [&changes](db::Field &fl) { changes << fl.asString(); };
        ds.edit();
        CHECKED(ds["qty"].setValue(5));
        QCOMPARE(ds["name"].asString(), QStringLiteral("数量5"));
        // An Abort restores 5, and OnChange is not called.
        CHECKED(QVERIFY_THROWS_EXCEPTION(db::Abort, ds["qty"].setValue(-1)));
        QCOMPARE(ds["qty"].asFloat(), 5.0);
        QCOMPARE(changes, QStringList{QStringLiteral("5")});
        // A db::Error from the validator also restores the old value.
        ds["qty"].OnValidate = [](db::Field &, const QVariant &) { throw db::Error(QStringLiteral("不行")); };
        QVERIFY_THROWS_EXCEPTION(db::Error, ds["qty"].setValue(7));
        QCOMPARE(ds["qty"].asFloat(), 5.0);
    }

    // Each row sets a value of another type and gives what the field must then hold; an invalid
    // stored QVariant stands for a null of the field's type.
    void valuesAreConvertedToTheFieldType_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("stored");
        // Spaces around a number are dropped.
        QTest::newRow("text to number") << QStringLiteral("qty") << QVariant(QStringLiteral(" 1.5 ")) << QVariant(1.5);
        QTest::newRow("empty text to null number") << QStringLiteral("qty") << QVariant(QString()) << QVariant();
        QTest::newRow("text to integer") << QStringLiteral("cat_id") << QVariant(QStringLiteral("2")) << QVariant(2LL);
        QTest::newRow("bool to integer") << QStringLiteral("del") << QVariant(true) << QVariant(1LL);
        QTest::newRow("text to date") << QStringLiteral("made") << QVariant(QStringLiteral("2024-02-29"))
                                      << QVariant(QDate(2024, 2, 29));
        QTest::newRow("date time to date")
            << QStringLiteral("made") << QVariant(QDateTime(QDate(2024, 3, 1), QTime(9, 0)))
            << QVariant(QDate(2024, 3, 1));
        QTest::newRow("number to text") << QStringLiteral("name") << QVariant(12) << QVariant(QStringLiteral("12"));
        // Empty text in a text field stays an empty string and does not become null.
        QTest::newRow("empty text stays text")
            << QStringLiteral("name") << QVariant(QLatin1String("")) << QVariant(QLatin1String(""));
    }
    void valuesAreConvertedToTheFieldType()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, input);
        QFETCH(QVariant, stored);
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(kGoods);
        ds.edit();
        ds[field].setValue(input);
        const QVariant v = ds[field].value();
        if (stored.isValid()) {
            QCOMPARE(v.typeId(), stored.typeId());
            QCOMPARE(v, stored);
        } else {
            QVERIFY(v.isNull());
            QCOMPARE(v.typeId(), int(ds[field].type()));
        }
        // After post and refresh, the value read from the server is null exactly when a null was
        // stored.
        ds.post();
        ds.refresh();
        QCOMPARE(ds[field].isNull(), !stored.isValid());
    }

    // Texts that cannot become the field's type: letters, a fraction for an integer, and 30
    // February.
    void badValuesAreRefusedWithAMessage_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("input");
        QTest::newRow("letters in a number") << QStringLiteral("qty") << QStringLiteral("abc");
        QTest::newRow("fraction in an integer") << QStringLiteral("cat_id") << QStringLiteral("1.5");
        QTest::newRow("no date") << QStringLiteral("made") << QStringLiteral("2024-02-30");
    }
    void badValuesAreRefusedWithAMessage()
    {
        QFETCH(QString, field);
        QFETCH(QString, input);
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(kGoods);
        ds.edit();
        const QVariant before = ds[field].value();
        try {
            ds[field].setValue(input);
            QFAIL("accepted");
        } catch (const db::Error &e) {
            // The message names both the input and the field.
            QVERIFY2(e.text().contains(input) && e.text().contains(field), qPrintable(e.text()));
        }
        // A refused value leaves the field as it was.
        QCOMPARE(ds[field].value(), before);
    }

    // Fields can be written only in Edit or Insert, and readOnly refuses both edit and append.
    void dataFieldsNeedEditState()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(kGoods);
        QVERIFY_THROWS_EXCEPTION(db::Error, ds["name"].setValue(QStringLiteral("x")));
        ds.readOnly = true;
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.edit());
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.append());
    }

    // Moving off a row with a pending edit posts the edit first, and a refused post stops the
    // move.
    void movingPostsAPendingEdit()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(kGoods);
        ds.edit();
        ds["name"].setValue(QStringLiteral("走前保存"));
        ds.moveTo(2);
        QCOMPARE(ds.state(), Dataset::Browse);
        QCOMPARE(ds.row(), 2);
        QCOMPARE(f.scalar(QStringLiteral("select name from goods where id=1")).toString(), QStringLiteral("走前保存"));

        // a refusing check keeps the row and its edit
        ds.BeforePost = [](Dataset &) { throw db::Abort(); };
        ds.edit();
        ds["name"].setValue(QStringLiteral("不让"));
        // first() triggers the post, which aborts, so the dataset stays on row 2 in Edit.
        QVERIFY_THROWS_EXCEPTION(db::Abort, ds.first());
        QCOMPARE(ds.row(), 2);
        QCOMPARE(ds.state(), Dataset::Edit);
        // Cleared so that later moves can post.
        ds.BeforePost = nullptr;
        ds.cancel();

        // a new row left untouched goes away, the move still lands on the row asked for
        ds.moveTo(0);
        // insert puts an untouched new row at the current position, 0.
        ds.insert();
        QCOMPARE(ds.row(), 0);
        QCOMPARE(ds.recordCount(), 4);
        ds.moveTo(2);  // the grid's third row, B2, is the second once the new row is gone
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds["code"].asString(), QStringLiteral("B2"));
        QCOMPARE(f.count(), 3);
    }

    // refresh reloads the query and returns to the row with the same key, or to the same index
    // when that row is gone.
    void refreshKeepsTheCurrentRowByKey()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        ds.open(QStringLiteral("select * from goods order by code"));
        ds.moveTo(1);  // B2
        auto other = f.t.connect();
        // '0A' sorts before 'A1', so B2 moves from row 1 to row 2.
        other->exec(QStringLiteral("insert into goods (code,name) values ('0A','新的')"));
        QSignalSpy reset(&ds, &Dataset::reset);
        ds.refresh();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(ds.recordCount(), 4);
        QCOMPARE(ds["code"].asString(), QStringLiteral("B2"));
        QCOMPARE(ds.row(), 2);
        other->exec(QStringLiteral("delete from goods where code='B2'"));
        ds.refresh();
        QCOMPARE(ds.row(), 2);  // gone: the same place
        // The rows are now 0A, A1 and C3.
        QCOMPARE(ds["code"].asString(), QStringLiteral("C3"));
    }

    // A field added before open is the object open binds to, and it stays bound across reopens
    // with its settings and handlers.
    void fieldsKeepHandlersAcrossReopening()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        db::Field &early = ds.addField(QStringLiteral("qty"));
        early.decimals = 3;
        int validated = 0;
        early.OnValidate = [&validated](db::Field &, const QVariant &) { ++validated; };
        ds.open(kGoods);
        QCOMPARE(&ds["qty"], &early);
        QCOMPARE(ds["qty"].displayText(), QStringLiteral("10.000"));
        // Reopening with another query keeps the same Field object.
        ds.open(QStringLiteral("select id, qty from goods where id=?"), {2});
        QCOMPARE(&ds["qty"], &early);
        ds.edit();
        ds["qty"].setValue(1);
        QCOMPARE(validated, 1);
        ds.cancel();
        // A query that lacks a declared field is refused and leaves the dataset closed.
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.open(QStringLiteral("select id from goods")));
        QVERIFY(!ds.active());
    }

    // Signals let a view follow the rows: reset on open and close, currentChanged with the row
    // index, and the row signals with their index.
    void signalsFollowTheRows()
    {
        DatasetFixture f;
        Dataset ds(f.c.get());
        QSignalSpy reset(&ds, &Dataset::reset);
        QSignalSpy current(&ds, &Dataset::currentChanged);
        QSignalSpy inserted(&ds, &Dataset::rowInserted);
        QSignalSpy removed(&ds, &Dataset::rowRemoved);
        QSignalSpy changed(&ds, &Dataset::rowChanged);
        ds.open(kGoods);
        QCOMPARE(reset.count(), 1);
        ds.next();
        QCOMPARE(current.last().at(0).toInt(), 1);
        // a grid keeping its own count sees the new row at the end, then its removal
        int shown = ds.recordCount();
        // Checks that recordCount already counts the new row when rowInserted arrives; the
        // rowRemoved handler checks the same for a removal.
        connect(&ds, &Dataset::rowInserted, this, [&shown, &ds](int) {
            ++shown;
            QCOMPARE(shown, ds.recordCount());
        });
        connect(&ds, &Dataset::rowRemoved, this, [&shown, &ds](int) {
            --shown;
            QCOMPARE(shown, ds.recordCount());
        });
        CHECKED(ds.append());
        QCOMPARE(inserted.count(), 1);
        // The appended row is index 3, after rows 0 to 2.
        QCOMPARE(inserted.at(0).at(0).toInt(), 3);
        QCOMPARE(current.last().at(0).toInt(), 3);
        changed.clear();
        ds["name"].setValue(QStringLiteral("x"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 3);
        // Cancelling an unposted new row removes it and moves back to row 2.
        CHECKED(ds.cancel());
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toInt(), 3);
        QCOMPARE(ds.row(), 2);
        QCOMPARE(shown, 3);
        // close emits a second reset and empties the set.
        ds.close();
        QCOMPARE(reset.count(), 2);
        QCOMPARE(ds.state(), Dataset::Inactive);
        QCOMPARE(ds.recordCount(), 0);
    }
};

// Runs the tst_Dataset slots with the given arguments and returns the result of QTest::qExec,
// which is zero when all pass.
int runDatasetTests(int argc, char **argv)
{
    tst_Dataset t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_dataset.moc"
