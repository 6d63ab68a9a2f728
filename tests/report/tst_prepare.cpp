// Preparing: bands flow down the pages, header and footer on every page, a master band per record in the
// dataset's range, detail bands per line of the current master, expressions resolved.

#include "ReportFixture.h"
#include "platform/report/Error.h"
#include "platform/report/Report.h"
#include "platform/reportui/ReportDialogs.h"
#include "support/ScriptedPrompter.h"

#include <QDate>
#include <QRegularExpression>
#include <QtTest>
#include <cmath>

using namespace report;
using namespace reporttest;

namespace {

// Document lines that follow the document the master is on, as a detail dataset does.
class LinesSource : public DataSource {
public:
    // Follows the master through a reference: the record count and values come from the master's
    // current record at the moment they are asked for, so the engine has to move the master before
    // printing each master's details.
    explicit LinesSource(const MemorySource &master) : m_master(master) {}
    QStringList fieldNames() const override { return {QStringLiteral("line")}; }
    // A master on record index n gives n + 1 lines: D1 has 1, D2 has 2, D3 has 3.
    int recordCount() const override { return m_master.currentRecord() + 1; }  // document n has n lines
    QVariant value(int record, const QString &) const override
    {
        // Each line is the master's bill_no plus the 1-based line number, so a master on D2 and
        // record 1 gives D2-2; the field name is ignored.
        return QStringLiteral("%1-%2")
            .arg(m_master.value(m_master.currentRecord(), QStringLiteral("bill_no")).toString())
            .arg(record + 1);
    }
    // Always 0: the lines have no current record of their own.
    int currentRecord() const override { return 0; }

private:
    // Held by reference, so the master has to outlive this source.
    const MemorySource &m_master;
};

// Title, header, master with the goods number, footer with page numbers, summary.
void buildList(Report &r)
{
    // The texts are created as Memo1 to Memo5 in this order, so the tests find master rows as
    // Memo3 and the footer as Memo4.
    Page &p = r.addPage();
    r.addText(r.addBand(p, BandKind::ReportTitle, 10, 30), 0, 0, 300, 30, QStringLiteral("货品清单"));
    r.addText(r.addBand(p, BandKind::PageHeader, 50, 30), 0, 0, 80, 30, QStringLiteral("编号"));
    Band &m = r.addBand(p, BandKind::MasterData, 100, 20, QStringLiteral("主表"));
    r.addText(m, 0, 0, 80, 20, QStringLiteral("[主表.\"goods_no\"]"));
    // [TotalPages#] needs the final page count, which is known only after all rows are laid out.
    r.addText(r.addBand(p, BandKind::PageFooter, 200, 20), 0, 0, 200, 20,
              QStringLiteral("第 [Page#] 页 共 [TotalPages#] 页"));
    // Its top of 150 is only a design position; in the output the summary follows the last master
    // row.
    r.addText(r.addBand(p, BandKind::ReportSummary, 150, 25), 0, 0, 200, 20, QStringLiteral("合计"));
}

}  // namespace

class PrepareTest : public QObject {
    Q_OBJECT
private slots:
    // The hand-written template with three goods fits on one page.
    void handWrittenTemplatePreparesIntoExpectedTexts()
    {
        MemorySource goods;
        fillGoods(goods, 3);
        Report r;
        r.registerDataSet(QStringLiteral("主表"), &goods);
        r.loadFromFile(dataFile("goods.fr3"));
        r.prepare();
        QCOMPARE(r.preparedPages().size(), 1);
        const PreparedPage &page = r.preparedPages().first();
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Title, then the header texts, then goods number and name per record, then the summary,
        // whose expressions resolve against the last record and today's date.
        QCOMPARE(page.texts(), QStringList({QStringLiteral("货品清单"), QStringLiteral("编号"), QStringLiteral("名称"),
                                            QStringLiteral("G0001"), QStringLiteral("货品1"), QStringLiteral("G0002"),
                                            QStringLiteral("货品2"), QStringLiteral("G0003"), QStringLiteral("货品3"),
                                            QStringLiteral("合计：货品3 共计\r\n制表日期 ") + today}));
        // title, header, then masters 20 pixels apart from the top margin on
        const double top = 10 * pixelsPerMm;
        // Left and top margins are both 10 mm, so the title memo sits at (top, top).
        QCOMPARE(page.named(QStringLiteral("Memo1")).first().rect, QRectF(top, top, 300, 30));
        // The header memo, 80 from the left, sits below the 30-high title.
        QCOMPARE(page.named(QStringLiteral("Memo3")).first().rect, QRectF(top + 80, top + 30, 120, 30));
        const auto names = page.named(QStringLiteral("Memo5"));
        QCOMPARE(names.size(), 3);
        // Second row: 30 of title plus 30 of header is 60, plus one 20-high row, so top + 80.
        QCOMPARE(names[1].rect, QRectF(top + 80, top + 60 + 20, 120, 20));
        QCOMPARE(page.named(QStringLiteral("Line1")).size(), 3);
        // Memo6, in the band after the masters, starts right after the three rows: top + 60 + 60.
        QCOMPARE(page.named(QStringLiteral("Memo6")).first().rect.top(), top + 60 + 3 * 20);
    }

