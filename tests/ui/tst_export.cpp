// Export of every row with the shown columns to CSV, XLS and XLSX, read back.

#include "Fixture.h"
#include "SheetReaders.h"
#include "platform/ui/GridExport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace uitest;

namespace {

// Excel's serial day number of a date and time.
double serial(const QDateTime &dt)
{
    // Whole days since 1899-12-30 plus the elapsed part of the day. For example, 09:30 adds
    // 34,200,000 / 86,400,000 = 0.395833 to the day count.
    return double(QDate(1899, 12, 30).daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// A large table without a database: numbers, a few repeated texts and one very long text.
class BigSource : public ui::ExportSource {
public:
    // m_long is 9000 copies of one CJK character, or 18,000 bytes in UTF-16. value() returns it
    // only for row 7.
    explicit BigSource(int rows) : m_rows(rows), m_long(9000, QChar(0x4E2D)) {}
    int columnCount() const override { return 3; }
    QString caption(int c) const override
    {
        // Captions for columns 0 and 1. Any other index gets the third caption.
        return c == 0 ? QStringLiteral("序号") : (c == 1 ? QStringLiteral("名称") : QStringLiteral("金额"));
    }
    int width(int) const override { return 80; }
    int rowCount() const override { return m_rows; }
    bool isGroupRow(int) const override { return false; }
    QString groupText(int) const override { return {}; }
    // Column 0 is the row number and column 2 is half of it, so row 149999 gives 74999.5. Column 1
    // is the long text on row 7 and otherwise cycles through r % 3000: row 8 gives "货品8" and row
    // 65535 gives "货品2535". That makes 3001 distinct texts for the shared-string table.
    QVariant value(int r, int c) const override
    {
        if (c == 0)
            return double(r);
        if (c == 2)
            return r * 0.5;
        if (r == 7)
            return m_long;
        return QStringLiteral("货品%1").arg(r % 3000);
    }
    // The shown text is the value's QVariant string form.
    QString text(int r, int c) const override { return value(r, c).toString(); }

private:
    int m_rows;
    QString m_long;
};

// One column of given values.
class ListSource : public ui::ExportSource {
public:
    // The list is taken by value and moved into the member.
    explicit ListSource(QVariantList values) : m_values(std::move(values)) {}
    int columnCount() const override { return 1; }
    QString caption(int) const override { return QStringLiteral("值"); }
    int width(int) const override { return 80; }
    int rowCount() const override { return int(m_values.size()); }
    bool isGroupRow(int) const override { return false; }
    QString groupText(int) const override { return {}; }
    // Row r maps to the r-th value. The column index is ignored because there is only one column.
    QVariant value(int r, int) const override { return m_values.at(r); }
    QString text(int r, int c) const override { return value(r, c).toString(); }

private:
    QVariantList m_values;
};

}  // namespace

class tst_Export : public QObject {
    Q_OBJECT
private slots:
    // The price column is hidden and the name column is moved to the front before exporting. The
    // file must keep only the shown columns in their shown order, and neither the password values
    // nor the password caption may appear.
    void csvHasTheShownColumnsAndNoPassword()
    {
        Items f;
        f.open();
        ui::Grid g;
        addItemColumns(g);
        g.setDataset(&f.ds);
        g.setColumnVisible(ColPrice, false);
        g.moveColumn(ColName, 0);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.csv"));
        g.exportToFile(path, QStringLiteral("csv"));
        bool bom = false;
        // readCsv reports through bom whether the file starts with a byte-order mark.
        const QVector<QStringList> rows = readCsv(path, &bom);
        QVERIFY(bom);
        // One caption row plus the fixture's five items.
        QCOMPARE(rows.size(), 6);
        // Name comes first because it was moved. Price is absent because it is hidden. No password
        // column is written at all.
        QCOMPARE(rows[0], (QStringList{QStringLiteral("名称"), QStringLiteral("编号"), QStringLiteral("数量"),
                                       QStringLiteral("日期"), QStringLiteral("分组")}));
        QCOMPARE(rows[1], (QStringList{QStringLiteral("红色铅笔"), QStringLiteral("A001"), QStringLiteral("10"),
                                       QStringLiteral("2024-03-01"), QStringLiteral("文具")}));
        // A field containing a comma reads back whole. The raw-byte checks below confirm it is
        // quoted.
        QCOMPARE(rows[3][0], QStringLiteral("橡皮, 大"));
        QCOMPARE(rows[4][0], QStringLiteral("He said \"hi\""));
        // A value with a time of day keeps its time. The plain date in row 1 is written without
        // one.
        QCOMPARE(rows[4][3], QStringLiteral("2024-03-04 09:30:00"));
        QCOMPARE(rows[5][2], QString());  // empty quantity
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray text = raw.readAll();
        QVERIFY(text.contains("\"橡皮, 大\""));
        // Quotes inside a field are doubled within a quoted field.
        QVERIFY(text.contains("\"He said \"\"hi\"\"\""));
        // The raw bytes are searched so that neither a password value nor its caption can slip
        // through in any form the reader would drop.
        QVERIFY(!text.contains("pw1"));
        QVERIFY(!text.contains("密码"));
    }

    // Runs the read-back test once for each workbook format.
    void workbooksReadBackWithTheSameCells_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("xls") << QStringLiteral("xls");
        QTest::newRow("xlsx") << QStringLiteral("xlsx");
    }

    // Here the group column is hidden and the price column is shown, which is the reverse of the
    // CSV test.
    void workbooksReadBackWithTheSameCells()
    {
        QFETCH(QString, kind);
        Items f;
        f.open();
        ui::Grid g;
        addItemColumns(g);
        g.setDataset(&f.ds);
        g.setColumnVisible(ColGrp, false);
        QTemporaryDir dir;
        // The non-ASCII file name also exercises path handling.
        const QString path = dir.filePath(QStringLiteral("导出.") + kind);
        g.exportToFile(path, kind);
        const QVector<Sheet> sheets = kind == QLatin1String("xls") ? readXls(path) : readXlsx(path);
        QCOMPARE(sheets.size(), 1);
        const Sheet &s = sheets[0];
        // One caption row and five data rows.
        QCOMPARE(s.cells.size(), 6);
        const QStringList captions{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("数量"),
                                   QStringLiteral("单价"), QStringLiteral("日期")};
        for (int c = 0; c < captions.size(); ++c)
            QCOMPARE(s.at(0, c).toString(), captions[c]);
        // Column 5 lies past the last exported column, so it must be empty.
        QVERIFY(!s.at(0, 5).isValid());  // no password column, no hidden column
        QCOMPARE(s.at(1, 0).toString(), QStringLiteral("A001"));
        QCOMPARE(s.at(1, 1).toString(), QStringLiteral("红色铅笔"));
        // Numbers are written as numeric cells and read back as doubles, not as text.
        QCOMPARE(s.at(1, 2).toDouble(), 10.0);
        QCOMPARE(s.at(1, 3).toDouble(), 1.5);
        // A date is written as its serial number. Midnight gives a whole number.
        QCOMPARE(s.at(1, 4).toDouble(), serial(QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
        QCOMPARE(s.at(3, 1).toString(), QStringLiteral("橡皮, 大"));
        QCOMPARE(s.at(4, 1).toString(), QStringLiteral("He said \"hi\""));
        QCOMPARE(s.at(4, 2).toDouble(), 2.25);
        QCOMPARE(s.at(4, 4).toDouble(), serial(QDateTime(QDate(2024, 3, 4), QTime(9, 30))));
        // An empty quantity leaves no cell at all, rather than a zero or an empty string.
        QVERIFY(!s.at(5, 2).isValid());  // an empty quantity is an empty cell
        QCOMPARE(s.at(5, 3).toDouble(), 12.0);
        // No cell anywhere in the workbook may begin with "pw", the prefix of the fixture's
        // password values such as pw1.
        for (const Sheet &sh : sheets)
            for (const auto &row : sh.cells)
                for (const QVariant &v : row)
                    QVERIFY(!v.toString().startsWith(QStringLiteral("pw")));
    }

    // A grid that shows band headers exports them as a row above the captions, each over its first
    // column (merged over the band in XLSX); a column outside every band has none.
    void bandHeadersGoAboveTheCaptions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("csv") << QStringLiteral("csv");
        QTest::newRow("xls") << QStringLiteral("xls");
        QTest::newRow("xlsx") << QStringLiteral("xlsx");
    }
    // Code and name go in one band, quantity and price in another, and the date column is in no
    // band.
    void bandHeadersGoAboveTheCaptions()
    {
        QFETCH(QString, kind);
        Items f;
        f.open();
        ui::Grid g;
        addItemColumns(g);
        const int goods = g.addBand(QStringLiteral("货品"));
        const int money = g.addBand(QStringLiteral("价格"));
        g.column(ColCode).band = g.column(ColName).band = goods;
        g.column(ColQty).band = g.column(ColPrice).band = money;
        // The band fields are assigned through column() references, so columnsChanged() follows
        // them.
        g.columnsChanged();
        g.setBandHeadersVisible(true);
        g.setDataset(&f.ds);
        g.setColumnVisible(ColGrp, false);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("b.") + kind);
        g.exportToFile(path, kind);
        QVector<QStringList> rows;
        if (kind == QLatin1String("csv")) {
            rows = readCsv(path);
        } else {
            // value(0) gives a default Sheet when the file has none, so the comparisons below fail
            // instead of indexing an empty vector.
            const Sheet s = (kind == QLatin1String("xls") ? readXls(path) : readXlsx(path)).value(0);
            // The first three rows and five columns are read as text into the same shape as CSV
            // rows. That lets one set of comparisons serve all three formats.
            for (int r = 0; r < 3; ++r) {
                QStringList row;
                for (int c = 0; c < 5; ++c)
                    row << s.at(r, c).toString();
                rows << row;
            }
        }
        // Each band caption sits over the first column of its band. The date column, outside every
        // band, has an empty header cell.
        QCOMPARE(rows.value(0),
                 (QStringList{QStringLiteral("货品"), QString(), QStringLiteral("价格"), QString(), QString()}));
        QCOMPARE(rows.value(1), (QStringList{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("数量"),
                                             QStringLiteral("单价"), QStringLiteral("日期")}));
        QCOMPARE(rows.value(2).value(0), QStringLiteral("A001"));
    }

    // Grouping by the group column must not thin the export to the collapsed view.
    void groupedGridExportsGroupRowsAndEveryRow()
    {
        Items f;
        f.open();
        ui::Grid g;
        addItemColumns(g);
        g.setDataset(&f.ds);
        g.setGroupColumn(ColGrp);  // collapsed in view: the export still has every row
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("g.csv"));
        g.exportToFile(path, QStringLiteral("csv"));
        const QVector<QStringList> rows = readCsv(path);
        // One caption row, three group rows and five data rows.
        QCOMPARE(rows.size(), 1 + 3 + 5);
        // A group row is a single field holding the column caption, " : " and the group value.
        QCOMPARE(rows[1], QStringList{QStringLiteral("分组 : 办公")});
        QCOMPARE(rows[2][0], QStringLiteral("B001"));
        // Row 4 follows the first group's header and its two items.
        QCOMPARE(rows[4], QStringList{QStringLiteral("分组 : 文具")});
    }

