// The goods and partner lists with their dialogs: what is listed, the picker's ticks and hand-over,
// the category drop-down, the unit combo and the checks before saving.

#include "CataloguesFixture.h"
#include "support/Checked.h"

#include "masterdata/ClassDropDown.h"
#include "masterdata/uEditCustomer.h"
#include "masterdata/uEditGoods.h"
#include "masterdata/uListCustomer.h"
#include "masterdata/uListGoods.h"
#include "platform/ui/DBEditors.h"
#include "platform/ui/DBTreeView.h"
#include "platform/ui/PropertyGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QPushButton>
#include <memory>

namespace {

// Adds to the catalogue fixture the ids of the top goods category and the top partner category,
// both looked up by class_no '000'. It also adds helpers that insert categories, goods and
// partners straight into the database and return the id that insert() gives back.
struct GoodsFixture : CataloguesFixture {
    // top and ctop stay 0 until the constructor reads them. They are also 0 if no '000' row
    // exists, since toInt on a null value gives 0.
    int top = 0, ctop = 0;
    GoodsFixture()
    {
        top = c->scalar(QStringLiteral("select id from tb_goods_class where class_no='000'")).toInt();
        ctop = c->scalar(QStringLiteral("select id from tb_customer_class where class_no='000'")).toInt();
    }
    // The table name goes in through arg() because a table name cannot be a bound parameter; the
    // other values are bound. del is always 0, and is_stop follows stopped.
    int addClass(const QString &table, const QString &no, const QString &name, int parent, bool stopped = false)
    {
        return insert(QStringLiteral(
                          "insert into %1 (class_no, class_name, parent_id, is_stop, del) values (?, ?, ?, ?, 0)")
                          .arg(table),
                      {no, name, parent, stopped});
    }
    // goods_no is the name plus "-no", so each distinct name gets its own number. The unit is
    // always '个', and stopped and deleted go to is_stop and del.
    int addGoods(const QString &name, int classId, bool stopped = false, bool deleted = false)
    {
        return insert(QStringLiteral("insert into tb_goods (goods_no, goods_name, class_id, unit, is_stop, del) "
                                     "values (?, ?, ?, '个', ?, ?)"),
                      {name + QStringLiteral("-no"), name, classId, stopped, deleted});
    }
    // Inserts a partner with only a name, a category and the is_stop and del flags; every other
    // column is left to the table's defaults.
    int addCustomer(const QString &name, int classId, bool stopped = false, bool deleted = false)
    {
        return insert(QStringLiteral(
                          "insert into tb_customer (customer_name, class_id, is_stop, del) values (?, ?, ?, ?)"),
                      {name, classId, stopped, deleted});
    }
};

// Walks every record of the dataset, not only the visible or current one. It returns goods_name
// for each record whose "select" field is true, in record order. A null select counts as unticked
// because toBool() on null gives false.
QStringList ticked(const db::Dataset &ds)
{
    QStringList out;
    // Both field indexes are looked up once, before the loop, and used with valueAt for each
    // record.
    const int t = ds.field(QStringLiteral("select")).index(), n = ds.field(QStringLiteral("goods_name")).index();
    for (int r = 0; r < ds.recordCount(); ++r)
        if (ds.valueAt(r, t).toBool())
            out << ds.valueAt(r, n).toString();
    return out;
}

// Sends a single click and then a double click to the centre of the row's goods_name cell, the
// same press sequence a user makes. It aims at the name cell, not the tick box, so any tick comes
// from the double click alone.
void doubleClickRow(TfrmBaseList &w, int row)
{
    QTableView *v = w.cxGrid1->view();
    const QRect r = v->visualRect(v->model()->index(row, w.cxGrid1->columnOf(QStringLiteral("goods_name"))));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
}

// Finds the property grid in the dialog and casts the editor of the named field to T. The result
// is null when that editor is not a T.
template <class T>
T *editorIn(QWidget *dialog, const char *field)
{
    return qobject_cast<T *>(dialog->findChild<ui::PropertyGrid *>()->editorOf(QString::fromLatin1(field)));
}

}  // namespace

