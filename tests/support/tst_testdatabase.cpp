// A test database copied from the program's template equals one loaded by the mariadb client.
#include "support/TestDatabase.h"

#include <QTest>

using testsupport::TestDatabase;

namespace {

// Rows as texts, the database's own name replaced, so that two databases compare.
QStringList rows(db::Connection &c, const QString &sql, const QString &database)
{
    // Each row becomes its cells joined with "|", e.g. "t_a|<null>|5"; the database name inside
    // cells, such as in definitions, becomes "<db>" so a copy and a load compare.
    QStringList out;
    for (const auto &row : c.query(sql).rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString().replace(database, QStringLiteral("<db>")));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

}  // namespace

class tst_TestDatabase : public QObject {
    Q_OBJECT
private slots:
    // Each row is an information_schema query limited to the current database, with an order that
    // makes the lists comparable.
    void aCopyEqualsAFreshLoad_data()
    {
        QTest::addColumn<QString>("sql");
        // E.g. " where table_schema=database() order by table_name".
        const QString where = QStringLiteral(" where %1=database() order by ");
        // auto_increment is among the columns, so the next ids must agree too.
        QTest::newRow("tables") << QStringLiteral(
                                       "select table_name, table_type, engine, row_format, table_collation, "
                                       "auto_increment, create_options, table_comment from "
                                       "information_schema.tables")
                                       + where.arg(QStringLiteral("table_schema")) + QStringLiteral("table_name");
        QTest::newRow("columns") << QStringLiteral(
                                        "select table_name, column_name, ordinal_position, column_default, "
                                        "is_nullable, column_type, collation_name, column_key, extra, "
                                        "generation_expression, column_comment from information_schema.columns")
                                        + where.arg(QStringLiteral("table_schema"))
                                        + QStringLiteral("table_name, ordinal_position");
        QTest::newRow("indexes") << QStringLiteral(
                                        "select table_name, index_name, non_unique, seq_in_index, column_name, "
                                        "sub_part, index_type from information_schema.statistics")
                                        + where.arg(QStringLiteral("table_schema"))
                                        + QStringLiteral("table_name, index_name, seq_in_index");
        // definer, sql_mode and character sets are compared, so objects the copy creates must
        // match the client's load in these too.
        QTest::newRow("triggers") << QStringLiteral(
                                         "select trigger_name, event_manipulation, event_object_table, "
                                         "action_order, action_statement, action_timing, sql_mode, definer, "
                                         "character_set_client, collation_connection, database_collation "
                                         "from information_schema.triggers")
                                         + where.arg(QStringLiteral("trigger_schema")) + QStringLiteral("trigger_name");
        QTest::newRow("routines") << QStringLiteral(
                                         "select routine_name, routine_type, dtd_identifier, routine_body, "
                                         "routine_definition, is_deterministic, sql_data_access, "
                                         "security_type, sql_mode, definer, character_set_client, "
                                         "collation_connection, database_collation from "
                                         "information_schema.routines")
                                         + where.arg(QStringLiteral("routine_schema")) + QStringLiteral("routine_name");
        QTest::newRow("parameters") << QStringLiteral(
                                           "select specific_name, ordinal_position, parameter_mode, "
                                           "parameter_name, dtd_identifier from information_schema.parameters")
                                           + where.arg(QStringLiteral("specific_schema"))
                                           + QStringLiteral("specific_name, ordinal_position");
        QTest::newRow("views") << QStringLiteral(
                                      "select table_name, view_definition, check_option, is_updatable, definer, "
                                      "security_type, character_set_client, collation_connection, algorithm "
                                      "from information_schema.views")
                                      + where.arg(QStringLiteral("table_schema")) + QStringLiteral("table_name");
    }
    // A fresh copy and a fresh load for each data row.
    void aCopyEqualsAFreshLoad()
    {
        QFETCH(QString, sql);
        TestDatabase copy, loaded(TestDatabase::LoadSchema);
        auto a = copy.connect();
        auto b = loaded.connect();
        QCOMPARE(rows(*a, sql, copy.name()), rows(*b, sql, loaded.name()));
    }

    // The seed rows, but for the moment of the load; the next ids follow them alike.
    void aCopyHasTheSeedRowsOfAFreshLoad()
    {
        TestDatabase copy, loaded(TestDatabase::LoadSchema);
        auto a = copy.connect();
        auto b = loaded.connect();
        // Date and time columns are left out, as they may hold the moment of the load.
        const QString columns = QStringLiteral(
            "select table_name, group_concat(concat('`', column_name, '`') order by ordinal_position) from "
            "information_schema.columns where table_schema=database() and data_type not in ('datetime', 'timestamp', "
            "'date') and table_name in (select table_name from information_schema.tables where "
            "table_schema=database() and table_type='BASE TABLE') group by table_name order by table_name");
        const db::Result tables = b->query(columns);
        // The loaded database must have tables, or the loop proves nothing.
        QVERIFY(tables.rowCount() > 0);
        int seeded = 0;
        for (int i = 0; i < tables.rowCount(); ++i) {
            // "order by 1" sorts both sides by the first column so equal row sets give equal
            // lists.
            const QString sql = QStringLiteral("select %2 from `%1` order by 1")
                                    .arg(tables.value(i, 0).toString(), tables.value(i, 1).toString());
            const QStringList expected = rows(*b, sql, loaded.name());
            QCOMPARE(rows(*a, sql, copy.name()), expected);
            seeded += expected.isEmpty() ? 0 : 1;
        }
        // At least one table must hold seed rows, so the copy of rows is really checked.
        QVERIFY(seeded > 0);
        // The same insert on both sides must get the same id, which shows the AUTO_INCREMENT
        // starts match after the copied rows.
        a->exec(QStringLiteral("insert into tb_goods_class (class_no, class_name, parent_id) values ('X', 'X', 1)"));
        b->exec(QStringLiteral("insert into tb_goods_class (class_no, class_name, parent_id) values ('X', 'X', 1)"));
        QCOMPARE(a->lastInsertId(), b->lastInsertId());
    }
};

QTEST_GUILESS_MAIN(tst_TestDatabase)
#include "tst_testdatabase.moc"