    void largeXlsGoesOnToFurtherSheets()
    {
        // 150,000 rows: three sheets, a shared-string table over many CONTINUE records and a FAT that
        // needs DIFAT sectors
        const BigSource src(150000);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.xls"));
        // Writes straight from the source, with no grid or dataset involved.
        ui::writeXls(src, path);
        // The size check confirms the file is large enough to reach the structures named above.
        QVERIFY(QFileInfo(path).size() > 7 * 1024 * 1024);
        const QVector<Sheet> sheets = readXls(path);
        QCOMPARE(sheets.size(), 3);
        QCOMPARE(sheets[1].name, QStringLiteral("Sheet2"));
        // A sheet holds 65,536 rows: one caption row and 65,535 data rows. Each further sheet
        // repeats the caption row, so row 1 of the second sheet is data row 65535.
        QCOMPARE(sheets[0].cells.size(), 65536);
        QCOMPARE(sheets[0].at(0, 1).toString(), QStringLiteral("名称"));
        // Sheet row 8 is data row 7, the 9000-character text.
        QCOMPARE(sheets[0].at(8, 1).toString(), QString(9000, QChar(0x4E2D)));
        QCOMPARE(sheets[0].at(9, 1).toString(), QStringLiteral("货品8"));
        QCOMPARE(sheets[1].at(1, 0).toDouble(), 65535.0);
        QCOMPARE(sheets[1].at(1, 1).toString(), QStringLiteral("货品2535"));
        // 150,000 − 2 × 65,535 = 18,930 data rows remain for the third sheet, plus its caption
        // row.
        QCOMPARE(sheets[2].cells.size(), 150000 - 2 * 65535 + 1);
        // The last data row is 149999, whose text is "货品" plus 149999 % 3000 = 2999 and whose
        // amount is 74999.5.
        QCOMPARE(sheets[2].cells.last().at(0).toDouble(), 149999.0);
        QCOMPARE(sheets[2].cells.last().at(1).toString(), QStringLiteral("货品2999"));
        QCOMPARE(sheets[2].cells.last().at(2).toDouble(), 74999.5);
    }

