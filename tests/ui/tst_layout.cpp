// The layout store: a grid's column order, widths, visibility, sort and options through a file.

#include "Fixture.h"
#include "platform/ui/LayoutStore.h"

#include <QDir>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace uitest;

// Checks that a grid's layout survives a save to a file and a restore from it. Most tests change
// order, width, visibility, sort or options on one grid and save it inside its own block. They
// then restore the file into a fresh grid with the same columns and compare. A missing or broken
// file must make the restore fail and leave the layout untouched. Columns the file does not name
// keep their place and width. A LayoutStore saves named grids and widget properties together under
// a store folder below the current directory.
class tst_Layout : public QObject {
    Q_OBJECT
private slots:
    void gridLayoutRoundTripThroughAFile()
    {
        Items f;
        f.open();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store/TfrmListItem"));
        {
            ui::Grid g;
            addItemColumns(g);
            g.setDataset(&f.ds);
            g.setColumnWidth(ColName, 155);
            // Moving price to the front pushes code to visual position 1, as checked after the
            // restore.
            g.moveColumn(ColPrice, 0);
            g.setColumnVisible(ColMade, false);
            g.setSort(ColQty, Qt::DescendingOrder);
            g.setFooterVisible(true);
            QVERIFY(g.saveLayout(path));  // makes the folder
        }
        ui::Grid g;
        addItemColumns(g);
        g.setDataset(&f.ds);
        QVERIFY(g.restoreLayout(path));
        QCOMPARE(g.visualIndex(ColPrice), 0);
        QCOMPARE(g.visualIndex(ColCode), 1);
        QCOMPARE(g.columnWidth(ColName), 155);
        QVERIFY(!g.column(ColMade).visible);
        QVERIFY(g.view()->isColumnHidden(ColMade));
        QVERIFY(g.column(ColCode).visible);
        QCOMPARE(g.model()->sortColumn(), int(ColQty));
        QCOMPARE(g.model()->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(g.model()->cellText(g.model()->dsRow(0), ColCode), QStringLiteral("A002"));  // 20 first
        QVERIFY(g.footerVisible());
        // the export follows the restored order and visibility
        const QVector<int> printed = g.printableColumns();
        QCOMPARE(printed.first(), int(ColPrice));
        QVERIFY(!printed.contains(ColMade));
    }

    void missingOrBrokenFileLeavesTheLayout()
    {
        QTemporaryDir dir;
        ui::Grid g;
        addItemColumns(g);
        g.setColumnWidth(ColName, 99);
        // A path whose folder does not exist makes the restore return false.
        QVERIFY(!g.restoreLayout(dir.filePath(QStringLiteral("store/none"))));
        QFile broken(dir.filePath(QStringLiteral("broken")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a layout");
        broken.close();
        QVERIFY(!g.restoreLayout(broken.fileName()));
        // Neither failed restore changed the width set before it or the column order.
        QCOMPARE(g.columnWidth(ColName), 99);
        QCOMPARE(g.visualIndex(ColName), int(ColName));
    }

    void columnsUnknownToTheFileKeepTheirPlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("w"));
        {
            ui::Grid g;
            g.addColumn(QStringLiteral("名称"), QStringLiteral("name"), 140);
            g.addColumn(QStringLiteral("编号"), QStringLiteral("code"), 60);
            // Moving column 1 to position 0 saves code before name.
            g.moveColumn(1, 0);
            QVERIFY(g.saveLayout(path));
        }
        ui::Grid g;  // the window has a new column since
        g.addColumn(QStringLiteral("名称"), QStringLiteral("name"));
        g.addColumn(QStringLiteral("编号"), QStringLiteral("code"));
        g.addColumn(QStringLiteral("备注"), QStringLiteral("memo"), 77);
        QVERIFY(g.restoreLayout(path));
        QCOMPARE(g.visualIndex(1), 0);
        QCOMPARE(g.visualIndex(0), 1);
        // memo is not in the file, so it keeps visual index 2.
        QCOMPARE(g.visualIndex(2), 2);
        // memo keeps the 77 given to addColumn, while name was added here without a width, so its
        // 140 comes from the file.
        QCOMPARE(g.columnWidth(2), 77);
        QCOMPARE(g.columnWidth(0), 140);
    }

    void windowStoreUnderCurrentFolderWithProperties()
    {
        QTemporaryDir dir;
        // The current directory is switched to the temporary folder because pathFor builds its
        // path under it; the old one is put back at the end.
        const QString old = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const QString path = ui::LayoutStore::pathFor(QStringLiteral("TfrmBill_CGYK"));
        QCOMPARE(path, QDir(dir.path()).filePath(QStringLiteral("store/TfrmBill_CGYK")));
        {
            ui::Grid g;
            addItemColumns(g);
            g.setColumnWidth(ColCode, 123);
            QRadioButton barcode, goodsNo;
            goodsNo.setChecked(true);
            ui::LayoutStore store;
            // Grids and properties are stored by name, so the restore registers the same names to
            // find them again.
            store.addGrid(QStringLiteral("cxGrid1DBBandedTableView1"), &g);
            // Only goodsNo is checked before saving; after the restore, a fresh unchecked button
            // must read checked from the file.
            store.addProperty(QStringLiteral("rbGoodsNo"), &goodsNo, "checked");
            QVERIFY(store.save(path));
        }
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("store/TfrmBill_CGYK"))));
        ui::Grid g;
        addItemColumns(g);
        QRadioButton goodsNo;
        ui::LayoutStore store;
        store.addGrid(QStringLiteral("cxGrid1DBBandedTableView1"), &g);
        store.addProperty(QStringLiteral("rbGoodsNo"), &goodsNo, "checked");
        QVERIFY(store.restore(path));
        QVERIFY(goodsNo.isChecked());
        QCOMPARE(g.columnWidth(ColCode), 123);
        QDir::setCurrent(old);
    }
};

// Runs the layout tests with the caller's arguments; qExec returns zero only when every test
// passes.
int runLayoutTests(int argc, char **argv)
{
    tst_Layout t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_layout.moc"