    void largeMasterPaginatesWithHeaderAndFooterOnEveryPage()
    {
        const int count = 10000;
        MemorySource goods;
        fillGoods(goods, count);
        Report r;
        r.registerDataSet(QStringLiteral("主表"), &goods);
        buildList(r);
        r.prepare();
        const auto &pages = r.preparedPages();

        // Rows may not reach below limit, which is the page height less the 10 mm bottom margin
        // less the 20-high footer; the footer sits at limit.
        const double top = 10 * pixelsPerMm, limit = (297 - 10) * pixelsPerMm - 20;
        // The rows that fit on page 1 below title and header (60), and on later pages below the
        // header alone (30); the small epsilon keeps an exact quotient from flooring one too low.
        const int first = int(std::floor((limit - top - 60) / 20 + 1e-9));
        const int other = int(std::floor((limit - top - 30) / 20 + 1e-9));
        // Page 1 takes first rows and each later page takes other, so the rest adds ceil(rest /
        // other) pages.
        const int expectedPages = 1 + int(std::ceil(double(count - first) / other));
        QCOMPARE(pages.size(), expectedPages);

        // The next expected goods number across all pages; ending at count + 1 shows every record
        // printed once, in order.
        int next = 1;
        for (int i = 0; i < pages.size(); ++i) {
            const QStringList texts = pages[i].texts();
            QCOMPARE(texts.count(QStringLiteral("编号")), 1);
            // The title prints on page 1 only, while the header and footer print on each page.
            QCOMPARE(texts.count(QStringLiteral("货品清单")), i == 0 ? 1 : 0);
            const QString footer = QStringLiteral("第 %1 页 共 %2 页").arg(i + 1).arg(pages.size());
            QCOMPARE(texts.count(footer), 1);
            QCOMPARE(pages[i].named(QStringLiteral("Memo4")).first().rect.top(), limit);  // footer at the bottom
            const auto rows = pages[i].named(QStringLiteral("Memo3"));
            // Full pages hold other rows; the last page holds what is left.
            QCOMPARE(rows.size(), i == 0 ? first : qMin(other, count - next + 1));
            for (const auto &row : rows) {
                QCOMPARE(row.text, QStringLiteral("G%1").arg(next++, 4, 10, QLatin1Char('0')));
                // 0.01 of slack for floating-point positions.
                QVERIFY(row.rect.bottom() <= limit + 0.01);
            }
        }
        QCOMPARE(next, count + 1);
        // The summary follows the last row, on the last page.
        QCOMPARE(pages.last().texts().count(QStringLiteral("合计")), 1);
    }

