// The opening stock: rows typed into the grid and written one by one, warehouse and goods by typed
// number or picker, the remembered warehouse, the row check, rounding, the delete that removes the
// row from the table, a duplicate written by another client, and the stock the server keeps from it.

#include "DocumentsFixture.h"
#include "support/CellTyping.h"
#include "support/Checked.h"

#include "documents/uListStoreBegin.h"
#include "masterdata/uListGoods.h"
#include "masterdata/uListStore.h"
#include "platform/ui/Grid.h"
#include "support/ModalHelper.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTableView>
#include <QLineEdit>

namespace {

// Ends a picker dialog that is still shown when the guard leaves scope, with result 99. This
// covers a QVERIFY that returns from the callback early, so the modal loop still returns.
// QDialog::done is named directly so the base class's version runs.
struct EndModal {
    QDialog *d;
    ~EndModal()
    {
        if (d->isVisible())
            d->QDialog::done(99);
    }
};

// Each test builds its own Opening: two warehouses (01 north, 02 south) and two goods (G1, G2).
// The window is opened only by open(), so a test can put rows into the tables before the window
// loads them.
struct Opening {
    DocumentsFixture f;
    int north = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
    int south = f.addStore(QStringLiteral("02"), QStringLiteral("南库"));
    int bolt = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
    int washer = f.addGoods(QStringLiteral("G2"), QStringLiteral("垫片"), QStringLiteral("6902"), 1);
    std::unique_ptr<TfrmListStoreBegin> w;

