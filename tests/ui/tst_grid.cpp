// The grid's view of a dataset: find panel, footer, grouping, indicator, empty text, drawing hook,
// signals and lazy fetching.

#include "Fixture.h"
#include "platform/ui/GridView.h"
#include "support/ScriptedPrompter.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace uitest;

namespace {

// Lists what the view shows, row by row. Group rows appear as "[text]". Data rows appear as their
// code, read from the dataset row that dsRow maps the view row to.
QStringList shownCodes(const ui::Grid &g)
{
    QStringList out;
    for (int r = 0; r < g.model()->rowCount(); ++r)
        out << (g.model()->isGroupRow(r) ? QStringLiteral("[") + g.model()->groupText(r) + QStringLiteral("]")
                                         : g.model()->cellText(g.model()->dsRow(r), ColCode));
    return out;
}

// Counts the pixels in area that satisfy pred. QRect::bottom() and right() are inclusive, so the
// loops include the last row and column of the rectangle.
int countPixels(const QImage &img, const QRect &area, const std::function<bool(QColor)> &pred)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (pred(img.pixelColor(x, y)))
                ++n;
    return n;
}

}  // namespace

class tst_Grid : public QObject {
    Q_OBJECT
private slots:
    void findPanelFiltersAfterItsDelayAndDrawsMatches()
    {
        Items f;
        f.open();
        ui::Grid g;
        addItemColumns(g);
        g.setFindPanelVisible(true);
        g.setFindPrompt(QStringLiteral("请输入要搜索的内容......"));
        g.setDataset(&f.ds);
        g.resize(800, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QCOMPARE(g.findEdit()->placeholderText(), QStringLiteral("请输入要搜索的内容......"));
        // The default delay is 500 ms.
        QCOMPARE(g.findDelay(), 500);

        QElapsedTimer t;
        t.start();
        typeText(g.findEdit(), QStringLiteral("铅笔"));
        // Right after typing the filter has not run yet, so all five rows still show.
        QCOMPARE(g.model()->rowCount(), 5);  // nothing yet: the delay runs
        QTRY_COMPARE_WITH_TIMEOUT(g.model()->rowCount(), 2, 3000);
        // The 450 ms lower bound leaves timer slack while still proving the filter waited for the
        // delay.
        QVERIFY2(t.elapsed() >= 450, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(shownCodes(g), (QStringList{QStringLiteral("A001"), QStringLiteral("A002")}));

        // found text: yellow on red in the name cell, nothing red in the code cell
        g.view()->clearSelection();
        // The selection and current cell are cleared so their highlight does not cover the colours
        // drawn for the match.
        g.view()->setCurrentIndex(QModelIndex());
        const QImage img = g.view()->viewport()->grab().toImage();
        const QRect name = g.view()->visualRect(g.model()->index(0, ColName));
        const QRect code = g.view()->visualRect(g.model()->index(0, ColCode));
        // Pure red is matched exactly. Yellow is matched loosely to allow for antialiased text.
        auto red = [](QColor c) { return c.red() == 255 && c.green() == 0 && c.blue() == 0; };
        auto yellowish = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() < 90; };
        QVERIFY(countPixels(img, name, red) > 20);
        QVERIFY(countPixels(img, name, yellowish) > 3);
        // The code cell has no match, so nothing in it may be red.
        QCOMPARE(countPixels(img, code, red), 0);

        // clearing the text shows every row again
        g.findEdit()->clear();
        // applyFind filters at once, without waiting for the delay.
        g.applyFind();
        QCOMPARE(g.model()->rowCount(), 5);
    }

    void extendedFindSyntax_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        const QString a1 = QStringLiteral("A001"), a2 = QStringLiteral("A002"), b2 = QStringLiteral("B002"),
                      c1 = QStringLiteral("C001");
        QTest::newRow("one word") << QStringLiteral("铅笔") << QStringList{a1, a2};
        // Words separated by a space match rows containing any of them.
        QTest::newRow("any of two words") << QStringLiteral("铅笔 饼干") << QStringList{a1, a2, c1};
        // "+" makes a word required and "-" excludes rows containing it, which drops A001.
        QTest::newRow("required and excluded") << QStringLiteral("+铅笔 -红色") << QStringList{a2};
        QTest::newRow("ignores case") << QStringLiteral("HE SAID") << QStringList{b2};
        QTest::newRow("phrase in quotes") << QStringLiteral("\"he said\"") << QStringList{b2};
        // A quoted phrase must appear in that order. The unquoted case below matches the same
        // words in any order.
        QTest::newRow("phrase not found") << QStringLiteral("\"said he\"") << QStringList{};
        QTest::newRow("same words unquoted") << QStringLiteral("said he") << QStringList{b2};
        // "caption:text" searches only the column with that caption. No name contains "A00", so
        // the next case finds nothing.
        QTest::newRow("column by caption") << QStringLiteral("编号:A00") << QStringList{a1, a2};
        QTest::newRow("other column by caption") << QStringLiteral("名称:A00") << QStringList{};
        // Numbers are matched against their shown text.
        QTest::newRow("number as shown") << QStringLiteral("2.25") << QStringList{b2};
        QTest::newRow("password column is not searched") << QStringLiteral("pw1") << QStringList{};
        // The group column is hidden in this test, so its values are not searched.
        QTest::newRow("hidden column is not searched") << QStringLiteral("食品") << QStringList{};
    }

