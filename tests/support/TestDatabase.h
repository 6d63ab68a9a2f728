#pragma once
// A fresh database made from database/schema.sql for one test, dropped afterwards.
// The server comes from scripts/test (ZELVO_TEST_SOCKET, ZELVO_TEST_USER, ZELVO_TEST_PASSWORD, ZELVO_TEST_CNF).

#include "platform/db/Connection.h"

#include <QString>
#include <memory>

namespace testsupport {

class TestDatabase {
public:
    // withSchema false: an empty database
    explicit TestDatabase(bool withSchema = true);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const QString &name() const { return m_name; }
    db::ConnectOptions options() const;
    std::unique_ptr<db::Connection> connect() const;
    // Sets ZELVO_DB_* so that the programs' settings point at this database.
    void exportToEnvironment() const;
    // Runs an SQL file into this database with the mariadb client; throws on failure.
    void loadFile(const QString &path) const;

    static QString schemaPath();

private:
    QString m_name;
};

}  // namespace testsupport