    void longTextOutsideTheBasicPlaneReadsBackWithAStrictReader()
    {
        // long strings of surrogate pairs behind prefixes of every parity, so that record ends fall
        // between the two halves of a pair unless the writer keeps pairs whole
        const QString pair = QString::fromUtf8("\xF0\xA0\x80\x80");   // U+20000
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600
        QVariantList values;
        for (int k = 0; k < 8; ++k)
            values << QString(k, QLatin1Char('x')) + (k % 2 ? pair : emoji).repeated(4500) + QStringLiteral("尾");
        // A short ASCII text and a single lone pair follow as short cases.
        values << QStringLiteral("abc") << pair;
        const ListSource src(values);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("wide.xls"));
        ui::writeXls(src, path);
        const QVector<Sheet> sheets = readXls(path);
        QCOMPARE(sheets.size(), 1);
        // Sheet row r + 1 holds value r because row 0 is the caption.
        for (int r = 0; r < values.size(); ++r)
            QCOMPARE(sheets[0].at(r + 1, 0).toString(), values[r].toString());
    }

    void eightBitTextIsStoredCompressed()
    {
        // Every code point is below 256, so the text qualifies for one-byte storage.
        const QString latin = QString(30000, QLatin1Char('a')) + QChar(0xE9);  // é fits in 8 bits
        const ListSource src({latin, QStringLiteral("中文")});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("latin.xls"));
        ui::writeXls(src, path);
        // 30,001 characters at one byte each fit under 40,000 bytes. At two bytes each they alone
        // would take over 60,000.
        QVERIFY2(QFileInfo(path).size() < 40000, "one byte a character");
        const QVector<Sheet> sheets = readXls(path);
        QCOMPARE(sheets[0].at(1, 0).toString(), latin);
        // A text that needs 16-bit storage still reads back in the same file.
        QCOMPARE(sheets[0].at(2, 0).toString(), QStringLiteral("中文"));
    }

    void dateIsWrittenFromItsCalendarDayWhereMidnightDoesNotExist_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("xls") << QStringLiteral("xls");
        QTest::newRow("xlsx") << QStringLiteral("xlsx");
    }

    void dateIsWrittenFromItsCalendarDayWhereMidnightDoesNotExist()
    {
        QFETCH(QString, kind);
        // a zone whose summer time starts at midnight on the first Sunday of November (2024-11-03)
        const QByteArray oldTz = qgetenv("TZ");
        // TZ is changed for the whole process. The Restore destructor puts the old value back, or
        // unsets TZ, when the function returns, including an early return from a failed QCOMPARE.
        qputenv("TZ", "XST3XDT,M11.1.0/0,M2.3.0/0");
        struct Restore {
            QByteArray tz;
            ~Restore() { tz.isNull() ? qunsetenv("TZ") : qputenv("TZ", tz); }
        } restore{oldTz};
        const QDate day(2024, 11, 3);
        // If the zone is not honoured, the test stops here instead of passing for the wrong
        // reason.
        QVERIFY2(QDate(day).startOfDay().time() != QTime(0, 0), "midnight of that day does not exist here");
        // A bare QDate on the affected day, then a QDateTime on the next day.
        const ListSource src({day, QDateTime(QDate(2024, 11, 4), QTime(9, 30))});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.") + kind);
        // The writers are called directly. The conditional operator only chooses which one runs.
        kind == QLatin1String("xls") ? ui::writeXls(src, path) : ui::writeXlsx(src, path);
        const QVector<Sheet> sheets = kind == QLatin1String("xls") ? readXls(path) : readXlsx(path);
        // The expected value is a whole number from the calendar day alone. Converting through the
        // day's first moment would add a fraction, because that moment is not 00:00 in this zone.
        QCOMPARE(sheets[0].at(1, 0).toDouble(), double(QDate(1899, 12, 30).daysTo(day)));
        // An ordinary date and time on the next day still carries its time fraction.
        QCOMPARE(sheets[0].at(2, 0).toDouble(), serial(QDateTime(QDate(2024, 11, 4), QTime(9, 30))));
    }

    // Each format must report a file it cannot create by throwing std::runtime_error.
    void unwritableFileThrows()
    {
        Items f;
        f.open();
        ui::Grid g;
        addItemColumns(g);
        g.setDataset(&f.ds);
        // The path sits in a folder at the root that is expected not to exist.
        for (const QString &kind : {QStringLiteral("csv"), QStringLiteral("xls"), QStringLiteral("xlsx")})
            QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                     g.exportToFile(QStringLiteral("/nonexistent-folder/a.") + kind, kind));
    }
};

// Runs every private slot of the export tests and returns QTest's result, which is nonzero when
// any test fails.
int runExportTests(int argc, char **argv)
{
    tst_Export t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_export.moc"