class tst_GoodsPartners : public QObject {
    Q_OBJECT
private slots:
    // Of three goods in one category, only the one that is neither stopped nor deleted is listed,
    // together with its category name. This holds in the plain list and in the picker, before and
    // after the category is chosen in the tree. The tick column is visible only in picker mode.
    void stoppedOrDeletedGoodsAreNeverListed()
    {
        GoodsFixture f;
        f.signIn(1);
        const int a = f.addClass(QStringLiteral("tb_goods_class"), QStringLiteral("000001"), QStringLiteral("五金"),
                                 f.top);
        f.addGoods(QStringLiteral("锤子"), a);
        f.addGoods(QStringLiteral("停用"), a, true);
        f.addGoods(QStringLiteral("删除"), a, false, true);
        for (const bool picker : {false, true}) {
            auto w = shownWindow<TfrmListGoods>(picker);
            QCOMPARE(fieldValues(w->FDQuery1, QStringLiteral("goods_name")), QStringList{QStringLiteral("锤子")});
            QCOMPARE(fieldValues(w->FDQuery1, QStringLiteral("class_name")), QStringList{QStringLiteral("五金")});
            w->dxDBTreeView1->selectKey(a);
            QCOMPARE(fieldValues(w->FDQuery1, QStringLiteral("goods_name")), QStringList{QStringLiteral("锤子")});
            QCOMPARE(w->cxGrid1->column(w->cxGrid1->columnOf(QStringLiteral("select"))).visible, picker);
        }
    }

