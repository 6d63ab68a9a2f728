#pragma once
// A fresh database made from database/schema.sql for one test, dropped afterwards.
// The server comes from scripts/test (ZELVO_TEST_SOCKET, ZELVO_TEST_USER, ZELVO_TEST_PASSWORD, ZELVO_TEST_CNF).
//
// The mariadb client loads the schema once per test program into a template database; each database
// with the schema is then a copy made on one connection: the template's tables (CREATE TABLE ... LIKE,
// its seed rows and AUTO_INCREMENT starts), then the view, functions, procedures and triggers from
// the schema text, run by this account as a load by the client would.

#include "platform/db/Connection.h"

#include <QString>
#include <memory>

namespace testsupport {

class TestDatabase {
public:
    enum Content {
        Empty,
        Schema,      // a copy of the template
        LoadSchema,  // the schema loaded by the mariadb client, as an installation does
    };
    // withSchema false: an empty database
    explicit TestDatabase(bool withSchema = true) : TestDatabase(withSchema ? Schema : Empty) {}
    explicit TestDatabase(Content content);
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
    void copyTemplate() const;

    QString m_name;
};

}  // namespace testsupport
