// Nothing in the schema ties a client to one server of a cluster: every table is InnoDB with a primary
// key (a Galera cluster replicates only those, and only row by row with a key), no routine takes a named
// lock (held on one node only), no routine makes a table in MEMORY that outlives the connection, and no
// trigger or routine reads a session's user variable (another node's clients never set it).
#include "support/TestDatabase.h"

#include <QRegularExpression>
#include <QtTest>

using testsupport::TestDatabase;

namespace {
// name: body, of every trigger and stored routine of the database
QList<QPair<QString, QString>> bodies(db::Connection &c, const QString &schema)
{
    QList<QPair<QString, QString>> out;
    const db::Result r = c.query(QStringLiteral(
                                     "select concat('trigger ', trigger_name), action_statement "
                                     "from information_schema.triggers where trigger_schema=? "
                                     "union all select concat(lower(routine_type), ' ', routine_name), "
                                     "routine_definition from information_schema.routines where routine_schema=?"),
                                 {schema, schema});
    for (const auto &row : r.rows)
        out << qMakePair(row.at(0).toString(), row.at(1).toString());
    return out;
}

// The text without comments and quoted strings, which may mention anything.
QString code(QString body)
{
    static const QRegularExpression quoted(QStringLiteral("'(?:[^'\\\\]|\\\\.|'')*'|\"(?:[^\"\\\\]|\\\\.)*\""));
    static const QRegularExpression comments(QStringLiteral("--[^\\n]*|#[^\\n]*|/[*].*?[*]/"),
                                             QRegularExpression::DotMatchesEverythingOption);
    body.replace(quoted, QStringLiteral("''"));
    body.replace(comments, QStringLiteral(" "));
    return body;
}
}  // namespace

class tst_ClusterSchema : public QObject {
    Q_OBJECT
    TestDatabase t;
    std::unique_ptr<db::Connection> c;

private slots:
    void initTestCase() { c = t.connect(); }

    void everyTableIsInnoDBWithAPrimaryKey()
    {
        const db::Result r = c->query(
            QStringLiteral(
                "select t.table_name, t.engine, "
                "  exists (select 1 from information_schema.table_constraints k where k.table_schema=t.table_schema "
                "          and k.table_name=t.table_name and k.constraint_type='PRIMARY KEY') "
                "from information_schema.tables t where t.table_schema=? and t.table_type='BASE TABLE'"),
            {t.name()});
        QVERIFY(r.rowCount() > 10);
        QStringList wrong;
        for (const auto &row : r.rows) {
            if (row.at(1).toString().compare(QStringLiteral("InnoDB"), Qt::CaseInsensitive) != 0)
                wrong << row.at(0).toString() + QStringLiteral(": engine ") + row.at(1).toString();
            if (row.at(2).toInt() != 1)
                wrong << row.at(0).toString() + QStringLiteral(": no primary key");
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    void noRoutineOrTriggerReliesOnOneServersState_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::newRow("named lock") << QStringLiteral(
            "\\b(get_lock|release_lock|release_all_locks|is_free_lock|is_used_lock)\\s*\\(");
        QTest::newRow("lasting MEMORY table")
            << QStringLiteral("\\bcreate\\s+(or\\s+replace\\s+)?table\\b[^;]*\\bengine\\s*=?\\s*(memory|heap)\\b");
        QTest::newRow("table of another engine")
            << QStringLiteral("\\bcreate\\s+(or\\s+replace\\s+)?table\\b[^;]*\\bengine\\s*=?\\s*(myisam|aria)\\b");
        QTest::newRow("user variable") << QStringLiteral("(?<![@\\w])@[a-z_$][\\w$]*");
        QTest::newRow("table lock") << QStringLiteral("\\block\\s+tables?\\b");
    }
    void noRoutineOrTriggerReliesOnOneServersState()
    {
        QFETCH(QString, pattern);
        const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
        const auto all = bodies(*c, t.name());
        QVERIFY(all.size() > 10);
        QStringList found;
        for (const auto &b : all) {
            const QRegularExpressionMatch m = re.match(code(b.second));
            if (m.hasMatch())
                found << b.first + QStringLiteral(": ") + m.captured(0).simplified();
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
    }

    // The check itself finds what it is meant to find.
    void theCheckFindsEachKind_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("named lock")
            << QStringLiteral("BEGIN DO GET_LOCK('x', 1); END")
            << QStringLiteral("\\b(get_lock|release_lock|release_all_locks|is_free_lock|is_used_lock)\\s*\\(");
        QTest::newRow("user variable") << QStringLiteral("IF @skip IS NULL THEN DO 1; END IF")
                                       << QStringLiteral("(?<![@\\w])@[a-z_$][\\w$]*");
    }
    void theCheckFindsEachKind()
    {
        QFETCH(QString, body);
        QFETCH(QString, pattern);
        const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
        QVERIFY(re.match(code(body)).hasMatch());
        // a server variable, a comment and a text are none
        QVERIFY(!re.match(code(QStringLiteral("SET v = @@in_transaction; -- GET_LOCK( @x\nSELECT 'GET_LOCK( @y'")))
                     .hasMatch());
    }
};

QTEST_GUILESS_MAIN(tst_ClusterSchema)
#include "tst_clusterschema.moc"
