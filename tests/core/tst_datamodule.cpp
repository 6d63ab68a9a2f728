// The data module: start-up, temporary tables, keep-alive, rights, log, rounding, look-ups.
#include "CoreFixture.h"
#include "core/uFunction.h"

#include <QDateTime>
#include <QtTest>

// Each private slot runs as one test; a slot with a `_data` companion runs once per row that the
// companion adds, and each test builds its own CoreFixture, so no row sees another row's database
// state.
class tst_DataModule : public QObject {
    Q_OBJECT
private slots:
    // Checks the state that CoreFixture leaves after building the data module: no box shown, a
    // prepared connection, the global frmDM set to this instance, one company row loaded, an open
    // and empty user log, and nobody signed in.
    void startUpPreparesTheConnection()
    {
        CoreFixture f;
        // Any message box raised during start-up would be recorded by the fixture's prompter, so
        // zero means a clean start-up shows nothing.
        QCOMPARE(f.p.shown.size(), 0);
        QVERIFY(f.dm->prepared());
        // The global pointer must be the fixture's own module, so building a data module is what
        // sets it.
        QCOMPARE(frmDM, f.dm.get());
        QCOMPARE(f.dm->fdCompany.recordCount(), 1);
        QVERIFY(f.dm->user_log.active());
        QVERIFY(f.dm->user_log.isEmpty());
        QVERIFY(!f.dm->user);
    }