    void extendedFindSyntax()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        Items f;
        f.open();
        ui::Grid g;
        addItemColumns(g);
        g.setColumnVisible(ColGrp, false);
        g.setDataset(&f.ds);
        g.setFindText(text);
        g.applyFind();
        QCOMPARE(shownCodes(g), codes);
    }

    void footerSumsAndCountsFollowRowsAndEdits()
    {
        Items f;
        f.open();
        ui::Grid g;
        addItemColumns(g);
        g.setFooterVisible(true);
        g.setDataset(&f.ds);
        // The code column's footer counts rows through its mask. The quantity footer sums the
        // quantities.
        QCOMPARE(g.footerText(ColCode), QStringLiteral("总共5笔"));
        QCOMPARE(g.footerValue(ColQty).toDouble(), 37.25);  // the empty quantity counts for nothing
        // A column without a footer has empty footer text.
        QCOMPARE(g.footerText(ColName), QString());

        g.setFindText(QStringLiteral("铅笔"));
        g.applyFind();
        QCOMPARE(g.footerText(ColCode), QStringLiteral("总共2笔"));
        // After the find, the footers cover only the shown rows.
        QCOMPARE(g.footerValue(ColQty).toDouble(), 30.0);

        f.ds.first();
        f.ds.edit();
        f.ds.setValue(QStringLiteral("qty"), 11);
        // The footer follows an edit before it is posted: the first row's quantity goes from 10 to
        // 11, so the sum goes from 30 to 31.
        QCOMPARE(g.footerValue(ColQty).toDouble(), 31.0);
        f.ds.post();
        f.ds.append();
        // The appended row is counted even though it does not match the find text.
        QCOMPARE(g.footerText(ColCode), QStringLiteral("总共3笔"));  // a new row shows in a filtered grid too
    }

    void formatByMask_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("text");
        QTest::newRow("count") << 3.0 << QStringLiteral("总共0笔") << QStringLiteral("总共3笔");
        QTest::newRow("two decimals") << 12.5 << QStringLiteral("0.00") << QStringLiteral("12.50");
        // The value is rounded to two decimals with commas between thousands, and the sign goes
        // before the digits.
        QTest::newRow("thousands") << -1234567.891 << QStringLiteral("#,##0.00") << QStringLiteral("-1,234,567.89");
        // Text around the number pattern is kept unchanged.
        QTest::newRow("text around") << 7.0 << QStringLiteral("合计：0.0 元") << QStringLiteral("合计：7.0 元");
    }

    void formatByMask()
    {
        QFETCH(double, value);
        QFETCH(QString, mask);
        QFETCH(QString, text);
        QCOMPARE(ui::formatByMask(value, mask), text);
    }

    void groupingByColumnWithExpandAll()
    {
        Items f;
        f.open();
        ui::Grid g;
        addItemColumns(g);
        g.setFooterVisible(true);
        g.setDataset(&f.ds);
        // Grouping starts collapsed, so only the group rows show, in this order.
        g.setGroupColumn(ColGrp);
        QCOMPARE(shownCodes(g), (QStringList{QStringLiteral("[分组 : 办公]"), QStringLiteral("[分组 : 文具]"),
                                             QStringLiteral("[分组 : 食品]")}));
        g.expandAll();
        QCOMPARE(shownCodes(g),
                 (QStringList{QStringLiteral("[分组 : 办公]"), QStringLiteral("B001"), QStringLiteral("B002"),
                              QStringLiteral("[分组 : 文具]"), QStringLiteral("A001"), QStringLiteral("A002"),
                              QStringLiteral("[分组 : 食品]"), QStringLiteral("C001")}));
        // The footer counts data rows only, whether their groups are expanded or collapsed.
        QCOMPARE(g.footerText(ColCode), QStringLiteral("总共5笔"));
        QCOMPARE(g.indicatorText(0), QString());  // a group row has no number
        // data rows are numbered among themselves, the group rows not counted
        QStringList numbers{QString(),           QStringLiteral("1"), QStringLiteral("2"), QString(),
                            QStringLiteral("3"), QStringLiteral("4"), QString(),           QStringLiteral("5")};
        // The current row shows the arrow instead of its number. currentViewRow gives the
        // dataset's current row as a view row.
        numbers[g.currentViewRow()] = QStringLiteral("➤");
        QStringList shown;
        for (int r = 0; r < g.model()->rowCount(); ++r)
            shown << g.indicatorText(r);
        QCOMPARE(shown, numbers);

        // a group row collapses on its own; the current row stays the dataset's
        g.model()->toggleGroup(0);
        QCOMPARE(g.model()->rowCount(), 6);
        f.ds.locate(QStringLiteral("code"), QStringLiteral("B002"));
        // viewRow returns -1 for a dataset row that is not shown.
        QCOMPARE(g.model()->viewRow(f.ds.row()), -1);  // hidden in its collapsed group

        // grouping follows a refresh and can be dropped
        g.expandAll();
        // A refresh keeps both the grouping and the expanded groups.
        f.ds.refresh();
        QCOMPARE(g.model()->rowCount(), 8);
        // Passing -1 drops the grouping, leaving the five data rows.
        g.setGroupColumn(-1);
        QCOMPARE(shownCodes(g).size(), 5);
    }

    void indicatorShowsArrowOnCurrentRowAndNumbers()
    {
        Items f;
        f.open();
        ui::Grid g;
        addItemColumns(g);
        g.setDataset(&f.ds);
        g.resize(700, 260);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QCOMPARE(ui::Grid::indicatorHeaderText(), QStringLiteral("≡"));
        // The indicator column is 30 pixels wide.
        QCOMPARE(g.view()->verticalHeader()->width(), 30);
        // The current row shows the arrow. The other rows show their 1-based numbers.
        QCOMPARE(g.indicatorText(0), QStringLiteral("➤"));
        QCOMPARE(g.indicatorText(1), QStringLiteral("2"));
        QCOMPARE(g.indicatorText(4), QStringLiteral("5"));
        // Moving the dataset to the next row moves the arrow with it.
        f.ds.next();
        QCOMPARE(g.indicatorText(0), QStringLiteral("1"));
        QCOMPARE(g.indicatorText(1), QStringLiteral("➤"));
        QCOMPARE(g.view()->currentIndex().row(), 1);  // the view follows the dataset

        // the arrow is drawn red in the current row's indicator cell only
        QHeaderView *h = g.view()->verticalHeader();
        const QImage img = h->viewport()->grab().toImage();
        auto reddish = [](QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
        // Each rectangle covers one row's header section in viewport coordinates.
        const QRect row0(0, h->sectionViewportPosition(0), h->width(), h->sectionSize(0));
        const QRect row1(0, h->sectionViewportPosition(1), h->width(), h->sectionSize(1));
        QVERIFY(countPixels(img, row1, reddish) > 3);
        // Row 0 is no longer current, so its indicator cell has no red.
        QCOMPARE(countPixels(img, row0, reddish), 0);
    }

    void emptyGridShowsItsText()
    {
        Items f;
        // The where clause matches no rows, so the grid starts empty.
        f.open(QStringLiteral("where 1=0"));
        ui::Grid g;
        addItemColumns(g);
        g.setDataset(&f.ds);
        g.resize(600, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // Grabbing the viewport with and without the empty text shows that the text is drawn.
        g.setEmptyText(QString());
        const QImage blank = g.view()->viewport()->grab().toImage();
        g.setEmptyText(QStringLiteral("<空空如也>"));
        const QImage withText = g.view()->viewport()->grab().toImage();
        QVERIFY(blank != withText);
        // Reopening without a condition loads the rows.
        f.open();
        const QImage rows = g.view()->viewport()->grab().toImage();
        g.setEmptyText(QString());
        // Once rows exist, changing the empty text leaves the image unchanged.
        QCOMPARE(g.view()->viewport()->grab().toImage(), rows);  // with rows the text is not drawn
    }

    // The caption row is measured once, yet follows a caption, a column shown or the font changed.
    void captionRowFollowsCaptionsShownColumnsAndFont()
    {
        Items f;
        f.open();
        ui::Grid g;
        addItemColumns(g);
        // The extra column is bound to the code field with width 60. addColumn returns its index.
        const int extra = g.addColumn(QStringLiteral("备注"), QStringLiteral("code"), 60);
        g.setDataset(&f.ds);
        g.resize(600, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QHeaderView *h = g.view()->horizontalHeader();
        const int one = h->sizeHint().height();
        // A two-line caption must make the caption row taller.
        g.column(extra).caption = QStringLiteral("备注\n第二行");
        g.columnsChanged();
        const int two = h->sizeHint().height();
        QVERIFY(two > one);
        g.setColumnVisible(extra, false);
        // A hidden column's caption is not measured, so the height returns to one line.
        QCOMPARE(h->sizeHint().height(), one);
        g.setColumnVisible(extra, true);
        QCOMPARE(h->sizeHint().height(), two);
        QFont big = h->font();
        big.setPointSizeF(big.pointSizeF() * 2);
        // A larger font makes the caption row taller still.
        h->setFont(big);
        QVERIFY(h->sizeHint().height() > two);
        // Appending a row must not reset the caption row to an earlier measure.
        f.ds.append();  // rows added keep the measured row
        QVERIFY(h->sizeHint().height() > two);
    }

    // Rows appended in one step move the view once, to the last of them, when the event loop runs.
    void rowsAppendedInOneStepScrollTheViewOnceToTheLast()
    {
        Items f;
        // Cached updates are switched on before the dataset is opened.
        f.ds.setCachedUpdates(true);
        f.open();
        ui::Grid g;
        addItemColumns(g);
        g.setDataset(&f.ds);
        g.resize(600, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // The spy counts every change of the vertical scroll position.
        QSignalSpy moves(g.view()->verticalScrollBar(), &QScrollBar::valueChanged);
        for (int i = 0; i < 100; ++i) {
            f.ds.append();
            f.ds.setValue(QStringLiteral("code"), QStringLiteral("N%1").arg(i));
            f.ds.post();
        }
        // After the posts, the current index is already on the last row, before any event runs.
        QCOMPARE(g.view()->currentIndex().row(), f.ds.recordCount() - 1);
        QCoreApplication::processEvents();
        // One or two scroll moves are allowed, not one per appended row.
        QVERIFY(moves.count() >= 1 && moves.count() <= 2);
        const QRect last = g.view()->visualRect(g.view()->currentIndex());
        // The last row ends up fully inside the viewport.
        QVERIFY(g.view()->viewport()->rect().contains(last));
    }

    void drawingHookColoursStoppedRowsFromUnshownField()
    {
        Items f;
        f.open();
        ui::Grid g;
        addItemColumns(g);
        g.setDataset(&f.ds);
        // The hook reads "stopped", a field that no column shows, and colours the whole row red
        // when it is set.
        g.setCustomDrawCell([](ui::CellDrawArgs &a) {
            if (a.value(QStringLiteral("stopped")).toBool())
                a.textColor = QColor(255, 0, 0);
        });
        // Rows 1 and 3 are stopped, and every one of their cells turns red. Rows 0 and 2 are not
        // stopped.
        QCOMPARE(g.cellTextColor(1, ColName), QColor(255, 0, 0));
        QCOMPARE(g.cellTextColor(3, ColPrice), QColor(255, 0, 0));
        QVERIFY(g.cellTextColor(0, ColName) != QColor(255, 0, 0));
        QVERIFY(g.cellTextColor(2, ColCode) != QColor(255, 0, 0));
    }

    void oddRowsHaveTheirColour()
    {
        Items f;
        f.open();
        ui::Grid g;
        addItemColumns(g);
        g.setDataset(&f.ds);
        // Odd rows get this background colour. Even rows have no background role, so the style's
        // default applies.
        QCOMPARE(g.model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 240, 245));
        QCOMPARE(g.model()->index(3, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 240, 245));
        QVERIFY(!g.model()->index(0, 0).data(Qt::BackgroundRole).isValid());
    }

    void cellButtonAndDoubleClickSignals()
    {
        Items f;
        f.open();
        ui::Grid g;
        addItemColumns(g);
        // A button column that is not bound to a field, with tag 999.
        ui::GridColumn del;
        del.caption = QStringLiteral("删除");
        del.editor = ui::EditorKind::ButtonEdit;
        del.buttonText = QStringLiteral("删除");
        del.tag = 999;
        const int delCol = g.addColumn(del);
        g.setDataset(&f.ds);
        g.resize(900, 260);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QSignalSpy button(&g, &ui::Grid::cellButtonClicked);
        QSignalSpy dbl(&g, &ui::Grid::cellDoubleClicked);
        // Clicks the centre of row 2's button cell.
        QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {},
                          g.view()->visualRect(g.model()->index(2, delCol)).center());
        QCOMPARE(button.size(), 1);
        // The signal carries the row, then the column.
        QCOMPARE(button.at(0).at(0).toInt(), 2);
        QCOMPARE(button.at(0).at(1).toInt(), delCol);
        QTest::mouseDClick(g.view()->viewport(), Qt::LeftButton, {},
                           g.view()->visualRect(g.model()->index(3, ColName)).center());
        QCOMPARE(dbl.size(), 1);
        QCOMPARE(dbl.at(0).at(0).toInt(), 3);
        // The double click also moves the dataset's current row to the clicked row.
        QCOMPARE(f.ds.row(), 3);  // the clicked row became the current one
        // Neither the button column nor the password column is printable.
        QVERIFY(!g.printableColumns().contains(delCol));
        QVERIFY(!g.printableColumns().contains(ColSecret));
    }

    void bigListsAreFetchedInBlocks()
    {
        Items f;
        // seq_1_to_6000 yields 1 to 6000, which adds X1 to X6000 to the five fixture rows, 6005 in
        // all.
        f.c->exec(
            QStringLiteral("insert into item (code,name,qty) select concat('X',seq), concat('货品',seq), seq "
                           "from seq_1_to_6000"));
        f.open();
        ui::Grid g;
        addItemColumns(g);
        g.setFooterVisible(true);
        g.setDataset(&f.ds);
        // At first the model holds only one fetch block of rows and can fetch more.
        QCOMPARE(g.model()->rowCount(), int(ui::GridModel::FetchBlock));
        QVERIFY(g.model()->canFetchMore({}));
        // The footer counts every dataset row, not only the fetched ones.
        QCOMPARE(g.footerText(ColCode), QStringLiteral("总共6005笔"));  // every row, fetched or not
        // Moving to the last dataset row makes the model fetch every row so that it can show the
        // current one.
        f.ds.last();
        QCOMPARE(g.model()->rowCount(), 6005);
        QCOMPARE(g.indicatorText(6004), QStringLiteral("➤"));
        // the find text looks at rows the view has not fetched
        f.ds.first();
        // The find text searches rows the view has not fetched yet.
        g.setFindText(QStringLiteral("货品5999"));
        g.applyFind();
        QCOMPARE(shownCodes(g), QStringList{QStringLiteral("X5999")});
    }
};

int runGridTests(int argc, char **argv)
{
    tst_Grid t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_grid.moc"
