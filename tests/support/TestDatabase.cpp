#include "TestDatabase.h"

#include "core/InstallSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QUuid>

namespace testsupport {

namespace {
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
}  // namespace

QString TestDatabase::schemaPath() { return QStringLiteral(ZELVO_SOURCE_DIR "/database/schema.sql"); }

TestDatabase::TestDatabase(bool withSchema)
{
    m_name = QStringLiteral("zt_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    db::Connection c;
    c.open(serverOptions());
    c.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(m_name));
    if (withSchema)
        loadFile(schemaPath());
}

TestDatabase::~TestDatabase()
{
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
    p.setProgram(QStringLiteral("mariadb"));
    p.setArguments({QStringLiteral("--defaults-file=") + qEnvironmentVariable("ZELVO_TEST_CNF"),
                    QStringLiteral("--default-character-set=utf8mb4"), m_name});
    p.start();
    p.write(f.readAll());
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw db::Error(QStringLiteral("loading %1 failed: %2").arg(path, QString::fromUtf8(p.readAllStandardError())));
}

}  // namespace testsupport