    // A user without the edit right can still tick rows in the picker. Ticking changes only the
    // dataset, leaves it in Browse and shows no message. The module log gets just the "浏览" and
    // "关闭" entries.
    void pickerTicksWithoutEditRightOrLog()
    {
        GoodsFixture f;
        f.signInOn(QStringLiteral("货品"), false, false);
        f.addGoods(QStringLiteral("锤子"), f.top);
        f.addGoods(QStringLiteral("钉子"), f.top);
        f.addGoods(QStringLiteral("螺丝"), f.top);
        std::unique_ptr<TfrmListGoods> w(TfrmBaseForm::create<TfrmListGoods>(nullptr));
        w->setSelectmode(true);
        QStringList afterTwice;
        // The lambda runs while exec() below is in its modal loop, so the picker is shown and its
        // rows are loaded when the clicks arrive.
        testsupport::onNextModal([&](QWidget *) {
            EndModal end{w.get()};
            doubleClickRow(*w, 1);
            doubleClickRow(*w, 1);  // twice: unticked
            // This is taken between the pairs of double clicks: the second double click on row 1
            // has undone the first, so nothing is ticked yet.
            afterTwice = ticked(w->FDQuery1);
            doubleClickRow(*w, 0);
            doubleClickRow(*w, 2);
            QVERIFY(w->isVisible());  // a double click ticks, it does not confirm
            // With rows 0 and 2 ticked, select accepts the picker. The current record is then the
            // last row double-clicked, 螺丝, and selectId must equal its id.
            w->btnSelect->click();
        });
        QCOMPARE(w->exec(), int(QDialog::Accepted));
        QCOMPARE(afterTwice, QStringList{});
        QCOMPARE(ticked(w->FDQuery1), (QStringList{QStringLiteral("锤子"), QStringLiteral("螺丝")}));
        QCOMPARE(w->FDQuery1.value(QStringLiteral("goods_name")).toString(), QStringLiteral("螺丝"));
        QCOMPARE(w->selectId, w->FDQuery1.value(QStringLiteral("id")).toInt());
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Browse);
        // No message box of any kind was shown, although the user lacks the edit right.
        QCOMPARE(f.p.shown.size(), 0);
        // The window is destroyed before the log is read, so its close entry is already written
        // when the two entries are compared.
        w.reset();
        QCOMPARE(f.log(QStringLiteral("货品")), (QStringList{QStringLiteral("浏览"), QStringLiteral("关闭")}));
    }

    // A single click on a tick box toggles that row and makes it current, and a second click
    // unticks it. A double click on the box, sent as click, double click and release, must leave
    // the row ticked once, not toggle it two or three times.
    void aClickOnTheBoxTicksOnce()
    {
        GoodsFixture f;
        f.signInOn(QStringLiteral("货品"), false, false);
        f.addGoods(QStringLiteral("锤子"), f.top);
        f.addGoods(QStringLiteral("钉子"), f.top);
        f.addGoods(QStringLiteral("螺丝"), f.top);
        auto w = shownWindow<TfrmListGoods>(true);
        QTableView *v = w->cxGrid1->view();
        // Gives the centre of the "select" cell in a row, recomputed from the view on each call.
        const auto box = [&](int row) {
            return v->visualRect(v->model()->index(row, w->cxGrid1->columnOf(QStringLiteral("select")))).center();
        };
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, box(1));
        QCOMPARE(ticked(w->FDQuery1), QStringList{QStringLiteral("钉子")});
        QCOMPARE(w->FDQuery1.value(QStringLiteral("goods_name")).toString(), QStringLiteral("钉子"));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, box(1));
        QCOMPARE(ticked(w->FDQuery1), QStringList{});
        // a double click on the box: press, release, double click, release
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, box(2));
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, box(2));
        QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, box(2));
        QCOMPARE(ticked(w->FDQuery1), QStringList{QStringLiteral("螺丝")});
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Browse);
        QCOMPARE(f.p.shown.size(), 0);
        w.reset();
        QCOMPARE(f.log(QStringLiteral("货品")), (QStringList{QStringLiteral("浏览"), QStringLiteral("关闭")}));
    }

    // With nothing ticked, select ticks and takes the highlighted row, 钉子. When row 0 was ticked
    // first, the ticks stay as they were, 锤子 only. Either way 钉子, the row clicked last, is the
    // current record.
    void selectWithoutATickTakesTheHighlightedRow_data()
    {
        QTest::addColumn<bool>("tickFirst");
        QTest::addColumn<QStringList>("taken");
        QTest::newRow("none ticked") << false << QStringList{QStringLiteral("钉子")};
        QTest::newRow("one ticked") << true << QStringList{QStringLiteral("锤子")};
    }
    void selectWithoutATickTakesTheHighlightedRow()
    {
        QFETCH(bool, tickFirst);
        QFETCH(QStringList, taken);
        GoodsFixture f;
        f.signIn(1);
        f.addGoods(QStringLiteral("锤子"), f.top);
        f.addGoods(QStringLiteral("钉子"), f.top);
        std::unique_ptr<TfrmListGoods> w(TfrmBaseForm::create<TfrmListGoods>(nullptr));
        w->setSelectmode(true);
        testsupport::onNextModal([&](QWidget *) {
            EndModal end{w.get()};
            if (tickFirst)
                doubleClickRow(*w, 0);
            // A plain click on row 1's goods_no cell makes it current without ticking it, since
            // only a double click or a click on the box ticks a row.
            QTableView *v = w->cxGrid1->view();
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                              v->visualRect(v->model()->index(1, w->cxGrid1->columnOf(QStringLiteral("goods_no"))))
                                  .center());
            w->btnSelect->click();
        });
        QCOMPARE(w->exec(), int(QDialog::Accepted));
        QCOMPARE(ticked(w->FDQuery1), taken);
        QCOMPARE(w->FDQuery1.value(QStringLiteral("goods_name")).toString(), QStringLiteral("钉子"));
    }

    // Choosing another category in the tree clears every tick. Going back to the first category
    // does not bring its tick back.
    void choosingAnotherCategoryClearsEveryTick()
    {
        GoodsFixture f;
        f.signIn(1);
        const int a = f.addClass(QStringLiteral("tb_goods_class"), QStringLiteral("000001"), QStringLiteral("五金"),
                                 f.top);
        f.addGoods(QStringLiteral("锤子"), a);
        f.addGoods(QStringLiteral("电线"), f.top);
        auto w = shownWindow<TfrmListGoods>(true);
        w->dxDBTreeView1->selectKey(a);
        doubleClickRow(*w, 0);
        QCOMPARE(ticked(w->FDQuery1), QStringList{QStringLiteral("锤子")});
        w->dxDBTreeView1->selectKey(f.top);
        QCOMPARE(ticked(w->FDQuery1), QStringList{});
        w->dxDBTreeView1->selectKey(a);
        QCOMPARE(ticked(w->FDQuery1), QStringList{});
    }

    // On an empty list the select handler, called directly, leaves the picker open. Closing it
    // then ends exec() with Rejected, and selectId stays 0.
    void selectOnAnEmptyGoodsListDoesNotClose()
    {
        GoodsFixture f;
        f.signIn(1);
        std::unique_ptr<TfrmListGoods> w(TfrmBaseForm::create<TfrmListGoods>(nullptr));
        w->setSelectmode(true);
        bool stayed = false;
        testsupport::onNextModal([&](QWidget *) {
            EndModal end{w.get()};
            w->btnSelectClick();
            stayed = w->isVisible();
            w->btnclose->click();
        });
        QCOMPARE(w->exec(), int(QDialog::Rejected));
        QVERIFY(stayed);
        QCOMPARE(w->selectId, 0);
    }

    // The new-goods dialog opened from a chosen category shows that category's name. Its unit
    // combo offers all three units added, whatever their extra flags, in the order they were
    // added. A unit typed into the combo rather than picked from it is saved. The saved row gets
    // pym "CZ" and the chosen class_id.
    void newGoodsTakesTheCategoryAndTheTypedUnit()
    {
        GoodsFixture f;
        f.signIn(1);
        const int a = f.addClass(QStringLiteral("tb_goods_class"), QStringLiteral("000001"), QStringLiteral("五金"),
                                 f.top);
        f.addUnit(QStringLiteral("个"));
        f.addUnit(QStringLiteral("箱"), true);
        f.addUnit(QStringLiteral("打"), false, true);
        auto w = shownWindow<TfrmListGoods>();
        w->dxDBTreeView1->selectKey(a);
        QString caption, classShown;
        QStringList units;
        testsupport::onNextModal([&](QWidget *m) {
            auto *ed = qobject_cast<TfrmEditGoods *>(m);
            QVERIFY(ed);
            EndModal end{ed};
            caption = ed->windowTitle();
            classShown = editorIn<QLineEdit>(ed, "class_name")->text();
            auto *unit = editorIn<QComboBox>(ed, "unit");
            for (int i = 0; i < unit->count(); ++i)
                units << unit->itemText(i);
            ed->FDQuery1.setValue(QStringLiteral("goods_name"), QStringLiteral("锤子"));
            // typed into the combo, not one of its items
            unit->lineEdit()->setFocus();
            // The key event is sent straight to the combo's line edit and carries its character as
            // text with key code 0, so "把" becomes the edit text without matching any item.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("把"));
            QApplication::sendEvent(unit->lineEdit(), &key);
            ed->btnsave->click();
        });
        CHECKED(w->btnNew->click());
        QCOMPARE(caption, QStringLiteral("新增货品"));
        QCOMPARE(classShown, QStringLiteral("五金"));
        QCOMPARE(units, (QStringList{QStringLiteral("个"), QStringLiteral("箱"), QStringLiteral("打")}));
        QCOMPARE(f.p.texts(), QStringList{QStringLiteral("保存成功!")});
        // Concatenating the columns checks name, unit, pym and category in a single row, and the
        // one-element list also proves that exactly one goods row exists.
        QCOMPARE(f.column(
                     QStringLiteral("select concat(goods_name, ':', unit, ':', pym, ':', class_id) from tb_goods")),
                 QStringList{QStringLiteral("锤子:把:CZ:%1").arg(a)});
        QCOMPARE(fieldValues(w->FDQuery1, QStringLiteral("goods_name")), QStringList{QStringLiteral("锤子")});
    }

    // An empty name and an eleven-character unit are each refused with their own warning under the
    // "保存" title. Ten characters are allowed, so eleven is the shortest unit that is refused.
    void goodsDialogRefusesAnEmptyNameAndATooLongUnit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("warning");
        QTest::newRow("empty name") << QString() << QStringLiteral("个") << QStringLiteral("请输入货品名称!");
        QTest::newRow("unit of eleven characters") << QStringLiteral("锤子") << QStringLiteral("一二三四五六七八九十一")
                                                   << QStringLiteral("单位最多10个字符，请修改后再保存!");
    }
    void goodsDialogRefusesAnEmptyNameAndATooLongUnit()
    {
        QFETCH(QString, name);
        QFETCH(QString, unit);
        QFETCH(QString, warning);
        GoodsFixture f;
        f.signIn(1);
        auto w = shownWindow<TfrmListGoods>();
        bool stayed = false;
        testsupport::onNextModal([&](QWidget *m) {
            auto *ed = qobject_cast<TfrmEditGoods *>(m);
            EndModal end{ed};
            ed->FDQuery1.setValue(QStringLiteral("goods_name"), name);
            ed->FDQuery1.setValue(QStringLiteral("unit"), unit);
            ed->btnsave->click();
            // stayed is true only if the refused save left the dialog open and the dataset still
            // in Insert, so the values typed are kept for correction.
            stayed = ed->isVisible() && ed->FDQuery1.state() == db::Dataset::Insert;
            ed->btncancel->click();
        });
        w->btnNew->click();
        QVERIFY(stayed);
        QCOMPARE(f.p.texts(), QStringList{warning});
        QCOMPARE(f.p.last().title, QStringLiteral("保存"));
        // The cancel after the refused save leaves tb_goods with no rows.
        QCOMPARE(f.c->scalar(QStringLiteral("select count(*) from tb_goods")).toInt(), 0);
    }

    // Ticking is_stop in the edit dialog and saving writes is_stop=1, and the list shown after the
    // dialog no longer holds that goods.
    void goodsStoppedInTheDialogLeavesTheList()
    {
        GoodsFixture f;
        f.signIn(1);
        const int id = f.addGoods(QStringLiteral("锤子"), f.top);
        f.addGoods(QStringLiteral("钉子"), f.top);
        auto w = shownWindow<TfrmListGoods>();
        QString caption;
        // Edit opens the current record, which is the first row, 锤子, as the check on goods_name
        // confirms.
        testsupport::onNextModal([&](QWidget *m) {
            auto *ed = qobject_cast<TfrmEditGoods *>(m);
            EndModal end{ed};
            caption = ed->windowTitle();
            QCOMPARE(ed->FDQuery1.value(QStringLiteral("goods_name")).toString(), QStringLiteral("锤子"));
            editorIn<QCheckBox>(ed, "is_stop")->click();
            ed->btnsave->click();
        });
        CHECKED(w->btnEdit->click());
        QCOMPARE(caption, QStringLiteral("修改货品"));
        QCOMPARE(f.value(QStringLiteral("tb_goods"), id, QStringLiteral("is_stop")).toInt(), 1);
        QCOMPARE(fieldValues(w->FDQuery1, QStringLiteral("goods_name")), QStringList{QStringLiteral("钉子")});
    }

    // The category drop-down offers every category, including the root "全部" and a stopped one. It
    // opens right under the class_name editor, as wide as the editor and with focus. A double
    // click on a node closes the drop-down, shows the node's name and saves its class_id.
    void dialogCategoryDropDownOffersEveryCategory()
    {
        GoodsFixture f;
        f.signIn(1);
        const int a = f.addClass(QStringLiteral("tb_goods_class"), QStringLiteral("000001"), QStringLiteral("五金"),
                                 f.top);
        const int s = f.addClass(QStringLiteral("tb_goods_class"), QStringLiteral("000001001"),
                                 QStringLiteral("停用类"), a, true);
        const int id = f.addGoods(QStringLiteral("锤子"), f.top);
        auto w = shownWindow<TfrmListGoods>();
        QStringList offered;
        bool shownBelow = false, hiddenAfter = false;
        QString classShown;
        testsupport::onNextModal([&](QWidget *m) {
            auto *ed = qobject_cast<TfrmEditGoods *>(m);
            EndModal end{ed};
            ui::DBTreeView *tree = ed->classDropDown->tree;
            QVERIFY(!tree->isVisible());
            // the focus goes to the tree once the dialog is the active window
            QVERIFY(QTest::qWaitForWindowActive(ed));
            // The button handler is called directly to open the drop-down.
            ed->edclassEditPropertiesButtonClick();
            auto *edit = editorIn<QWidget>(ed, "class_name");
            // The tree's top must equal the editor's bottom edge mapped into dialog coordinates.
            // This check, together with the width and focus checks, defines "shown below".
            shownBelow = tree->isVisible() && tree->width() == edit->width()
                         && tree->y() == edit->mapTo(ed, QPoint(0, edit->height())).y() && tree->hasFocus();
            offered = tree->nodeTexts();
            tree->selectKey(s);
            const QRect r = tree->visualItemRect(tree->currentItem());
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, r.center());
            hiddenAfter = !tree->isVisible();
            classShown = qobject_cast<QLineEdit *>(edit)->text();
            ed->btnsave->click();
        });
        CHECKED(w->btnEdit->click());
        QVERIFY(shownBelow);
        QCOMPARE(offered, (QStringList{QStringLiteral("全部"), QStringLiteral("五金"), QStringLiteral("停用类")}));
        QVERIFY(hiddenAfter);
        QCOMPARE(classShown, QStringLiteral("停用类"));
        QCOMPARE(f.value(QStringLiteral("tb_goods"), id, QStringLiteral("class_id")).toInt(), s);
    }

    // With no category chosen in the tree, a new goods is saved under the top category.
    void newGoodsUnderTheTopCategory()
    {
        GoodsFixture f;
        f.signIn(1);
        auto w = shownWindow<TfrmListGoods>();
        testsupport::onNextModal([&](QWidget *m) {
            auto *ed = qobject_cast<TfrmEditGoods *>(m);
            EndModal end{ed};
            ed->FDQuery1.setValue(QStringLiteral("goods_name"), QStringLiteral("锤子"));
            ed->btnsave->click();
        });
        w->btnNew->click();
        QCOMPARE(f.column(QStringLiteral("select class_id from tb_goods")), QStringList{QString::number(f.top)});
    }

    // Without the edit right both new and edit are refused with the same message. The two texts
    // show one refusal per button and no dialog opened.
    void goodsDialogNeedsTheEditRight()
    {
        GoodsFixture f;
        f.signInOn(QStringLiteral("货品"), false, false);
        f.addGoods(QStringLiteral("锤子"), f.top);
        auto w = shownWindow<TfrmListGoods>();
        w->btnNew->click();  // a dialog opening would hang the test
        w->btnEdit->click();
        QCOMPARE(f.p.texts(),
                 (QStringList{QStringLiteral("您没有操作此项目的权限！"), QStringLiteral("您没有操作此项目的权限！")}));
    }

    // The partner picker lists a stopped partner but not a deleted one and draws the stopped row's
    // text in red (255, 0, 0). A double click on that row selects it and accepts the picker,
    // unlike the goods picker, where a double click only ticks.
    void stoppedPartnerIsListedInRedAndPickable()
    {
        GoodsFixture f;
        f.signIn(1);
        const int a = f.addClass(QStringLiteral("tb_customer_class"), QStringLiteral("000001"), QStringLiteral("客户"),
                                 f.ctop);
        f.addCustomer(QStringLiteral("甲公司"), a);
        const int stopped = f.addCustomer(QStringLiteral("乙公司"), a, true);
        f.addCustomer(QStringLiteral("丙公司"), a, false, true);
        std::unique_ptr<TfrmListCustomer> w(TfrmBaseForm::create<TfrmListCustomer>(nullptr));
        w->setSelectmode(true);
        QStringList listed, classes;
        QColor colour;
        testsupport::onNextModal([&](QWidget *) {
            EndModal end{w.get()};
            w->dxDBTreeView1->selectKey(a);
            listed = fieldValues(w->FDQuery1, QStringLiteral("customer_name"));
            classes = fieldValues(w->FDQuery1, QStringLiteral("class_no"));
            // Row 1 is 乙公司, the stopped partner, as the listed order checked below confirms.
            colour = w->cxGrid1->cellTextColor(1, 0);
            QTableView *v = w->cxGrid1->view();
            const QRect r = v->visualRect(v->model()->index(1, 1));
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
        });
        QCOMPARE(w->exec(), int(QDialog::Accepted));
        QCOMPARE(listed, (QStringList{QStringLiteral("甲公司"), QStringLiteral("乙公司")}));
        QCOMPARE(classes, (QStringList{QStringLiteral("000001"), QStringLiteral("000001")}));
        QCOMPARE(colour, QColor(255, 0, 0));
        QCOMPARE(w->selectId, stopped);
        QCOMPARE(w->FDQuery1.value(QStringLiteral("customer_name")).toString(), QStringLiteral("乙公司"));
    }

    // Save-and-new saves the first partner and opens a fresh record under the same category. Save
    // on that nameless record is refused, and cancel drops the second name. One row is left, with
    // pym "JGS" and the chosen class_id.
    void newPartnerTakesTheCategoryAndSaveAndNewKeepsIt()
    {
        GoodsFixture f;
        f.signIn(1);
        const int a = f.addClass(QStringLiteral("tb_customer_class"), QStringLiteral("000001"), QStringLiteral("客户"),
                                 f.ctop);
        auto w = shownWindow<TfrmListCustomer>();
        w->dxDBTreeView1->selectKey(a);
        QString caption, classShown;
        testsupport::onNextModal([&](QWidget *m) {
            auto *ed = qobject_cast<TfrmEditCustomer *>(m);
            QVERIFY(ed);
            EndModal end{ed};
            caption = ed->windowTitle();
            classShown = editorIn<QLineEdit>(ed, "class_name")->text();
            ed->FDQuery1.setValue(QStringLiteral("customer_name"), QStringLiteral("甲公司"));
            ed->btnSaveNew->click();
            ed->btnsave->click();  // the fresh record without a name
            ed->FDQuery1.setValue(QStringLiteral("customer_name"), QStringLiteral("乙公司"));
            ed->btncancel->click();
        });
        CHECKED(w->btnNew->click());
        QCOMPARE(caption, QStringLiteral("新增往来单位"));
        QCOMPARE(classShown, QStringLiteral("客户"));
        QCOMPARE(f.p.texts(), (QStringList{QStringLiteral("保存成功!"), QStringLiteral("请输入往来单位名称!")}));
        QCOMPARE(f.column(QStringLiteral("select concat(customer_name, ':', class_id, ':', pym) from tb_customer")),
                 QStringList{QStringLiteral("甲公司:%1:JGS").arg(a)});
        QCOMPARE(fieldValues(w->FDQuery1, QStringLiteral("customer_name")), QStringList{QStringLiteral("甲公司")});
    }

    // An edit made in the list grid goes through the same name check as the dialog: an emptied
    // name brings a warning, and the stored name is kept.
    void partnerEditedInTheGridNeedsAName()
    {
        GoodsFixture f;
        f.signIn(1);
        const int id = f.addCustomer(QStringLiteral("甲公司"), f.ctop);
        auto w = shownWindow<TfrmListCustomer>();
        w->FDQuery1.edit();  // as a cell emptied in the grid
        w->FDQuery1.setValue(QStringLiteral("customer_name"), QString());
        w->btnSave->click();
        QCOMPARE(f.p.texts(QStringLiteral("warning")), QStringList{QStringLiteral("请输入往来单位名称!")});
        QCOMPARE(f.value(QStringLiteral("tb_customer"), id, QStringLiteral("customer_name")).toString(),
                 QStringLiteral("甲公司"));
    }
};

// Runs every slot of tst_GoodsPartners with QTest::qExec and returns its result.
int runGoodsPartnersTests(int argc, char **argv)
{
    tst_GoodsPartners t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_goodspartners.moc"
