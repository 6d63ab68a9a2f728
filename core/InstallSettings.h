#pragma once
// Settings of an installation: config.ini beside the programs, each key overridden by an environment variable.
// Shared by the client and the launcher (target core_settings).

#include "platform/db/Connection.h"

#include <QString>

struct InstallSettings {
    QString dbHost;  // one server, or several "host[:port]" separated by commas (a cluster's nodes)
    int dbPort = 3306;
    QString dbSocket;
    QString dbUser = QStringLiteral("pc_client");
    QString dbPassword;
    QString dbName = QStringLiteral("ck_db");
    QString demoUser = QStringLiteral("测试用户");
    QString demoPassword;
    QString productUrl;
    int updateMaxFileMb = 1024;  // the launcher refuses a file announced longer than this
    int updateFileMinutes = 30;  // and one whose download takes longer

    // Reads dir/config.ini (dir defaults to the program folder), then the ZELVO_* variables.
    static InstallSettings load(const QString &dir = QString());
    db::ConnectOptions connectOptions() const;
    // Sets the ZELVO_DB_* variables so that a later load() reaches the database of o: its socket, else
    // its host list and port (the tests and benchmarks point the programs at their own server this way).
    static void exportToEnvironment(const db::ConnectOptions &o);
};

// A file of the current user's that both programs share (login.key, locale.ini), in the user's
// configuration folder.
QString userConfigFile(const QString &name);
// The user's short date format: the launcher writes it there, the client's date displays follow it.
QString shortDateFile();
