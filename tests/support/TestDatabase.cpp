/*
 * Makes and drops one uniquely named database per test on the server named by the environment. A
 * Schema database is copied from a per-program template: the Template static loads schema.sql
 * through the mariadb client once, lists its base tables, their seed columns and AUTO_INCREMENT
 * starts, and cuts the view, function, procedure and trigger statements out of the schema text.
 * copyTemplate then rebuilds the tables with LIKE, copies seed rows, sets each AUTO_INCREMENT
 * start and runs those statements. The constructor drops a half-made database and rethrows on
 * failure; the destructor drops it and swallows errors.
 */
#include "TestDatabase.h"

#include "core/InstallSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>
#include <QVector>

namespace testsupport {

namespace {
// No socket means the tests were not started with the server set up, so every database call
// throws.
db::ConnectOptions serverOptions()
{
    db::ConnectOptions o;
    o.socket = qEnvironmentVariable("ZELVO_TEST_SOCKET");
    o.user = qEnvironmentVariable("ZELVO_TEST_USER", QStringLiteral("zelvo_test"));
    o.password = qEnvironmentVariable("ZELVO_TEST_PASSWORD");
    if (o.socket.isEmpty())
        throw db::Error(QStringLiteral("ZELVO_TEST_SOCKET is not set: run the tests through scripts/test"));
    return o;
}

QString readSchema()
{
    QFile f(TestDatabase::schemaPath());
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("cannot read ") + TestDatabase::schemaPath());
    return QString::fromUtf8(f.readAll());
}

// A line without its "-- " comment, as the mariadb client sends it; quote is the open quote, if any.
QString withoutComment(const QString &line, QChar &quote)
{
    // quote carries over from line to line. A backslash skips the next character except inside
    // backticks; "--" starts a comment only outside quotes and when a space or the line end
    // follows, e.g. "x='a -- b' -- c" gives "x='a -- b' ".
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (!quote.isNull()) {
            if (ch == QLatin1Char('\\') && quote != QLatin1Char('`'))
                ++i;
            else if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`')) {
            quote = ch;
        } else if (ch == QLatin1Char('-') && line.mid(i, 2) == QLatin1String("--")
                   && (i + 2 == line.size() || line.at(i + 2).isSpace())) {
            return line.left(i);
        }
    }
    return line;
}

// The view, functions, procedures and triggers of the schema text in their order, split as the
// mariadb client splits them (DELIMITER lines change the end mark; comment lines end nothing).
QStringList schemaObjects(const QString &text)
{
    // E.g. "CREATE ALGORITHM=MERGE VIEW v" matches; CREATE TABLE does not, as tables are copied
    // with LIKE.
    static const QRegularExpression object(QStringLiteral(
                                               "^CREATE\\s+(ALGORITHM=\\w+\\s+)?(VIEW|FUNCTION|PROCEDURE|TRIGGER)\\s"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    QString delimiter = QStringLiteral(";");
    QString statement;
    QChar quote;  // the open quote of a text that goes on in the next line
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        // DELIMITER is taken only between statements, e.g. "DELIMITER $$" makes "$$" the end mark.
        if (statement.isEmpty() && t.startsWith(QLatin1String("DELIMITER "), Qt::CaseInsensitive)) {
            delimiter = t.mid(10).trimmed();
            continue;
        }
        if (statement.isEmpty() && (t.isEmpty() || t.startsWith(QLatin1String("--"))))
            continue;
        const QString code = withoutComment(line, quote);
        statement += code + QLatin1Char('\n');
        // A statement ends at a line whose code ends with the delimiter, e.g. "END$$"; the
        // delimiter is chopped off.
        if (!code.trimmed().endsWith(delimiter))
            continue;
        statement = statement.trimmed();
        statement.chop(delimiter.size());
        if (object.match(statement).hasMatch())
            out << statement;
        statement.clear();
    }
    return out;
}

// One base table of the template: what a copy takes from it.
struct TemplateTable {
    QString name;
    QString columns;         // the stored columns, for the seed rows; empty: no rows
    QVariant autoIncrement;  // the next AUTO_INCREMENT value; null: none
};

// The template of this program, loaded on first use and dropped at its end.
struct Template {
    // Members are built in declaration order, so the template database is loaded before the list
    // below reads it.
    TestDatabase database{TestDatabase::LoadSchema};
    QVector<TemplateTable> tables;
    QStringList objects = schemaObjects(readSchema());

    Template()
    {
        auto c = database.connect();
        // One row per base table: its name, AUTO_INCREMENT, and backquoted stored columns in
        // order; generated columns are left out so the INSERT ... SELECT writes stored ones only.
        const db::Result r = c->query(QStringLiteral(
            "select t.table_name, t.auto_increment, (select group_concat(concat('`', k.column_name, '`') "
            "order by k.ordinal_position) from information_schema.columns k where k.table_schema="
            "t.table_schema and k.table_name=t.table_name and k.is_generated='NEVER') "
            "from information_schema.tables t where t.table_schema=database() and "
            "t.table_type='BASE TABLE' order by t.table_name"));
        for (int i = 0; i < r.rowCount(); ++i) {
            TemplateTable t{r.value(i, 0).toString(), QString(), r.value(i, 1)};
            // Columns are kept only for tables with rows, so empty tables get no INSERT.
            if (c->scalar(QStringLiteral("select exists (select 1 from `%1`)").arg(t.name)).toInt() != 0)
                t.columns = r.value(i, 2).toString();
            tables << t;
        }
    }
};

Template &theTemplate()
{
    // Built on first call and destroyed at program exit, which drops the template database.
    static Template t;
    return t;
}
}  // namespace

QString TestDatabase::schemaPath() { return QStringLiteral(ZELVO_SOURCE_DIR "/database/schema.sql"); }

TestDatabase::TestDatabase(Content content)
{
    if (content == Schema)
        theTemplate();  // before this database: a failed load leaves nothing behind
    // "zt_" plus the first 16 of the UUID's 32 hex digits.
    m_name = QStringLiteral("zt_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    db::Connection c;
    c.open(serverOptions());
    c.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(m_name));
    // Any failure while filling drops the new database before rethrowing.
    try {
        if (content == LoadSchema)
            loadFile(schemaPath());
        else if (content == Schema)
            copyTemplate();
    } catch (...) {
        c.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name));
        throw;
    }
}

void TestDatabase::copyTemplate() const
{
    const Template &t = theTemplate();
    const TestDatabase &from = t.database;
    auto c = connect();
    for (const TemplateTable &table : t.tables) {
        c->exec(QStringLiteral("CREATE TABLE `%1` LIKE `%2`.`%1`").arg(table.name, from.name()));
        if (!table.columns.isEmpty())
            c->exec(QStringLiteral("INSERT INTO `%1` (%3) SELECT %3 FROM `%2`.`%1`")
                        .arg(table.name, from.name(), table.columns));
        // a copy of rows may take ids in blocks; the start is the template's
        if (!table.autoIncrement.isNull() && !table.columns.isEmpty())
            c->exec(QStringLiteral("ALTER TABLE `%1` AUTO_INCREMENT=%2")
                        .arg(table.name)
                        .arg(table.autoIncrement.toULongLong()));
    }
    // Run after every table exists, as views and triggers name tables.
    for (const QString &object : t.objects)
        c->exec(object);
}

TestDatabase::~TestDatabase()
{
    // Errors are swallowed: a destructor must not throw.
    try {
        db::Connection c;
        c.open(serverOptions());
        c.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name));
    } catch (...) {
    }
}

db::ConnectOptions TestDatabase::options() const
{
    db::ConnectOptions o = serverOptions();
    o.database = m_name;
    return o;
}

std::unique_ptr<db::Connection> TestDatabase::connect() const
{
    auto c = std::make_unique<db::Connection>();
    c->open(options());
    return c;
}

void TestDatabase::exportToEnvironment() const { InstallSettings::exportToEnvironment(options()); }

void TestDatabase::loadFile(const QString &path) const
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("cannot read ") + path);
    QProcess p;
    // The schema goes in on stdin; the account comes from the file in ZELVO_TEST_CNF.
    p.setProgram(QStringLiteral("mariadb"));
    p.setArguments({QStringLiteral("--defaults-file=") + qEnvironmentVariable("ZELVO_TEST_CNF"),
                    QStringLiteral("--default-character-set=utf8mb4"), m_name});
    p.start();
    p.write(f.readAll());
    p.closeWriteChannel();
    // A crash or a nonzero exit throws with the client's stderr.
    p.waitForFinished(120000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw db::Error(QStringLiteral("loading %1 failed: %2").arg(path, QString::fromUtf8(p.readAllStandardError())));
}

}  // namespace testsupport
