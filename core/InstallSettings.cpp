/*
 * Loads installation settings from config.ini in the program folder or a given folder, lets an
 * environment variable override each key, and turns the database part into connection options.
 * load starts from the struct's defaults, so a key missing from both sources keeps its default.
 * exportToEnvironment writes the variables that a later load reads back, which lets one process
 * point another at a database.
 */
#include "InstallSettings.h"

#include "platform/os/AppPath.h"

#include <QSettings>
#include <QStandardPaths>

namespace {
// The environment wins because it is applied second. A variable that is set but empty still
// replaces the file's value with an empty string.
void take(QString &target, const QSettings &ini, const char *key, const char *env)
{
    const QString k = QString::fromLatin1(key);
    if (ini.contains(k))
        target = ini.value(k).toString();
    if (qEnvironmentVariableIsSet(env))
        target = qEnvironmentVariable(env);
}
}  // namespace

InstallSettings InstallSettings::load(const QString &dir)
{
    InstallSettings s;
    const QString folder = dir.isEmpty() ? os::appPath() : dir;
    QSettings ini(folder + QStringLiteral("/config.ini"), QSettings::IniFormat);
    // The port goes through text so that the same take() overrides apply to it. It is kept only
    // when it parses as a positive number, so "abc" or "0" leaves 3306.
    QString port = QString::number(s.dbPort);
    take(s.dbHost, ini, "database/host", "ZELVO_DB_HOST");
    take(port, ini, "database/port", "ZELVO_DB_PORT");
    take(s.dbSocket, ini, "database/socket", "ZELVO_DB_SOCKET");
    take(s.dbUser, ini, "database/user", "ZELVO_DB_USER");
    take(s.dbPassword, ini, "database/password", "ZELVO_DB_PASSWORD");
    take(s.dbName, ini, "database/name", "ZELVO_DB_NAME");
    take(s.demoUser, ini, "demo/user", "ZELVO_DEMO_USER");
    take(s.demoPassword, ini, "demo/password", "ZELVO_DEMO_PASSWORD");
    take(s.productUrl, ini, "product/url", "ZELVO_PRODUCT_URL");
    bool ok = false;
    const int p = port.toInt(&ok);
    if (ok && p > 0)
        s.dbPort = p;
    // whole positive numbers; anything else keeps the default
    const auto number = [&](int &target, const char *key, const char *env) {
        QString text;
        take(text, ini, key, env);
        bool good = false;
        const int v = text.toInt(&good);
        if (good && v > 0)
            target = v;
    };
    number(s.updateMaxFileMb, "update/max_file_mb", "ZELVO_UPDATE_MAX_FILE_MB");
    number(s.updateFileMinutes, "update/file_minutes", "ZELVO_UPDATE_FILE_MINUTES");
    return s;
}

db::ConnectOptions InstallSettings::connectOptions() const
{
    db::ConnectOptions o;
    o.host = dbHost;
    o.port = dbPort;
    o.socket = dbSocket;
    o.user = dbUser;
    o.password = dbPassword;
    o.database = dbName;
    return o;
}

QString userConfigFile(const QString &name)
{
    // Only builds the path; the program's subfolder under the user's configuration location is not
    // created here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/zelvo/") + name;
}

QString shortDateFile() { return userConfigFile(QStringLiteral("locale.ini")); }

void InstallSettings::exportToEnvironment(const db::ConnectOptions &o)
{
    qputenv("ZELVO_DB_HOST", o.host.toUtf8());
    // Written as decimal text, which is what the toInt parse in load reads.
    qputenv("ZELVO_DB_PORT", QByteArray::number(o.port));
    qputenv("ZELVO_DB_SOCKET", o.socket.toUtf8());
    qputenv("ZELVO_DB_USER", o.user.toUtf8());
    qputenv("ZELVO_DB_PASSWORD", o.password.toUtf8());
    qputenv("ZELVO_DB_NAME", o.database.toUtf8());
}
