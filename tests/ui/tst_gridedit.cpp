// In-place editing: values go through the dataset, a row left is posted with the dataset's checks,
// a refused value keeps its cell, Tab and Enter move between cells.

#include "Fixture.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace uitest;

namespace {

// Drives an editable grid over the Items fixture and checks how edits reach the dataset. Each test
// builds a Shown, which opens the fixture, adds the item columns, binds the grid and shows it;
// tests that send keys or clicks first wait for the window to be active. openEditor makes a cell
// current and starts editing it. click presses the mouse at the centre of a cell's rectangle in
// viewport coordinates. A ScriptedPrompter created before Shown records the warnings raised by
// dataset and field checks, so tests can count them and read their texts.
struct Shown {
    Items f;
    ui::Grid g;
    Shown()
    {
        f.open();
        addItemColumns(g);
        g.setEditable(true);
        g.setDataset(&f.ds);
        g.resize(900, 300);
        g.show();
        g.activateWindow();
    }
    QModelIndex at(int row, int col) const { return g.model()->index(row, col); }
    QLineEdit *openEditor(int row, int col)
    {
        g.view()->setCurrentIndex(at(row, col));
        g.view()->edit(at(row, col));
        // Returns null if editing did not start or the focused editor is not a QLineEdit, which is
        // why each caller checks it with QVERIFY.
        return qobject_cast<QLineEdit *>(QApplication::focusWidget());
    }
    void click(int row, int col)
    {
        QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, g.view()->visualRect(at(row, col)).center());
    }
};

}  // namespace

class tst_GridEdit : public QObject {
    Q_OBJECT
private slots:
    void editedRowIsPostedWhenLeft()
    {
        testsupport::ScriptedPrompter p;
        Shown s;
        QVERIFY(QTest::qWaitForWindowActive(&s.g));
        QLineEdit *ed = s.openEditor(0, ColName);
        QVERIFY(ed);
        ed->selectAll();
        typeText(ed, QStringLiteral("绿色铅笔"));
        // Tab commits the cell into the dataset but stays on row 0, so the dataset is in Edit and
        // the stored record still holds the old name.
        QTest::keyClick(ed, Qt::Key_Tab);
        QCOMPARE(s.f.ds.state(), db::Dataset::Edit);
        QCOMPARE(s.f.ds.value(QStringLiteral("name")).toString(), QStringLiteral("绿色铅笔"));
        QCOMPARE(s.f.stored(1, QStringLiteral("name")).toString(), QStringLiteral("红色铅笔"));  // not yet

        // Clicking row 2 leaves the edited row, which posts it: the state returns to Browse, row 2
        // becomes current, the stored name is updated, and no prompt appears because no check
        // failed.
        s.click(2, ColCode);
        QCOMPARE(s.f.ds.state(), db::Dataset::Browse);
        QCOMPARE(s.f.ds.row(), 2);
        QCOMPARE(s.f.stored(1, QStringLiteral("name")).toString(), QStringLiteral("绿色铅笔"));
        QCOMPARE(p.shown.size(), 0);
    }

    void rowRefusedByBeforePostKeepsTheCurrentRow()
    {
        testsupport::ScriptedPrompter p;
        Shown s;
        QVERIFY(QTest::qWaitForWindowActive(&s.g));
        // BeforePost runs when the row is posted; an empty name raises a warning, then Abort
        // refuses the post.
        s.f.ds.BeforePost = [](db::Dataset &ds) {
            if (ds.value(QStringLiteral("name")).toString().isEmpty()) {
                ui::Prompter::instance().warning(nullptr, QStringLiteral("保存"), QStringLiteral("请输入名称!"));
                throw db::Abort();
            }
        };
        QLineEdit *ed = s.openEditor(1, ColName);
        QVERIFY(ed);
        ed->clear();
        QTest::keyClick(ed, Qt::Key_Tab);
        // Clicking row 3 tries to leave row 1 and post it; the cleared name fails BeforePost, so
        // the dataset and the view both stay on row 1 and the dataset stays in Edit.
        s.click(3, ColCode);
        QCOMPARE(p.texts(QStringLiteral("warning")), QStringList{QStringLiteral("请输入名称!")});
        QCOMPARE(s.f.ds.row(), 1);
        QCOMPARE(s.f.ds.state(), db::Dataset::Edit);
        QCOMPARE(s.g.view()->currentIndex().row(), 1);
        // The saved record behind row 1 keeps its name because the post was refused.
        QCOMPARE(s.f.stored(2, QStringLiteral("name")).toString(), QStringLiteral("蓝色铅笔"));
    }

    void valueRefusedByFieldCheckKeepsTheCell()
    {
        testsupport::ScriptedPrompter p;
        Shown s;
        QVERIFY(QTest::qWaitForWindowActive(&s.g));
        // OnValidate sees each value given to the qty field; a negative value warns and aborts, so
        // the value never reaches the dataset.
        s.f.ds.field(QStringLiteral("qty")).OnValidate = [](db::Field &, const QVariant &v) {
            if (v.toDouble() < 0) {
                ui::Prompter::instance().warning(nullptr, QStringLiteral("数量"), QStringLiteral("数量不能小于0"));
                throw db::Abort();
            }
        };
        QLineEdit *ed = s.openEditor(0, ColQty);
        QVERIFY(ed);
        ed->selectAll();
        typeText(ed, QStringLiteral("-5"));
        // Tab with -5 fails validation: one warning, the editor stays open on the qty cell, and
        // the dataset keeps its previous value of 10.
        QTest::keyClick(ed, Qt::Key_Tab);
        QCOMPARE(p.count(QStringLiteral("warning")), 1);
        QVERIFY(s.g.isEditing());
        QCOMPARE(QApplication::focusWidget(), ed);  // the same cell keeps the editor
        QCOMPARE(s.g.view()->currentIndex().column(), int(ColQty));
        QCOMPARE(s.f.ds.value(QStringLiteral("qty")).toDouble(), 10.0);

        // a click elsewhere does not leave the refused cell either
        s.click(2, ColCode);
        // The click submits the refused value again, which warns a second time and leaves row 0
        // current.
        QCOMPARE(s.f.ds.row(), 0);
        QCOMPARE(p.count(QStringLiteral("warning")), 2);

        ed->selectAll();
        typeText(ed, QStringLiteral("2*3.5"));  // the calculator column takes a sum
        QTest::keyClick(ed, Qt::Key_Tab);
        // 2*3.5 gives 7, which passes validation, so Tab now moves on to the price column.
        QCOMPARE(s.f.ds.value(QStringLiteral("qty")).toDouble(), 7.0);
        QCOMPARE(s.g.view()->currentIndex().column(), int(ColPrice));
    }