    // A window made as the main window makes it, shown, after the rows a test put in first.
    void open()
    {
        // Looks the list window's maker up by class name. An empty maker fails the test before
        // anything is built.
        const windows::ListMaker make = windows::listMaker(QStringLiteral("TfrmListStoreBegin"));
        QVERIFY(make);
        // The window is made without a parent, as the main window makes it. w owns it, and a wrong
        // class leaves w null and fails the next check.
        w.reset(qobject_cast<TfrmListStoreBegin *>(make(nullptr)));
        QVERIFY(w);
        w->show();
        w->activateWindow();
        // Waits until the window is active, since typing into cells needs keyboard focus in it.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    // Returns the grid column that shows the given field.
    int column(const char *field) { return w->cxGrid1->columnOf(QString::fromLatin1(field)); }
    // Opens the editor of a cell of the current row, types the text and leaves the cell with Tab.
    void type(const char *field, const QString &text)
    {
        QTableView *v = w->cxGrid1->view();
        // The current row is -1 when the table has no rows. qMax then types into row 0.
        testsupport::typeIntoCell(v, v->model()->index(qMax(0, w->FDQuery1.row()), column(field)), text);
    }
    // A new row through "新增" with the cells typed in order.
    void newRow(const QVector<QPair<const char *, QString>> &cells)
    {
        w->btnNew->click();
        for (const auto &[field, text] : cells)
            CHECKED(type(field, text));
    }
    // Reads a field of the window's current record, including values typed but not yet written.
    QVariant value(const char *field) const { return w->FDQuery1.value(QString::fromLatin1(field)); }
    // Counts rows of tb_store_begin that match the condition. The default condition counts all of
    // them.
    int rows(const QString &where = QStringLiteral("1=1"))
    {
        return f.count(QStringLiteral("select count(*) from tb_store_begin where ") + where);
    }
    // The stock of a goods in a warehouse as the server keeps it.
    QPair<double, double> stock(int store, int goods)
    {
        // Calls the stored procedure with the warehouse and goods and reads its two results: the
        // quantity and the amount. A missing result reads as 0.
        const QVariantList out = f.c->call(QStringLiteral("sp_get_goods_store"), {store, goods}, 2);
        return {out.value(0).toDouble(), out.value(1).toDouble()};
    }
};

}  // namespace

class tst_StoreBegin : public QObject {
    Q_OBJECT
private slots:
    void theWindowListsEveryRowWithItsWarehouseAndGoods()
    {
        Opening o;
        o.f.addStock(o.north, o.bolt, 10, 50);
        // The row with del=1 is written straight to the table, so it is there before the window
        // loads.
        o.f.c->exec(QStringLiteral(
                        "insert into tb_store_begin (store_id, goods_id, quantity, del) values (?, ?, 4, 1)"),
                    {o.south, o.washer});
        CHECKED(o.open());
        QCOMPARE(o.w->windowTitle(), QStringLiteral("期初库存"));
        QCOMPARE(o.w->nameField, QStringLiteral("goods_name"));
        QVERIFY(o.w->cxGrid1->columnAutoWidth());
        QStringList shown, editable;
        ui::Grid *g = o.w->cxGrid1;
        for (int c = 0; c < g->columnCount(); ++c) {
            if (!g->column(c).visible)
                continue;
            shown << g->column(c).caption;
            if (!g->column(c).readOnly)
                editable << g->column(c).caption;
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("仓库编号"), QStringLiteral("仓库名称"), QStringLiteral("货号"),
                                     QStringLiteral("品名"), QStringLiteral("型号"), QStringLiteral("规格"),
                                     QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("单价"),
                                     QStringLiteral("金额"), QStringLiteral("创建时间")}));
        QCOMPARE(editable, (QStringList{QStringLiteral("仓库编号"), QStringLiteral("货号"), QStringLiteral("数量"),
                                        QStringLiteral("单价"), QStringLiteral("创建时间")}));
        // The warehouse and goods number cells use a button editor, whose button opens a picker.
        QCOMPARE(g->column(o.column("store_no")).editor, ui::EditorKind::ButtonEdit);
        QCOMPARE(g->column(o.column("goods_no")).editor, ui::EditorKind::ButtonEdit);
        // every row of the table, the flagged one too
        QCOMPARE(o.w->FDQuery1.recordCount(), 2);
        QCOMPARE(o.value("store_name").toString(), QStringLiteral("北库"));
        QCOMPARE(o.value("goods_name").toString(), QStringLiteral("螺丝"));
        QCOMPARE(o.value("unit").toString(), QStringLiteral("个"));
        // The current row is the north warehouse's goods from addStock. Its quantity is shown with
        // two decimals.
        QCOMPARE(g->model()->cellText(0, o.column("quantity")), QStringLiteral("10.00"));
        // Opening the window logs one browse entry and nothing else.
        QCOMPARE(o.f.log(QStringLiteral("期初库存")), QStringList{QStringLiteral("浏览")});
    }

    void aRowWithoutWarehouseOrGoodsIsRefused_data()
    {
        QTest::addColumn<bool>("withStore");
        QTest::addColumn<bool>("withGoods");
        QTest::addColumn<QString>("message");
        // A new row starts with no warehouse. The warehouse is checked before the goods, so a row
        // with neither gets the warehouse message.
        QTest::newRow("the first new row has no warehouse") << false << true << QStringLiteral("请输入仓库!");
        QTest::newRow("nothing chosen") << false << false << QStringLiteral("请输入仓库!");
        QTest::newRow("no goods") << true << false << QStringLiteral("请输入货品!");
    }
    void aRowWithoutWarehouseOrGoodsIsRefused()
    {
        QFETCH(bool, withStore);
        QFETCH(bool, withGoods);
        QFETCH(QString, message);
        Opening o;
        CHECKED(o.open());
        o.w->btnNew->click();
        QVERIFY(o.value("store_id").isNull());
        if (withStore)
            CHECKED(o.type("store_no", QStringLiteral("01")));
        if (withGoods)
            CHECKED(o.type("goods_no", QStringLiteral("G1")));
        CHECKED(o.type("quantity", QStringLiteral("3")));
        // Prompts are cleared so that the count below covers only what the save shows.
        o.f.p.clear();
        o.w->btnSave->click();
        QCOMPARE(o.f.p.shown.size(), 1);
        QCOMPARE(o.f.p.last().kind, QStringLiteral("warning"));
        QCOMPARE(o.f.p.last().title, QStringLiteral("保存"));
        QCOMPARE(o.f.p.last().text, message);
        // A refused save keeps the row in insert state with its typed quantity, writes nothing and
        // logs no save.
        QCOMPARE(o.w->FDQuery1.state(), db::Dataset::Insert);
        QCOMPARE(o.value("quantity").toDouble(), 3.0);
        QCOMPARE(o.rows(), 0);
        QVERIFY(!o.f.log(QStringLiteral("期初库存")).contains(QStringLiteral("保存")));
    }

    void aWrittenRowIsAnnouncedAndItsWarehouseBecomesTheDefault()
    {
        Opening o;
        CHECKED(o.open());
        CHECKED(o.newRow({{"store_no", QStringLiteral("02")},
                          {"goods_no", QStringLiteral("G1")},
                          {"quantity", QStringLiteral("3")},
                          {"price", QStringLiteral("2.5")}}));
        QCOMPARE(o.value("store_name").toString(), QStringLiteral("南库"));
        QCOMPARE(o.value("goods_name").toString(), QStringLiteral("螺丝"));
        QCOMPARE(o.value("specs").toString(), QStringLiteral("螺丝规"));
        // The amount is worked out on the row as quantity times price: 3 × 2.5 = 7.5.
        QCOMPARE(o.value("amount").toDouble(), 7.5);
        o.w->btnSave->click();
        QCOMPARE(o.f.p.last().kind, QStringLiteral("notice"));
        QCOMPARE(o.f.p.last().text, QStringLiteral("期初库存【螺丝】保存成功!"));
        // The written row is active and not stopped, and has its creation time set.
        QCOMPARE(o.rows(QStringLiteral("store_id=%1 and goods_id=%2 and quantity=3 and price=2.5 and amount=7.5 "
                                       "and del=0 and is_stop=0 and create_date is not null")
                            .arg(o.south)
                            .arg(o.bolt)),
                 1);
        // The next new row starts in the warehouse of the row just written, with its number and
        // name, and with no goods.
        o.w->btnNew->click();
        QCOMPARE(o.value("store_id").toInt(), o.south);
        QCOMPARE(o.value("store_no").toString(), QStringLiteral("02"));
        QCOMPARE(o.value("store_name").toString(), QStringLiteral("南库"));
        QVERIFY(o.value("goods_id").isNull());
        QCOMPARE(o.f.log(QStringLiteral("期初库存")), (QStringList{QStringLiteral("浏览"), QStringLiteral("新增"),
                                                                   QStringLiteral("保存"), QStringLiteral("新增")}));
    }

    // Enter after the goods number goes on to the quantity, the next cell that takes input, and
    // typing on a cell that takes none neither jumps to another row nor writes the row.
    void enterAfterTheGoodsGoesOnToTheQuantity()
    {
        Opening o;
        CHECKED(o.open());
        CHECKED(o.newRow({{"store_no", QStringLiteral("01")},
                          {"goods_no", QStringLiteral("G1")},
                          {"quantity", QStringLiteral("3")}}));
        o.w->btnSave->click();
        QCOMPARE(o.rows(), 1);
        CHECKED(o.newRow({{"store_no", QStringLiteral("02")}}));
        QTableView *v = o.w->cxGrid1->view();
        const int row = o.w->FDQuery1.row();
        const QModelIndex goods = v->model()->index(row, o.column("goods_no"));
        v->setCurrentIndex(goods);
        v->edit(goods);
        auto *ed = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(ed);
        QTest::keyClicks(ed, QStringLiteral("G2"));
        QTest::keyClick(ed, Qt::Key_Return);
        // Enter in the goods number skips the read-only name, model, specs and unit columns and
        // lands on the quantity. It leaves that cell's editor open.
        QCOMPARE(v->currentIndex(), v->model()->index(row, o.column("quantity")));
        ed = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(ed && v->viewport()->isAncestorOf(ed));  // its editor open
        QTest::keyClicks(ed, QStringLiteral("5"));
        QTest::keyClick(ed, Qt::Key_Return);
        QCOMPARE(o.value("quantity").toDouble(), 5.0);
        // Enter in the quantity writes 5 into the record and moves on to the price.
        QCOMPARE(v->currentIndex(), v->model()->index(row, o.column("price")));
        // a key on a cell without its editor open starts it with that key
        o.w->cxGrid1->cancelEditor();
        v->setFocus();
        // With no editor open, a typed key opens the cell's editor and becomes its first
        // character.
        QTest::keyClicks(v, QStringLiteral("7"));
        ed = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(ed);
        QTest::keyClick(ed, Qt::Key_Return);
        QCOMPARE(o.value("price").toDouble(), 7.0);
        // The goods typed as G2 has filled in its name.
        QCOMPARE(o.value("goods_name").toString(), QStringLiteral("垫片"));

        // Enter at the end of the last row goes no further: never round to the first row's cells
        const QModelIndex lastCell = v->model()->index(row, o.column("create_date"));
        v->setCurrentIndex(lastCell);
        v->edit(lastCell);
        QWidget *dateEditor = QApplication::focusWidget();
        QVERIFY(dateEditor && v->viewport()->isAncestorOf(dateEditor));
        QTest::keyClick(dateEditor, Qt::Key_Return);
        // The creation time is the last editable cell. Enter there keeps the same row, still being
        // edited, and writes nothing: the one table row is the one saved earlier.
        QCOMPARE(v->currentIndex().row(), row);
        QCOMPARE(o.w->FDQuery1.row(), row);
        QVERIFY(o.w->FDQuery1.editing());
        QCOMPARE(o.rows(), 1);

        v->setCurrentIndex(v->model()->index(row, o.column("goods_name")));
        // The event carries no key code, only text. The text matches the start of the written
        // row's name, so a keyboard search in the view would jump to that row. The row must stay
        // put and unwritten.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("螺"));  // the name of the written row
        QApplication::sendEvent(v, &key);
        QCOMPARE(o.w->FDQuery1.row(), row);
        QVERIFY(o.w->FDQuery1.editing());
        QCOMPARE(o.rows(), 1);
    }

    void aWarehouseTypedByNumberIsRememberedStoppedOnesToo()
    {
        Opening o;
        const int stopped = o.f.addStore(QStringLiteral("03"), QStringLiteral("旧库"), true);
        CHECKED(o.open());
        CHECKED(o.newRow({{"store_no", QStringLiteral("03")}}));
        // A stopped warehouse is taken by its number without any prompt.
        QCOMPARE(o.value("store_id").toInt(), stopped);
        QCOMPARE(o.f.p.shown.size(), 0);
        // Answers yes to the question the cancel asks.
        o.f.p.answers = {true};
        o.w->btnCancel->click();
        QCOMPARE(o.w->FDQuery1.recordCount(), 0);
        o.w->btnNew->click();
        // A warehouse typed by number is remembered even though its row was cancelled. A warehouse
        // chosen in the picker is remembered only once its row is written.
        QCOMPARE(o.value("store_id").toInt(), stopped);
        QCOMPARE(o.value("store_name").toString(), QStringLiteral("旧库"));
    }

    void aWrongNumberLeavesTheRowAsItWas_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("idField");
        QTest::addColumn<QString>("message");
        QTest::newRow("warehouse") << QStringLiteral("store_no") << QStringLiteral("store_id")
                                   << QStringLiteral("请输入正确仓库编号!");
        QTest::newRow("goods") << QStringLiteral("goods_no") << QStringLiteral("goods_id")
                               << QStringLiteral("请输入正确货物编号!");
    }
    void aWrongNumberLeavesTheRowAsItWas()
    {
        QFETCH(QString, field);
        QFETCH(QString, idField);
        QFETCH(QString, message);
        Opening o;
        o.f.addStock(o.north, o.bolt, 10, 50);
        CHECKED(o.open());
        const QVariant before = o.w->FDQuery1.value(idField);
        const QString nameField = field == QLatin1String("store_no") ? QStringLiteral("store_name")
                                                                     : QStringLiteral("goods_name");
        const QString name = o.w->FDQuery1.value(nameField).toString();
        // The typed text matches no number and is refused like any unknown number.
        CHECKED(o.type(field.toLatin1().constData(), QStringLiteral("9' or '1'='1")));
        QCOMPARE(o.f.p.count(QStringLiteral("info")), 1);
        QCOMPARE(o.f.p.last().title, QStringLiteral("错误"));
        QCOMPARE(o.f.p.last().text, message);
        // The refused number changes neither the id nor the name. The typed text stays in the
        // number cell.
        QCOMPARE(o.w->FDQuery1.value(idField), before);
        QCOMPARE(o.w->FDQuery1.value(field).toString(), QStringLiteral("9' or '1'='1"));
        QCOMPARE(o.w->FDQuery1.value(nameField).toString(), name);
        o.w->btnSave->click();
        // Saving afterwards leaves the table with the one row of the north warehouse's goods.
        QCOMPARE(o.rows(QStringLiteral("store_id=%1 and goods_id=%2").arg(o.north).arg(o.bolt)), 1);
    }

    void theSameGoodsTwiceInAWarehouseIsRefusedInAnotherAccepted()
    {
        Opening o;
        o.f.addStock(o.north, o.bolt, 10, 50);
        CHECKED(o.open());
        CHECKED(o.newRow({{"store_no", QStringLiteral("01")},
                          {"goods_no", QStringLiteral("G1")},
                          {"quantity", QStringLiteral("2")}}));
        o.f.p.clear();
        o.w->btnSave->click();
        // The goods already has a row in that warehouse. Only the duplicate message is shown, and
        // the row stays in insert state with nothing written.
        QCOMPARE(o.f.p.texts(), QStringList{QStringLiteral("请不要重复输入货品!")});
        QCOMPARE(o.f.p.last().title, QStringLiteral("保存"));
        QCOMPARE(o.w->FDQuery1.state(), db::Dataset::Insert);
        QCOMPARE(o.rows(), 1);
        // The same goods in the other warehouse is accepted, and the row is written with the
        // quantity typed before.
        CHECKED(o.type("store_no", QStringLiteral("02")));
        o.f.p.clear();
        o.w->btnSave->click();
        QCOMPARE(o.f.p.last().kind, QStringLiteral("notice"));
        QCOMPARE(o.rows(QStringLiteral("store_id=%1 and goods_id=%2 and quantity=2").arg(o.south).arg(o.bolt)), 1);
    }

    void aFlaggedRowStillCountsAsADuplicate()
    {
        Opening o;
        // Written with del=1, and the duplicate check below still finds it.
        o.f.c->exec(QStringLiteral(
                        "insert into tb_store_begin (store_id, goods_id, quantity, del) values (?, ?, 4, 1)"),
                    {o.north, o.bolt});
        CHECKED(o.open());
        CHECKED(o.newRow({{"store_no", QStringLiteral("01")}, {"goods_no", QStringLiteral("G1")}}));
        o.f.p.clear();
        o.w->btnSave->click();
        QCOMPARE(o.f.p.texts(), QStringList{QStringLiteral("请不要重复输入货品!")});
    }

    void editingARowIsNotADuplicateOfItself()
    {
        Opening o;
        o.f.addStock(o.north, o.bolt, 10, 50);
        o.f.addStock(o.north, o.washer, 1, 1);
        CHECKED(o.open());
        // Moves to the existing row of the goods, so typing edits that row rather than starting
        // one.
        QVERIFY(o.w->FDQuery1.locate(QStringLiteral("goods_id"), o.bolt));
        CHECKED(o.type("quantity", QStringLiteral("12")));
        QCOMPARE(o.w->FDQuery1.state(), db::Dataset::Edit);
        o.f.p.clear();
        o.w->btnSave->click();
        QCOMPARE(o.f.p.last().kind, QStringLiteral("notice"));
        // The amount is recomputed with the row's price of 5 (50 / 10): 12 × 5 = 60. Saving the
        // row is not refused as a duplicate of itself.
        QCOMPARE(o.rows(QStringLiteral("goods_id=%1 and quantity=12 and amount=60").arg(o.bolt)), 1);
        QCOMPARE(o.rows(), 2);
    }

    // A quantity that shows as 0 at the company's two decimals is refused in its cell with the cell's
    // words for a bad number; the row keeps what it held and nothing is written as a row of 0.
    void aQuantityThatShowsAsZeroIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        // At two decimals 0.004 shows as 0.00 and -0.001 as -0.00. Both are refused.
        QTest::newRow("below the decimals") << "0.004";
        QTest::newRow("below the decimals below zero") << "-0.001";
    }
    void aQuantityThatShowsAsZeroIsRefused()
    {
        QFETCH(QString, typed);
        Opening o;
        o.f.addStock(o.north, o.bolt, 10, 50);
        CHECKED(o.open());
        o.f.p.clear();
        CHECKED(o.type("quantity", typed));
        QCOMPARE(o.f.p.shown.size(), 1);
        QCOMPARE(o.f.p.last().kind, QStringLiteral("warning"));
        QCOMPARE(o.f.p.last().title, QStringLiteral("错误"));
        QCOMPARE(o.f.p.last().text, QStringLiteral("“") + typed + QStringLiteral("”不是有效的数值"));
        QCOMPARE(o.value("quantity").toDouble(), 10.0);
        // The row may still be in edit after the refusal. A save then shows that nothing of 0
        // reaches the table, which keeps 10 at 50.
        if (o.w->FDQuery1.editing())
            o.w->btnSave->click();
        QCOMPARE(o.rows(QStringLiteral("quantity=10 and amount=50")), 1);
    }

    void amountsAreRoundedToTheCompanysDecimals_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<double>("wantQuantity");
        QTest::addColumn<double>("wantPrice");
        QTest::addColumn<double>("wantAmount");
        QTest::newRow("3 x 2.5") << 2 << QStringLiteral("3") << QStringLiteral("2.5") << 3.0 << 2.5 << 7.5;
        QTest::newRow("3 x 2.5 with one decimal")
            << 1 << QStringLiteral("3") << QStringLiteral("2.5") << 3.0 << 2.5 << 7.5;
        // Quantity and price are rounded before they are multiplied: 1.005 gives 1.01, 2.345 gives
        // 2.35, and 1.01 × 2.35 = 2.3735 gives 2.37.
        QTest::newRow("rounded before the amount")
            << 2 << QStringLiteral("1.005") << QStringLiteral("2.345") << 1.01 << 2.35 << 2.37;
        // At 0 decimals the price 2.5 becomes 3, and the amount is 3 × 3 = 9.
        QTest::newRow("whole numbers") << 0 << QStringLiteral("3") << QStringLiteral("2.5") << 3.0 << 3.0 << 9.0;
    }
    void amountsAreRoundedToTheCompanysDecimals()
    {
        QFETCH(int, decimals);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(double, wantQuantity);
        QFETCH(double, wantPrice);
        QFETCH(double, wantAmount);
        Opening o;
        // All three company decimal settings are changed. getCompanyInfo then reads them again
        // before the window opens, so the window uses them.
        o.f.c->exec(QStringLiteral("update tb_company set quantity_size=?, price_size=?, amount_size=?"),
                    {decimals, decimals, decimals});
        o.f.dm->getCompanyInfo();
        CHECKED(o.open());
        CHECKED(o.newRow({{"store_no", QStringLiteral("01")},
                          {"goods_no", QStringLiteral("G1")},
                          {"quantity", quantity},
                          {"price", price}}));
        o.w->btnSave->click();
        // The save succeeds and leaves the window browsing.
        QCOMPARE(o.w->FDQuery1.state(), db::Dataset::Browse);
        const db::Result r = o.f.c->query(QStringLiteral("select quantity, price, amount from tb_store_begin"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toDouble(), wantQuantity);
        QCOMPARE(r.value(0, 1).toDouble(), wantPrice);
        QCOMPARE(r.value(0, 2).toDouble(), wantAmount);
    }

    void aDeletedRowIsGoneFromTheTable()
    {
        Opening o;
        o.f.addStock(o.north, o.bolt, 10, 50);
        o.f.addStock(o.north, o.washer, 2, 2);
        CHECKED(o.open());
        QVERIFY(o.w->FDQuery1.locate(QStringLiteral("goods_id"), o.bolt));
        // Answers yes to the delete question.
        o.f.p.answers = {true};
        o.w->btnDel->click();
        // The delete removes the row from the table; it does not flag it. The other goods' row
        // remains and becomes current.
        QCOMPARE(o.rows(), 1);
        QCOMPARE(o.rows(QStringLiteral("goods_id=%1").arg(o.washer)), 1);
        QCOMPARE(o.w->FDQuery1.recordCount(), 1);
        QCOMPARE(o.value("goods_id").toInt(), o.washer);
        // With its opening row gone, the goods has no stock left in that warehouse.
        QCOMPARE(o.stock(o.north, o.bolt), (QPair<double, double>(0, 0)));
        QCOMPARE(o.f.log(QStringLiteral("期初库存")), (QStringList{QStringLiteral("浏览"), QStringLiteral("删除")}));
    }

    void answeringNoToTheDeleteKeepsTheRow()
    {
        Opening o;
        o.f.addStock(o.north, o.bolt, 10, 50);
        CHECKED(o.open());
        o.f.p.answers = {false};
        o.w->btnDel->click();
        QCOMPARE(o.rows(QStringLiteral("del=0")), 1);
        QCOMPARE(o.w->FDQuery1.recordCount(), 1);
    }

    void theWarehousePickerFillsTheRowAndIsRememberedWhenWritten()
    {
        Opening o;
        CHECKED(o.open());
        o.w->btnNew->click();
        QSize size;
        // The callback runs when the next modal window opens, inside the emit below. It records
        // the picker's size, moves the picker to the south warehouse and chooses it.
        testsupport::onNextModal([&](QWidget *m) {
            auto *picker = qobject_cast<TfrmListStore *>(m);
            QVERIFY(picker);
            EndModal end{picker};
            size = picker->frameGeometry().size();
            QVERIFY(picker->FDQuery1.locate(QStringLiteral("id"), o.south));
            picker->btnSelect->click();
        });
        // Emitting the grid's button signal does what the cell button does, opening the warehouse
        // picker modally.
        CHECKED(emit o.w->cxGrid1->cellButtonClicked(o.w->FDQuery1.row(), o.column("store_no")));
        QCOMPARE(size, QSize(800, 600));
        QCOMPARE(o.value("store_id").toInt(), o.south);
        QCOMPARE(o.value("store_no").toString(), QStringLiteral("02"));
        QCOMPARE(o.value("store_name").toString(), QStringLiteral("南库"));
        // The warehouse list logs its own browse and close.
        QCOMPARE(o.f.log(QStringLiteral("仓库")), (QStringList{QStringLiteral("浏览"), QStringLiteral("关闭")}));
        // not remembered until the row is written
        o.f.p.answers = {true};
        o.w->btnCancel->click();
        o.w->btnNew->click();
        // The picked warehouse was not remembered, because its row was cancelled before it was
        // written.
        QVERIFY(o.value("store_id").isNull());
    }

    void theGoodsPickerGivesItsCurrentRow()
    {
        Opening o;
        o.f.addStock(o.north, o.bolt, 10, 50);
        CHECKED(o.open());
        QSize size;
        testsupport::onNextModal([&](QWidget *m) {
            auto *picker = qobject_cast<TfrmListGoods *>(m);
            QVERIFY(picker);
            EndModal end{picker};
            size = picker->frameGeometry().size();
            QVERIFY(picker->FDQuery1.locate(QStringLiteral("id"), o.washer));
            picker->btnSelect->click();
        });
        // Row 0 is the north warehouse's goods row, so picking there edits that row.
        CHECKED(emit o.w->cxGrid1->cellButtonClicked(0, o.column("goods_no")));
        QCOMPARE(size, QSize(1200, 800));
        // The picker puts the existing row into edit and fills in the goods number, name and
        // model.
        QCOMPARE(o.w->FDQuery1.state(), db::Dataset::Edit);
        QCOMPARE(o.value("goods_id").toInt(), o.washer);
        QCOMPARE(o.value("goods_no").toString(), QStringLiteral("G2"));
        QCOMPARE(o.value("goods_name").toString(), QStringLiteral("垫片"));
        QCOMPARE(o.value("model").toString(), QStringLiteral("垫片型"));
        o.w->btnSave->click();
        QCOMPARE(o.rows(QStringLiteral("goods_id=%1 and store_id=%2").arg(o.washer).arg(o.north)), 1);
        // The save changes the existing row instead of adding one.
        QCOMPARE(o.rows(), 1);
    }

    // Another client writes the same warehouse and goods between this window's check and its write.
    void aDuplicateFromAnotherClientShowsTheWindowsMessage()
    {
        Opening o;
        CHECKED(o.open());
        CHECKED(o.newRow({{"store_no", QStringLiteral("01")},
                          {"goods_no", QStringLiteral("G1")},
                          {"quantity", QStringLiteral("3")},
                          {"price", QStringLiteral("2.5")}}));
        // The window's own check is kept and run first. The same warehouse and goods are then
        // written once, behind the window's back, so the check passes but the write meets a
        // duplicate. raced stops the later save from writing it again.
        auto check = o.w->FDQuery1.BeforePost;
        bool raced = false;
        o.w->FDQuery1.BeforePost = [&](db::Dataset &ds) {
            check(ds);
            if (!raced)
                o.f.addStock(o.north, o.bolt, 1, 1);
            raced = true;
        };
        o.f.p.clear();
        o.w->btnSave->click();
        QCOMPARE(o.f.p.shown.size(), 1);
        QCOMPARE(o.f.p.last().kind, QStringLiteral("warning"));
        QCOMPARE(o.f.p.last().title, QStringLiteral("保存"));
        QCOMPARE(o.f.p.last().text, QStringLiteral("请不要重复输入货品!"));
        // The row stays in insert state with every typed value, and no save is logged.
        QCOMPARE(o.w->FDQuery1.state(), db::Dataset::Insert);
        QCOMPARE(o.value("quantity").toDouble(), 3.0);
        QCOMPARE(o.value("price").toDouble(), 2.5);
        QCOMPARE(o.value("goods_no").toString(), QStringLiteral("G1"));
        QCOMPARE(o.rows(), 1);
        QVERIFY(!o.f.log(QStringLiteral("期初库存")).contains(QStringLiteral("保存")));
        // nothing typed is lost: another warehouse and the row is written
        CHECKED(o.type("store_no", QStringLiteral("02")));
        o.w->btnSave->click();
        QCOMPARE(o.f.p.last().kind, QStringLiteral("notice"));
        QCOMPARE(o.rows(QStringLiteral("store_id=%1 and goods_id=%2 and amount=7.5").arg(o.south).arg(o.bolt)), 1);
    }

    void anotherServerErrorShowsTheServersText()
    {
        Opening o;
        CHECKED(o.open());
        CHECKED(o.newRow({{"store_no", QStringLiteral("01")}, {"goods_no", QStringLiteral("G1")}}));
        // The trigger makes every insert into the table fail with the given server text.
        o.f.c->exec(
            QStringLiteral("create trigger trg_fail before insert on tb_store_begin for each row "
                           "signal sqlstate '45000' set message_text='磁盘已满'"));
        o.f.p.clear();
        o.w->btnSave->click();
        QCOMPARE(o.f.p.last().kind, QStringLiteral("error"));
        QVERIFY(o.f.p.last().text.contains(QStringLiteral("磁盘已满")));
        // A server error other than a duplicate shows the server's text as an error and keeps the
        // row in insert state.
        QCOMPARE(o.w->FDQuery1.state(), db::Dataset::Insert);
    }

    void theOpeningStockReachesTheStockBalance()
    {
        Opening o;
        CHECKED(o.open());
        CHECKED(o.newRow({{"store_no", QStringLiteral("01")},
                          {"goods_no", QStringLiteral("G1")},
                          {"quantity", QStringLiteral("3")},
                          {"price", QStringLiteral("2.5")}}));
        o.w->btnSave->click();
        // The server's stock follows the opening row: 3 at 7.5.
        QCOMPARE(o.stock(o.north, o.bolt), (QPair<double, double>(3, 7.5)));
        CHECKED(o.type("quantity", QStringLiteral("5")));
        o.w->btnSave->click();
        // Editing the quantity moves the stock to 5 at 5 × 2.5 = 12.5.
        QCOMPARE(o.stock(o.north, o.bolt), (QPair<double, double>(5, 12.5)));
        CHECKED(o.type("store_no", QStringLiteral("02")));
        o.w->btnSave->click();
        // Moving the row to the other warehouse empties the first warehouse and gives the stock to
        // the second.
        QCOMPARE(o.stock(o.north, o.bolt), (QPair<double, double>(0, 0)));
        QCOMPARE(o.stock(o.south, o.bolt), (QPair<double, double>(5, 12.5)));
        o.f.p.answers = {true};
        o.w->btnDel->click();
        // Deleting the row takes the stock back to 0.
        QCOMPARE(o.stock(o.south, o.bolt), (QPair<double, double>(0, 0)));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Keeps the application from quitting when a test's window or a picker closes.
    app.setQuitOnLastWindowClosed(false);
    tst_StoreBegin t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_storebegin.moc"
