/*
 * Builds a small item table for widget tests and helpers to drive widgets over it. Items makes the
 * table in a fresh test database through one connection and inserts five rows that cover edge
 * cases. It then gives a dataset that connection, but open() must run before any bound widget or
 * grid sees a row. stored() reads back through the connection, apart from the dataset, so tests
 * can check what a post wrote. typeText feeds text as key events, and addItemColumns fills a grid
 * with seven columns in the order the column enum names.
 */
#pragma once
// A small table of goods-like items in an empty test database, and a grid over it.

#include "platform/db/Dataset.h"
#include "platform/ui/Grid.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QKeyEvent>
#include <memory>

namespace uitest {

// Members are destroyed in reverse order: the dataset first, then the connection, then the
// database. That matters because ds only holds the raw pointer c.get().
struct Items {
    testsupport::TestDatabase t{false};
    std::unique_ptr<db::Connection> c;
    db::Dataset ds;

    Items()
    {
        // Every statement below, and stored() later, goes through this one connection.
        c = t.connect();
        c->exec(
            QStringLiteral("create table item (id int auto_increment primary key, code varchar(20), name varchar(50), "
                           "qty decimal(12,2), price double, made datetime, secret varchar(30), "
                           "stopped tinyint(1) not null default 0, grp varchar(10))"));
        const QString ins = QStringLiteral(
            "insert into item (code,name,qty,price,made,secret,stopped,grp) values (?,?,?,?,?,?,?,?)");
        // The auto-increment ids follow insert order, 1 to 5. Tests rely on this, for example
        // stored(2, ...) for A002. The stopped flags alternate 0, 1, 0, 1, 0.
        c->exec(ins, {QStringLiteral("A001"), QStringLiteral("红色铅笔"), 10, 1.5,
                      QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QStringLiteral("pw1"), 0, QStringLiteral("文具")});
        c->exec(ins, {QStringLiteral("A002"), QStringLiteral("蓝色铅笔"), 20, 1.5,
                      QDateTime(QDate(2024, 3, 2), QTime(0, 0)), QStringLiteral("pw2"), 1, QStringLiteral("文具")});
        // A comma inside the name, and double quotes in the next row, give quoting cases to text
        // exports.
        c->exec(ins, {QStringLiteral("B001"), QStringLiteral("橡皮, 大"), 5, 0.8,
                      QDateTime(QDate(2024, 3, 3), QTime(0, 0)), QStringLiteral("pw3"), 0, QStringLiteral("办公")});
        c->exec(ins, {QStringLiteral("B002"), QStringLiteral("He said \"hi\""), 2.25, 3.0,
                      QDateTime(QDate(2024, 3, 4), QTime(9, 30)), QStringLiteral("pw4"), 1, QStringLiteral("办公")});
        // Both qty and made are null here. The quantities of the five rows are 10, 20, 5, 2.25 and
        // null, so a sum that skips the null is 37.25.
        c->exec(ins, {QStringLiteral("C001"), QStringLiteral("饼干"), QVariant(), 12.0, QVariant(),
                      QStringLiteral("pw5"), 0, QStringLiteral("食品")});
        // This only attaches the connection; no query runs until open().
        ds.setConnection(c.get());
    }
    void open(const QString &where = QString())
    {
        // The filter goes between the table and the ordering. For example, open("where grp='文具'")
        // runs "select * from item where grp='文具' order by id" and gives ids 1 and 2. An empty
        // filter gives all five rows in id order.
        ds.open(QStringLiteral("select * from item %1 order by id").arg(where));
    }
    QVariant stored(int id, const QString &column)
    {
        // The column name is put into the text in backquotes, while the id is bound as a
        // parameter.
        return c->scalar(QStringLiteral("select `%1` from item where id=?").arg(column), {id});
    }
};

// Types text of any script into a widget, as key presses carrying the text.
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        // Key code 0 carries only the text, so no keyboard layout is needed for any script. Each
        // UTF-16 unit gets its own press and release.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// Columns: 编号 code, 名称 name, 数量 qty (sum), 单价 price, 日期 made, 密码 secret, 分组 grp.
enum { ColCode, ColName, ColQty, ColPrice, ColMade, ColSecret, ColGrp };

// Columns are added in the enum's order, so ColCode through ColGrp are their indexes. The stopped
// field gets no column.
inline void addItemColumns(ui::Grid &g)
{
    ui::GridColumn code;
    code.caption = QStringLiteral("编号");
    code.fieldName = QStringLiteral("code");
    // This column shows a row count in its footer, with the given format.
    code.footer = ui::FooterKind::Count;
    code.footerFormat = QStringLiteral("总共0笔");
    g.addColumn(code);
    g.addColumn(QStringLiteral("名称"), QStringLiteral("name"), 120);
    ui::GridColumn qty;
    qty.caption = QStringLiteral("数量");
    qty.fieldName = QStringLiteral("qty");
    // A calculator editor; the footer sums the quantities, right aligned.
    qty.editor = ui::EditorKind::Calc;
    qty.footer = ui::FooterKind::Sum;
    qty.alignment = Qt::AlignRight | Qt::AlignVCenter;
    g.addColumn(qty);
    g.addColumn(QStringLiteral("单价"), QStringLiteral("price"));
    ui::GridColumn made;
    made.caption = QStringLiteral("日期");
    made.fieldName = QStringLiteral("made");
    made.editor = ui::EditorKind::Date;
    g.addColumn(made);
    ui::GridColumn secret;
    secret.caption = QStringLiteral("密码");
    secret.fieldName = QStringLiteral("secret");
    secret.editor = ui::EditorKind::Password;
    g.addColumn(secret);
    g.addColumn(QStringLiteral("分组"), QStringLiteral("grp"));
}

}  // namespace uitest