    // current is a 0-based record index, so 4 prints G0005; with AllRecords the current record
    // does not matter.
    void rangeDecidesWhichMastersPrint_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("current first") << 0 << false << QStringList{QStringLiteral("G0001")};
        QTest::newRow("current in the middle") << 4 << false << QStringList{QStringLiteral("G0005")};
        QTest::newRow("current last") << 6 << false << QStringList{QStringLiteral("G0007")};
        QStringList all;
        for (int i = 1; i <= 7; ++i)
            all << QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0'));
        QTest::newRow("all records") << 4 << true << all;
    }
    void rangeDecidesWhichMastersPrint()
    {
        QFETCH(int, current);
        QFETCH(bool, all);
        QFETCH(QStringList, printed);
        MemorySource goods;
        fillGoods(goods, 7);
        goods.setCurrentRecord(current);
        Report r;
        r.registerDataSet(QStringLiteral("主表"), &goods, all ? Range::AllRecords : Range::CurrentRecord);
        buildList(r);
        r.prepare();
        QStringList masters;
        for (const auto &o : r.preparedPages().first().named(QStringLiteral("Memo3")))
            masters << o.text;
        QCOMPARE(masters, printed);
        // Preparing moves through the records but puts the dataset back on the record it had.
        QCOMPARE(goods.currentRecord(), current);  // the caller stays on its record
    }

    // With only the current document, D2 prints with its 2 lines. With all documents, each one
    // prints followed by its own lines, and [Line#] in the summary counts 3, the masters printed,
    // not the 6 lines.
    void detailBandPrintsTheLinesOfEachMaster_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("current document")
            << false << QStringList{QStringLiteral("单号 D2"), QStringLiteral("D2-1"), QStringLiteral("D2-2")};
        QTest::newRow("all documents") << true << QStringList{QStringLiteral("单号 D1"), QStringLiteral("D1-1"),
                                                              QStringLiteral("单号 D2"), QStringLiteral("D2-1"),
                                                              QStringLiteral("D2-2"),    QStringLiteral("单号 D3"),
                                                              QStringLiteral("D3-1"),    QStringLiteral("D3-2"),
                                                              QStringLiteral("D3-3"),    QStringLiteral("共 3 行")};
    }
    void detailBandPrintsTheLinesOfEachMaster()
    {
        QFETCH(bool, all);
        QFETCH(QStringList, printed);
        MemorySource bills({QStringLiteral("bill_no")});
        for (const char *no : {"D1", "D2", "D3"})
            bills.append({QString::fromLatin1(no)});
        // Record 1 is D2.
        bills.setCurrentRecord(1);
        LinesSource lines(bills);
        Report r;
        r.registerDataSet(QStringLiteral("主表"), &bills, all ? Range::AllRecords : Range::CurrentRecord);
        // Registered with the default range; the detail's records come from recordCount at the
        // time each master prints.
        r.registerDataSet(QStringLiteral("子表"), &lines);
        Page &p = r.addPage();
        r.addText(r.addBand(p, BandKind::MasterData, 0, 20, QStringLiteral("主表")), 0, 0, 100, 20,
                  QStringLiteral("单号 [主表.\"bill_no\"]"));
        r.addText(r.addBand(p, BandKind::DetailData, 40, 20, QStringLiteral("子表")), 0, 0, 100, 20,
                  QStringLiteral("[子表.\"line\"]"));
        // The summary is added only in the all-documents case, where [Line#] is checked.
        if (all)
            r.addText(r.addBand(p, BandKind::ReportSummary, 80, 20), 0, 0, 100, 20, QStringLiteral("共 [Line#] 行"));
        r.prepare();
        QCOMPARE(r.preparedPages().first().texts(), printed);
        QCOMPARE(bills.currentRecord(), 1);
    }

    // Field values print without number formatting: 12.375 as is, 3.0 as 3, dates as yyyy-MM-dd,
    // null as empty, and text that holds brackets is not parsed a second time.
    void valuesAreWrittenAsTheyAre_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("decimal") << QVariant(12.375) << QStringLiteral("<12.375>");
        QTest::newRow("whole double") << QVariant(3.0) << QStringLiteral("<3>");
        QTest::newRow("integer") << QVariant(42) << QStringLiteral("<42>");
        QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << QStringLiteral("<2024-03-05>");
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10)))
                                       << QStringLiteral("<2024-03-05 08:09:10>");
        QTest::newRow("null") << QVariant() << QStringLiteral("<>");
        QTest::newRow("text with brackets") << QVariant(QStringLiteral("[主表.\"x\"]"))
                                            << QStringLiteral("<[主表.\"x\"]>");  // data is not evaluated again
    }
    void valuesAreWrittenAsTheyAre()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        MemorySource src({QStringLiteral("v")});
        src.append({value});
        Report r;
        r.registerDataSet(QStringLiteral("主表"), &src);
        Page &p = r.addPage();
        r.addText(r.addBand(p, BandKind::MasterData, 0, 20, QStringLiteral("主表")), 0, 0, 100, 20,
                  QStringLiteral("<[<主表.\"V\">]>"));  // field names match in any case
        r.prepare();
        QCOMPARE(r.preparedPages().first().texts(), QStringList{text});
    }

    // Edge cases of parsing text: an unclosed [ prints as written, and a quoted literal prints its
    // contents. [Page] and [TotalPages] work without #, a ] inside quotes does not end the
    // expression, and [Time] gives the clock time.
    void textsBesideExpressions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed");
        QTest::newRow("unclosed bracket") << QStringLiteral("单价 [未完") << QStringLiteral("单价 [未完");
        QTest::newRow("quoted literal") << QStringLiteral("['共'][Page]/[TotalPages]") << QStringLiteral("共1/1");
        QTest::newRow("bracket inside quotes") << QStringLiteral("[企业信息.\"a]b\"]") << QStringLiteral("X");
        QTest::newRow("time") << QStringLiteral("[Time]") << QStringLiteral("time");
    }
    void textsBesideExpressions()
    {
        QFETCH(QString, text);
        QFETCH(QString, printed);
        // A field name that holds ], so the bracket-inside-quotes case has something to find.
        MemorySource company({QStringLiteral("a]b")});
        company.append({QStringLiteral("X")});
        Report r;
        r.registerDataSet(QStringLiteral("企业信息"), &company);
        Page &p = r.addPage();
        r.addText(r.addBand(p, BandKind::ReportTitle, 0, 20), 0, 0, 100, 20, text);
        r.prepare();
        const QString got = r.preparedPages().first().texts().first();
        // The current time cannot be compared exactly, so only its hh:mm:ss shape is checked.
        if (printed == QLatin1String("time"))
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(got).hasMatch(),
                     qPrintable(got));
        else
            QCOMPARE(got, printed);
    }

    // Each row fails in a different way, and the message names the field, dataset, band or
    // expression that could not be resolved.
    void templateThatCannotBePreparedIsReported_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown field") << QStringLiteral("[主表.\"price2\"]") << QStringLiteral("主表")
                                       << QStringLiteral("数据集 主表 中没有字段 price2");
        QTest::newRow("unknown data set in text") << QStringLiteral("[子表.\"x\"]") << QStringLiteral("主表")
                                                  << QStringLiteral("表达式 [子表.\"x\"] 中的数据集 子表 不存在");
        // The band's own dataset 明细 is not registered; the message names the band as MasterData1.
        QTest::newRow("unknown data set of band") << QStringLiteral("x") << QStringLiteral("明细")
                                                  << QStringLiteral("数据带 MasterData1 的数据集 明细 不存在");
        // An expression the engine does not evaluate is reported with its brackets.
        QTest::newRow("unknown expression")
            << QStringLiteral("[SUM(x)]") << QStringLiteral("主表") << QStringLiteral("无法计算表达式 [SUM(x)]");
    }
    void templateThatCannotBePreparedIsReported()
    {
        QFETCH(QString, text);
        QFETCH(QString, dataSet);
        QFETCH(QString, message);
        MemorySource goods;
        fillGoods(goods, 2);
        Report r;
        r.registerDataSet(QStringLiteral("主表"), &goods);
        Page &p = r.addPage();
        r.addText(r.addBand(p, BandKind::MasterData, 0, 20, dataSet), 0, 0, 100, 20, text);
        testsupport::ScriptedPrompter prompter;
        // prepareReport returns false and shows the error once as a warning titled 报表; no prepared
        // pages are left behind.
        QVERIFY(!prepareReport(r));
        QCOMPARE(prompter.count(QStringLiteral("warning")), 1);
        QCOMPARE(prompter.last().title, QStringLiteral("报表"));
        QCOMPARE(prompter.last().text, message);
        QVERIFY(r.preparedPages().isEmpty());
    }

    // A band with no dataset and a huge RowCount would repeat almost without end; in both cases
    // preparing has to stop with a message.
    void endlessDataBandWithoutDataSetStops_data()
    {
        QTest::addColumn<int>("height");
        // Rows 20 high fill page after page until a page limit stops them.
        QTest::newRow("bands of 20 px: too many pages") << 20;
        // Rows of no height all fit on one page, so an object limit stops them instead.
        QTest::newRow("bands of no height: too many objects") << 0;
    }
    void endlessDataBandWithoutDataSetStops()
    {
        QFETCH(int, height);
        Report r;
        // arg replaces both %1 markers, the band height and the memo height.
        r.loadFromBytes(
            QStringLiteral("<TfrxReport><TfrxReportPage Name=\"P\">"
                           "<TfrxMasterData Name=\"M\" Top=\"40\" Height=\"%1\" RowCount=\"2000000000\">"
                           "<TfrxMemoView Name=\"T\" Left=\"0\" Top=\"0\" Width=\"50\" Height=\"%1\" Text=\"[Line#]\"/>"
                           "</TfrxMasterData></TfrxReportPage></TfrxReport>")
                .arg(height)
                .toUtf8());
        testsupport::ScriptedPrompter prompter;
        QVERIFY(!prepareReport(r));
        QCOMPARE(prompter.last().title, QStringLiteral("报表"));
        // Only part of the message is checked: the part saying preparing was stopped.
        QVERIFY2(prompter.last().text.contains(QStringLiteral("已停止准备")), qPrintable(prompter.last().text));
        QVERIFY(r.preparedPages().isEmpty());
    }

    // No records: with either range the master prints nothing, but title, header, summary and
    // footer still make one page.
    void emptyMasterStillPrintsTitleAndSummary()
    {
        MemorySource goods;
        fillGoods(goods, 0);
        for (Range range : {Range::AllRecords, Range::CurrentRecord}) {
            Report r;
            r.registerDataSet(QStringLiteral("主表"), &goods, range);
            buildList(r);
            r.prepare();
            QCOMPARE(r.preparedPages().size(), 1);
            QCOMPARE(r.preparedPages().first().texts(),
                     QStringList({QStringLiteral("货品清单"), QStringLiteral("编号"), QStringLiteral("合计"),
                                  QStringLiteral("第 1 页 共 1 页")}));
        }
    }

    // A 2000-high band cannot fit on a page; each record still gets its own page, and preparing
    // finishes.
    void bandTallerThanAPageDoesNotStopPreparing()
    {
        MemorySource goods;
        fillGoods(goods, 3);
        Report r;
        r.registerDataSet(QStringLiteral("主表"), &goods);
        Page &p = r.addPage();
        r.addText(r.addBand(p, BandKind::MasterData, 0, 2000, QStringLiteral("主表")), 0, 0, 100, 20,
                  QStringLiteral("[主表.\"goods_no\"]"));
        r.prepare();
        QCOMPARE(r.preparedPages().size(), 3);  // one record per page
    }

    // Each template page starts new output pages, but [Page#] and [TotalPages#] count across all
    // of them, so the second shows 2/2.
    void eachPageOfTheTemplateStartsItsOwnPages()
    {
        Report r;
        r.addText(r.addBand(r.addPage(), BandKind::ReportTitle, 0, 20), 0, 0, 100, 20, QStringLiteral("[Page#]"));
        Page &second = r.addPage();
        second.setLandscape(true);
        r.addText(r.addBand(second, BandKind::ReportTitle, 0, 20), 0, 0, 100, 20,
                  QStringLiteral("[Page#]/[TotalPages#]"));
        r.prepare();
        QCOMPARE(r.preparedPages().size(), 2);
        QCOMPARE(r.preparedPages()[1].texts(), QStringList{QStringLiteral("2/2")});
        QVERIFY(r.preparedPages()[1].landscape);
        // Landscape swaps the paper, making its width 297.
        QCOMPARE(r.preparedPages()[1].paperWidth, 297.0);
    }
};

// Returns this class's failure count for main to add.
int runPrepareTests(int argc, char **argv)
{
    PrepareTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_prepare.moc"
