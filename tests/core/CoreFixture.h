/*
 * Gives each test a fresh test database, a second connection that acts as another client, a
 * scripted prompter that answers message boxes, and a data module. The helpers insert employees,
 * users, roles and rights through that second connection and return the new ids.
 */
#pragma once
// A fresh database with a connected data module, boxes answered by a scripted prompter.

#include "core/udm.h"
#include "support/Checked.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"

#include <memory>

struct CoreFixture {
    testsupport::TestDatabase t;
    std::unique_ptr<db::Connection> c;  // a second connection, as another client
    testsupport::ScriptedPrompter p;
    std::unique_ptr<TfrmDM> dm;

    CoreFixture()
    {
        // Done before the data module is built, so the module is created only after the
        // environment holds this test database's settings.
        t.exportToEnvironment();
        c = t.connect();
        dm = std::make_unique<TfrmDM>();
    }

    // A user row with its employee; returns the tb_user id.
    int addUser(const QString &empName, const QVariant &password, int roleId = 1, bool stopped = false,
                bool deleted = false)
    {
        // The employee number is cut to the first 10 characters of the name, while the full name
        // goes into emp_name.
        c->exec(QStringLiteral("insert into tb_employee (emp_no, emp_name, is_stop, del) values (?, ?, 0, 0)"),
                {empName.left(10), empName});
        const qulonglong emp = c->lastInsertId();
        c->exec(QStringLiteral("insert into tb_user (role_id, emp_id, password, is_stop, del) values (?, ?, ?, ?, ?)"),
                {roleId, emp, password, stopped, deleted});
        // Returns the id of the user row, not of the employee inserted above.
        return int(c->lastInsertId());
    }

    int addRole(const QString &name)
    {
        c->exec(QStringLiteral("insert into tb_role (role_no, role_name, is_stop, del) values (?, ?, 0, 0)"),
                {name, name});
        return int(c->lastInsertId());
    }

    void addRight(int roleId, const QString &module, bool read, bool edit = false)
    {
        c->exec(QStringLiteral("insert into tb_role_rights (role_id, module, can_read, can_edit, can_del, can_print, "
                               "can_export) values (?, ?, ?, ?, 0, 0, 0)"),
                {roleId, module, read, edit});
    }
};