    // Each row gives a temporary table, its columns in the exact order the server reports them,
    // and the id the first insert must get.
    void temporaryTablesHaveTheirColumnsAndFirstIds_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<int>("firstId");
        // Both hz tables share this list; out_amount comes after end_amount here, and the
        // joined-string comparison makes that order part of the check.
        const QString hz = QStringLiteral(
            "id,goods_id,store_id,start_quantity,start_amount,in_quantity,in_amount,"
            "out_quantity,end_quantity,end_amount,out_amount,sign");
        QTest::newRow("temp_store_goods")
            << QStringLiteral("temp_store_goods") << QStringLiteral("id,goods_id,store_id,quantity,amount") << 103;
        QTest::newRow("temp_store_hz") << QStringLiteral("temp_store_hz") << hz << 703;
        QTest::newRow("temp_store_hz2") << QStringLiteral("temp_store_hz2") << hz << 703;
    }
    // Checks each temporary table's definition, its columns, and where its auto-increment starts,
    // and checks that it lives only on the module's own connection.
    void temporaryTablesHaveTheirColumnsAndFirstIds()
    {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        QFETCH(int, firstId);
        CoreFixture f;
        db::Connection &c = f.dm->FDConnection1;
        // Column 1 of SHOW CREATE TABLE holds the DDL text; column 0 is the table name.
        const QString ddl = c.query(QStringLiteral("show create table ") + table).value(0, 1).toString();
        QVERIFY2(ddl.startsWith(QStringLiteral("CREATE TEMPORARY TABLE")), qPrintable(ddl));
        QVERIFY(ddl.contains(QStringLiteral("ENGINE=InnoDB")));
        // "CHARSET=utf8" is also a prefix of "CHARSET=utf8mb4", so the second test is what rules
        // utf8mb4 out.
        QVERIFY(ddl.contains(QStringLiteral("CHARSET=utf8")) && !ddl.contains(QStringLiteral("utf8mb4")));
        QVERIFY(ddl.contains(QStringLiteral("PRIMARY KEY (`id`)")));
        // The false condition returns no rows but still carries the column metadata, which is all
        // that is read here.
        const db::Result r = c.query(QStringLiteral("select * from %1 where 1>2").arg(table));
        QStringList names;
        for (const db::Column &col : r.columns)
            names << col.name;
        // The names are joined with commas, so a missing, extra or reordered column fails the
        // comparison.
        QCOMPARE(names.join(QLatin1Char(',')), columns);
        // Only goods_id is given, so id comes from the table's auto-increment start, e.g. 103 for
        // temp_store_goods and 703 for both hz tables.
        c.exec(QStringLiteral("insert into %1 (goods_id) values (?)").arg(table), {5});
        QCOMPARE(int(c.lastInsertId()), firstId);
        // the tables belong to this connection only
        QVERIFY_THROWS_EXCEPTION(db::Error, f.c->query(QStringLiteral("select * from %1").arg(table)));
    }

    // Each row names the one setting to break and a piece of text the server's error message must
    // contain.
    void wrongSettingShowsOneConnectBox_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("serverText");
        QTest::newRow("password") << QStringLiteral("password") << QStringLiteral("Access denied");
        QTest::newRow("database") << QStringLiteral("database") << QStringLiteral("Unknown database");
        QTest::newRow("socket") << QStringLiteral("socket") << QStringLiteral("Can't connect");
    }
    // Builds the data module from broken settings: start-up must show exactly one warning and
    // leave the module unprepared, while its other calls must still answer without the connection.
    void wrongSettingShowsOneConnectBox()
    {
        QFETCH(QString, what);
        QFETCH(QString, serverText);
        // The test database is exported before the settings are loaded, so the loaded settings
        // start from it and differ only in the one field broken below.
        testsupport::TestDatabase t;
        t.exportToEnvironment();
        // The prompter exists before TfrmDM is built, so the box raised inside the constructor is
        // captured.
        testsupport::ScriptedPrompter p;
        InstallSettings s = InstallSettings::load();
        if (what == QLatin1String("password"))
            s.dbPassword = QStringLiteral("not-the-password");
        else if (what == QLatin1String("database"))
            s.dbName = QStringLiteral("no_such_db_here");
        else
            s.dbSocket = QStringLiteral("/nonexistent/mysqld.sock");
        // A failed connection does not throw out of the constructor; the test goes on, and the
        // failure shows only as the box checked next.
        TfrmDM dm(s);
        QCOMPARE(p.shown.size(), 1);
        QCOMPARE(p.shown[0].kind, QStringLiteral("warning"));
        QCOMPARE(p.shown[0].title, QStringLiteral("连接数据库"));
        QVERIFY2(p.shown[0].text.contains(serverText), qPrintable(p.shown[0].text));
        QVERIFY(!dm.prepared());
        QVERIFY(!dm.fdCompany.active());
        QVERIFY(!dm.checkUserRight(QStringLiteral("仓库"), QStringLiteral("can_read")));
        // With no company record read, formatFloat falls back to zero decimals, so 2.675 rounds
        // whole to 3.
        QCOMPARE(dm.formatFloat(2.675, 2), 3.0);
        // Writing the log on a connection that never opened raises db::Error rather than doing
        // nothing.
        QVERIFY_THROWS_EXCEPTION(db::Error, dm.writeLog(QStringLiteral("采购入库"), QStringLiteral("浏览")));
    }

    // Each row gives the super flag, a module name, a right column, and whether the right must be
    // granted.
    void rights_data()
    {
        QTest::addColumn<bool>("super");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("granted");
        // A super user on role 1 is granted any right, even for a module that has no row at all.
        QTest::newRow("role 1, module without a row")
            << true << QStringLiteral("没有的模块") << QStringLiteral("can_del") << true;
        QTest::newRow("granted flag") << false << QStringLiteral("仓库") << QStringLiteral("can_read") << true;
        QTest::newRow("flag not set") << false << QStringLiteral("仓库") << QStringLiteral("can_edit") << false;
        QTest::newRow("module without a row") << false << QStringLiteral("货品") << QStringLiteral("can_read") << false;
        // Module names match exactly: "Report" finds its row, while "report" and "仓库 " with a
        // trailing blank do not.
        QTest::newRow("exact letter case") << false << QStringLiteral("Report") << QStringLiteral("can_read") << true;
        QTest::newRow("other letter case") << false << QStringLiteral("report") << QStringLiteral("can_read") << false;
        QTest::newRow("trailing blank") << false << QStringLiteral("仓库 ") << QStringLiteral("can_read") << false;
        // An unknown right column gives false, not an exception.
        QTest::newRow("unknown right") << false << QStringLiteral("仓库") << QStringLiteral("can_fly") << false;
    }
    void rights()
    {
        QFETCH(bool, super);
        QFETCH(QString, module);
        QFETCH(QString, right);
        QFETCH(bool, granted);
        CoreFixture f;
        // The role id that addRole returns is reused as role+1 below for a row of another role,
        // which must not leak into this role's rights.
        const int role = f.addRole(QStringLiteral("仓管"));
        f.addRight(role, QStringLiteral("仓库"), true, false);
        f.addRight(role, QStringLiteral("Report"), true);
        f.addRight(role + 1, QStringLiteral("货品"), true);  // another role's row
        // With no user signed in, the answer is false before any other state is looked at.
        QVERIFY(!f.dm->checkUserRight(module, right));       // nobody signed in
        f.dm->user = new TUser;
        f.dm->user->role_id = super ? 1 : role;
        f.dm->user->isSuper = super;
        // The test loads the role's rows into FDRoleRight itself, after setting the user's role,
        // and only then asks.
        f.dm->FDRoleRight.open(
            QStringLiteral("select * from tb_role_rights where role_id=%1").arg(f.dm->user->role_id));
        QCOMPARE(f.dm->checkUserRight(module, right), granted);
    }

    void writeLogAppendsOneRow()
    {
        CoreFixture f;
        f.dm->user = new TUser;
        // Five characters repeated six times make 30, so the log's user_name column must keep a
        // name of that length whole.
        f.dm->user->name = QStringLiteral("仓库管理员").repeated(6);  // as long as an employee name may be
        QCOMPARE(f.dm->user->name.size(), 30);
        // Two seconds of slack on each side allow for the server's clock and for a timestamp cut
        // to whole seconds.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        f.dm->writeLog(QStringLiteral("采购入库"), QStringLiteral("浏览"));
        const db::Result r = f.c->query(QStringLiteral("select * from tb_user_log"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, QStringLiteral("module")).toString(), QStringLiteral("采购入库"));
        QCOMPARE(r.value(0, QStringLiteral("action")).toString(), QStringLiteral("浏览"));
        QCOMPARE(r.value(0, QStringLiteral("user_name")).toString(), f.dm->user->name);
        const QDateTime at = r.value(0, QStringLiteral("a_time")).toDateTime();
        QVERIFY(at >= before && at <= QDateTime::currentDateTime().addSecs(2));
        f.dm->writeLog(QStringLiteral("仓库"), QStringLiteral("关闭"));
        // A second call adds a row rather than replacing the first.
        QCOMPARE(f.c->scalar(QStringLiteral("select count(*) from tb_user_log")).toInt(), 2);
        // After writing, the log dataset is back in Browse state and not left in insert or edit.
        QVERIFY(f.dm->user_log.state() == db::Dataset::Browse);
    }

    // Two sessions get a two-second wait_timeout; only the one with a running keep-alive must keep
    // its temporary table and its row.
    void keepAliveKeepsTheTemporaryTables()
    {
        CoreFixture f;
        InstallSettings s = InstallSettings::load();
        // The second module uses the same settings, and its timer is stopped so it sends nothing
        // while it waits.
        TfrmDM idle(s);  // a second client whose keep-alive never fires
        idle.Timer1.stop();
        // Each session gets its own short timeout and its own row in its own temp_store_goods.
        for (TfrmDM *dm : {f.dm.get(), &idle}) {
            // the server drops a connection idle for more than two seconds
            dm->FDConnection1.exec(QStringLiteral("set session wait_timeout=2"));
            dm->FDConnection1.exec(QStringLiteral("insert into temp_store_goods (goods_id) values (?)"), {7});
        }
        // At 250 ms, 4.5 s allows about 18 ticks; asking for at least 5 more statements leaves
        // room for a busy event loop.
        f.dm->setKeepAliveInterval(250);
        const quint64 before = f.dm->FDConnection1.statementCount();
        // qWait runs the event loop, which is what lets the timer fire; 4.5 s is more than twice
        // the wait_timeout.
        QTest::qWait(4500);
        QVERIFY(f.dm->FDConnection1.statementCount() >= before + 5);
        // The row is still there, so the session never ended and its temporary table survived.
        QCOMPARE(f.dm->FDConnection1.scalar(QStringLiteral("select count(*) from temp_store_goods")).toInt(), 1);
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
        // the idle client's session ended: its next statement runs on a new one, with new temporary tables
        QCOMPARE(idle.FDConnection1.scalar(QStringLiteral("select count(*) from temp_store_goods")).toInt(), 0);
        // The idle client reconnects on its next statement without showing any box either.
        QCOMPARE(f.p.shown.size(), 0);
    }

    // The server goes away with a new unit pending (account locked and session killed, as a server that
    // is down): one box for the outage, the unit stays pending; once the server answers again the same
    // save goes through on a new session, which has its start-up steps redone.
    void aPendingSaveGoesThroughAfterTheServerComesBack()
    {
        CoreFixture f;
        // The process id in the account name keeps parallel runs from colliding on the same
        // server-wide user.
        const QString account = QStringLiteral("dm_") + QString::number(QCoreApplication::applicationPid());
        const QString password = QStringLiteral("pw-") + account;
        for (const char *host : {"localhost", "127.0.0.1"}) {
            f.c->exec(
                QStringLiteral("create user '%1'@'%2' identified by '%3'").arg(account, QLatin1String(host), password));
            f.c->exec(QStringLiteral("grant all on `%1`.* to '%2'@'%3'").arg(f.t.name(), account, QLatin1String(host)));
        }
        // The guard drops the accounts on any exit, including the early return of a failed check.
        auto dropAccount = qScopeGuard([&]() {
            for (const char *host : {"localhost", "127.0.0.1"})
                f.c->exec(QStringLiteral("drop user if exists '%1'@'%2'").arg(account, QLatin1String(host)));
        });
        // Locks the account first, so reconnects are refused, then kills the session, and polls
        // until the process list no longer shows it, so the next step cannot race the kill.
        auto lockAndKill = [&](const QVariant &session) {
            for (const char *host : {"localhost", "127.0.0.1"})
                f.c->exec(QStringLiteral("alter user '%1'@'%2' account lock").arg(account, QLatin1String(host)));
            f.c->exec(QStringLiteral("kill connection %1").arg(session.toLongLong()));
            QTRY_COMPARE(f.c->scalar(QStringLiteral("select count(*) from information_schema.processlist where id=?"),
                                     {session})
                             .toInt(),
                         0);
        };
        auto unlock = [&]() {
            for (const char *host : {"localhost", "127.0.0.1"})
                f.c->exec(QStringLiteral("alter user '%1'@'%2' account unlock").arg(account, QLatin1String(host)));
        };
        InstallSettings s = InstallSettings::load();
        s.dbUser = account;
        s.dbPassword = password;
        // The module connects as the new account, so locking that account cuts only this module
        // off.
        TfrmDM dm(s);
        dm.setKeepAliveInterval(100);
        db::Connection &c = dm.FDConnection1;
        // The first session id is kept to prove later that the save went through a different
        // session.
        const QVariant first = c.scalar(QStringLiteral("select connection_id()"));
        // A row in the first session's temporary table; finding the table empty later shows it was
        // made anew.
        c.exec(QStringLiteral("insert into temp_store_goods (goods_id) values (?)"), {7});

        // With cached updates, append and post keep the new unit in the dataset until applyUpdates
        // sends it.
        db::Dataset units(&c);
        units.setCachedUpdates(true);
        units.open(QStringLiteral("select * from tb_unit where 1>2"));
        units.append();
        units[QStringLiteral("unit_name")].setValue(QStringLiteral("箱"));
        units.post();

        CHECKED(lockAndKill(first));
        // applyUpdates returns 1 while the server refuses and 0 once the save goes through, so it
        // counts the failed updates, and the unit stays pending instead of being dropped.
        QCOMPARE(units.applyUpdates(), 1);
        QVERIFY(units.updatesPending());
        // At a 100 ms interval, several keep-alive attempts fail during this wait, yet one box is
        // still expected.
        QTest::qWait(600);  // the keep-alive fails a few times meanwhile
        // While the account is locked, statements keep failing on the same connection object.
        QVERIFY_THROWS_EXCEPTION(db::Error, c.scalar(QStringLiteral("select 1")));
        // A single box covers the whole outage: the failed save, the failed keep-alives and the
        // failed query.
        QCOMPARE(f.p.shown.size(), 1);
        QCOMPARE(f.p.shown.first().title, QStringLiteral("连接数据库"));
        QVERIFY2(f.p.shown.first().text.contains(QStringLiteral("连接已断开")), qPrintable(f.p.shown.first().text));
        QVERIFY2(f.p.shown.first().text.contains(QStringLiteral("locked")), qPrintable(f.p.shown.first().text));
        // Checked through the fixture's own connection, which proves no part of the save reached
        // the table.
        QCOMPARE(f.c->scalar(QStringLiteral("select count(*) from tb_unit where unit_name='箱'")).toInt(), 0);

        unlock();
        // After the unlock, the same dataset applies the same pending unit without being reopened.
        QCOMPARE(units.applyUpdates(), 0);
        // commitUpdates clears the pending state once the apply has succeeded.
        units.commitUpdates();
        QCOMPARE(f.c->scalar(QStringLiteral("select count(*) from tb_unit where unit_name='箱'")).toInt(), 1);
        QVERIFY(c.scalar(QStringLiteral("select connection_id()")).toLongLong() != first.toLongLong());
        // On the new session the temporary table is empty, the company record is reloaded and the
        // user log is open again, which shows the start-up steps were redone.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from temp_store_goods")).toInt(), 0);
        QCOMPARE(dm.fdCompany.recordCount(), 1);
        QVERIFY(dm.user_log.active());
        // Reconnecting shows no box of its own.
        QCOMPARE(f.p.shown.size(), 1);

        // a new outage has its own box
        CHECKED(lockAndKill(c.scalar(QStringLiteral("select connection_id()"))));
        // The keep-alive finds the second outage without any statement from the test, so the check
        // polls for the box.
        QTRY_COMPARE(f.p.shown.size(), 2);
        QTest::qWait(300);
        // Three more ticks later the count is still 2, so each outage gets one box and no more.
        QCOMPARE(f.p.shown.size(), 2);
        // The account is left unlocked before the guard drops it.
        unlock();
    }

    // The average issue price of a stock that is gone below zero or is a rounding residue would run
    // off to huge values (amount over a tiny or negative quantity): it is 0.
    void anIssuePriceNeedsAStockAboveZero_data()
    {
        // Each row gives an opening quantity and amount for warehouse 1 and the issue price
        // expected from them.
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("price");
        // 10 / 4 gives 2.5.
        QTest::newRow("positive") << 4.0 << 10.0 << 2.5;
        // 0.05 / 0.01 gives 5, so a quantity at the last kept decimal still counts as stock.
        QTest::newRow("at the decimals") << 0.01 << 0.05 << 5.0;
        QTest::newRow("zero") << 0.0 << 3.0 << 0.0;
        QTest::newRow("negative") << -2.0 << 10.0 << 0.0;
        QTest::newRow("negative residue") << -0.0001 << 7.0 << 0.0;
        // 0.004 rounds to 0 at two quantity decimals, so it counts as no stock and gives 0 instead
        // of 9 / 0.004 = 2250.
        QTest::newRow("residue below the decimals") << 0.004 << 9.0 << 0.0;
    }
    // The decimals are changed and reread with getCompanyInfo before pricing; in_price 4 is set so
    // that a 0 result cannot be read as an in_price fallback.
    void anIssuePriceNeedsAStockAboveZero()
    {
        QFETCH(double, quantity);
        QFETCH(double, amount);
        QFETCH(double, price);
        CoreFixture f;
        f.c->exec(QStringLiteral("update tb_company set quantity_size=2, price_size=2"));
        f.dm->getCompanyInfo();
        f.c->exec(QStringLiteral("insert into tb_goods (id, goods_name, in_price) values (1, ?, 4)"),
                  {QStringLiteral("螺丝")});
        f.c->exec(QStringLiteral(
                      "insert into tb_store_begin (store_id, goods_id, quantity, amount) values (1, 1, ?, ?)"),
                  {quantity, amount});
        QCOMPARE(f.dm->getPrice(11, 1, 1), price);
    }

    // The flag picks which company decimals apply: 1, 2 and 3 match the quantity, price and amount
    // rows, while 0 and 4 round whole.
    void formatFloatUsesTheCompanyDecimals_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<double>("val");
        QTest::addColumn<double>("expected");
        // 1.23456 at three quantity decimals gives 1.235.
        QTest::newRow("quantity 3") << 1 << 1.23456 << 1.235;
        // 2.675 is stored just below the half, yet at two price decimals it still gives 2.68.
        QTest::newRow("price 2") << 2 << 2.675 << 2.68;
        QTest::newRow("amount 0") << 3 << 2.5 << 3.0;
        QTest::newRow("flag 4 whole") << 4 << 2.5 << 3.0;
        // Whole rounding of -7.4 gives -7.
        QTest::newRow("flag 0 whole") << 0 << -7.4 << -7.0;
    }
    // Until getCompanyInfo is called again, the module keeps the decimals it read at start; the
    // first check proves that for flags 1 to 3, and flags 0 and 4 round whole either way.
    void formatFloatUsesTheCompanyDecimals()
    {
        QFETCH(int, flag);
        QFETCH(double, val);
        QFETCH(double, expected);
        CoreFixture f;
        f.c->exec(QStringLiteral("update tb_company set quantity_size=?, price_size=?, amount_size=?"), {3, 2, 0});
        if (flag >= 1 && flag <= 3)
            QCOMPARE(f.dm->formatFloat(val, flag), roundDecimals(2, val));  // as read at start: 2, 2, 2
        f.dm->getCompanyInfo();
        QCOMPARE(f.dm->formatFloat(val, flag), expected);
    }

    // With no company row, and again with a row whose price_size is null, price rounding falls
    // back to zero decimals, so 2.675 gives 3.
    void formatFloatWithoutACompanyRecord()
    {
        CoreFixture f;
        f.c->exec(QStringLiteral("delete from tb_company"));
        f.dm->getCompanyInfo();
        QCOMPARE(f.dm->formatFloat(2.675, 2), 3.0);
        f.c->exec(QStringLiteral("insert into tb_company (company_name, price_size) values (?, null)"),
                  {QStringLiteral("x")});
        f.dm->getCompanyInfo();
        QCOMPARE(f.dm->formatFloat(2.675, 2), 3.0);
    }

    // Goods 1 has opening stock of 3 costing 10 in warehouse 1 and one earlier stock-in line at
    // 5.6789 into warehouse 2; goods 2 has never been used; goods 3 has no in_price.
    void getPrice()
    {
        CoreFixture f;
        db::Connection &c = *f.c;
        c.exec(QStringLiteral(
                   "insert into tb_goods (id, goods_name, in_price) values (1, ?, 4.25), (2, ?, 6.5), (3, ?, null)"),
               {QStringLiteral("用过的"), QStringLiteral("没用过的"), QStringLiteral("无价")});
        c.exec(
            QStringLiteral("insert into tb_store_begin (store_id, goods_id, quantity, amount) values (1, 1, 3, 10)"));
        c.exec(QStringLiteral(
            "insert into tb_in_out_main (guid, sign, in_store_id, create_date) values ('G1', 0, 2, now())"));
        c.exec(
            QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity, price, amount) values "
                           "('G1', 1, 1, 5.6789, 5.6789)"));
        // stock-out types: average cost in the warehouse at the price decimals
        QCOMPARE(f.dm->getPrice(11, 1, 1), 3.33);
        QCOMPARE(f.dm->getPrice(19, 1, 1), 3.33);
        QCOMPARE(f.dm->getPrice(11, 9, 1), 0.0);  // no stock there
        // stock-in types: an earlier line's price, unrounded, from any warehouse
        QCOMPARE(f.dm->getPrice(0, 9, 1), 5.6789);
        QCOMPARE(f.dm->getPrice(2, 9, 2), 6.5);   // never used: in_price
        QCOMPARE(f.dm->getPrice(0, 1, 3), 0.0);   // no in_price
        QCOMPARE(f.dm->getPrice(0, 1, 99), 0.0);  // no goods row
        // Both values start at -1, so the checks prove that getGoodsStore writes them.
        double q = -1, a = -1;
        f.dm->getGoodsStore(1, 1, q, a);
        QCOMPARE(q, 3.0);
        QCOMPARE(a, 10.0);
        // Warehouse 2 has no opening row; its quantity of 1 comes from the stock-in line of G1.
        f.dm->getGoodsStore(2, 1, q, a);
        QCOMPARE(q, 1.0);
    }

    // execSQL runs on FDConnection1: after the call, that connection's temp_store_goods can be
    // read and holds no rows, and bad SQL raises db::Error.
    void execSqlRunsOnTheSharedConnection()
    {
        CoreFixture f;
        f.dm->execSQL(QStringLiteral("call sp_store_goods(0,0,0)"));
        QCOMPARE(f.dm->FDConnection1.scalar(QStringLiteral("select count(*) from temp_store_goods")).toInt(), 0);
        QVERIFY_THROWS_EXCEPTION(db::Error, f.dm->execSQL(QStringLiteral("delete from no_such_table")));
    }
};

// QTest::qExec returns 0 when every test passes and a nonzero value otherwise.
int runDataModuleTests(int argc, char **argv)
{
    tst_DataModule t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_datamodule.moc"
