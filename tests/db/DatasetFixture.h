#pragma once
// A small table of our own in an empty test database, for the record set tests.

#include "platform/db/Dataset.h"
#include "support/TestDatabase.h"

#include <QStringList>
#include <memory>

struct DatasetFixture {
    testsupport::TestDatabase t{false};
    std::unique_ptr<db::Connection> c = t.connect();

    // goods: auto-increment id, unique code; cat: joined display names
    DatasetFixture()
    {
        c->exec(QStringLiteral("create table cat (id int primary key, cat_name varchar(30))"));
        c->exec(
            QStringLiteral("create table goods (id int auto_increment primary key, code varchar(40) not null unique, "
                           "name varchar(50), qty decimal(20,10), made date, del tinyint(1) not null default 0, "
                           "cat_id int, `default` tinyint(1) default 0)"));
        c->exec(QStringLiteral("insert into cat values (1,'五金'),(2,'电料')"));
        c->exec(
            QStringLiteral("insert into goods (code,name,qty,made,cat_id) values "
                           "('A1','螺丝',10,'2022-09-01',1),('B2','电线',2.5,null,2),('C3','开关',0,null,null)"));
    }

    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return c->scalar(sql, params); }
    int count(const QString &where = QStringLiteral("1=1"))
    {
        return scalar(QStringLiteral("select count(*) from goods where ") + where).toInt();
    }
};