    void invalidNumberIsRefusedWithAMessage()
    {
        testsupport::ScriptedPrompter p;
        Shown s;
        QVERIFY(QTest::qWaitForWindowActive(&s.g));
        QLineEdit *ed = s.openEditor(0, ColPrice);
        QVERIFY(ed);
        ed->selectAll();
        typeText(ed, QStringLiteral("abc"));
        // Text that is not a number is refused with a warning before it reaches the dataset, so
        // the editor stays open and the dataset never enters Edit.
        QTest::keyClick(ed, Qt::Key_Tab);
        QCOMPARE(p.count(QStringLiteral("warning")), 1);
        QVERIFY(s.g.isEditing());
        QCOMPARE(s.f.ds.state(), db::Dataset::Browse);
        QTest::keyClick(ed, Qt::Key_Escape);  // Escape gives the cell up
        QVERIFY(!s.g.isEditing());
    }

    void readOnlyColumnAndReadOnlyGridDoNotEdit()
    {
        Shown s;
        s.g.column(ColCode).readOnly = true;
        QVERIFY(!(s.g.model()->flags(s.at(0, ColCode)) & Qt::ItemIsEditable));
        QVERIFY(s.g.model()->flags(s.at(0, ColName)) & Qt::ItemIsEditable);
        // setData refuses a read-only column even when called on the model directly, not only
        // through the flags the view reads.
        QVERIFY(!s.g.model()->setData(s.at(0, ColCode), QStringLiteral("Z"), Qt::EditRole));
        s.g.setEditable(false);
        // Once the grid is no longer editable, every column refuses, and none of these calls put
        // the dataset into Edit.
        QVERIFY(!s.g.model()->setData(s.at(0, ColName), QStringLiteral("Z"), Qt::EditRole));
        QCOMPARE(s.f.ds.state(), db::Dataset::Browse);
    }

    // Tab and Return move from code to name, and keypad Enter moves from name to qty; Shift+Tab
    // arrives as Key_Backtab with Shift and moves back from name to code.
    void keysMoveBetweenCells_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("fromColumn");
        QTest::addColumn<int>("toColumn");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << int(ColCode) << int(ColName);
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << int(ColCode) << int(ColName);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << 0 << int(ColName) << int(ColQty);
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << int(ColName) << int(ColCode);
    }

    void keysMoveBetweenCells()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, fromColumn);
        QFETCH(int, toColumn);
        Shown s;
        // With editing off, the keys act only on the view's current index, and every row expects
        // the move to stay on row 0.
        s.g.setEditable(false);
        QVERIFY(QTest::qWaitForWindowActive(&s.g));
        s.g.view()->setFocus();
        s.g.view()->setCurrentIndex(s.at(0, fromColumn));
        QTest::keyClick(s.g.view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(s.g.view()->currentIndex().column(), toColumn);
        QCOMPARE(s.g.view()->currentIndex().row(), 0);
    }

    void enterInAnEditorPostsNothingAndMovesOn()
    {
        Shown s;
        QVERIFY(QTest::qWaitForWindowActive(&s.g));
        QLineEdit *ed = s.openEditor(0, ColCode);
        QVERIFY(ed);
        ed->selectAll();
        typeText(ed, QStringLiteral("A009"));
        // Return commits A009 to the dataset and moves to the next column but does not post the
        // row, so the dataset stays in Edit.
        QTest::keyClick(ed, Qt::Key_Return);
        QCOMPARE(s.g.view()->currentIndex().column(), int(ColName));
        QCOMPARE(s.f.ds.value(QStringLiteral("code")).toString(), QStringLiteral("A009"));
        QCOMPARE(s.f.ds.state(), db::Dataset::Edit);
    }

    void insertKeyAppendsARow()
    {
        Shown s;
        QVERIFY(QTest::qWaitForWindowActive(&s.g));
        s.g.view()->setFocus();
        // Insert appends a sixth row after the fixture's five, makes it current, and puts the
        // dataset in Insert.
        QTest::keyClick(s.g.view(), Qt::Key_Insert);
        QCOMPARE(s.f.ds.state(), db::Dataset::Insert);
        QCOMPARE(s.g.model()->rowCount(), 6);
        QCOMPARE(s.g.view()->currentIndex().row(), 5);
        s.g.setAllowAppend(false);
        // cancel drops the appended row, so the second Insert, refused after
        // setAllowAppend(false), can be seen to leave the dataset in Browse.
        s.f.ds.cancel();
        QTest::keyClick(s.g.view(), Qt::Key_Insert);
        QCOMPARE(s.f.ds.state(), db::Dataset::Browse);
    }
};

// Runs the edit tests with the caller's arguments; qExec returns zero only when every test passes.
int runEditTests(int argc, char **argv)
{
    tst_GridEdit t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_gridedit.moc"
