// Templates in the .fr3 subset: reading what the format's files rely on, saving and loading again,
// keeping what the engine does not know, old files with code page 936 attributes.

#include "ReportFixture.h"
#include "platform/report/Error.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"

#include <QPainter>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;
using namespace reporttest;

namespace {

// Every property the engine knows, in one text, to compare two templates.
QString dump(const Template &t)
{
    // Each page, band and object becomes one text line, with bands indented one space and objects
    // two, so two templates can be compared with a single QCOMPARE that also shows where they
    // differ. Only the properties listed here are compared; attributes and elements the engine
    // does not model are left out, so those are checked by comparing saved bytes instead.
    QStringList out;
    for (const auto &p : t.pages) {
        out << QStringLiteral("page %1 %2 %3x%4 %5 %6 %7 %8 %9")
                   .arg(p.name)
                   .arg(p.paperSize)
                   .arg(p.paperWidth)
                   .arg(p.paperHeight)
                   .arg(p.landscape)
                   .arg(p.leftMargin)
                   .arg(p.rightMargin)
                   .arg(p.topMargin)
                   .arg(p.bottomMargin);
        for (const auto &b : p.bands) {
            // A multi-argument arg() fills the lowest placeholders in one call, here %1 and %2
            // with the tag and the name.
            out << QStringLiteral(" band %1 %2 %3 %4 %5 %6 %7")
                       .arg(b.node.tag, b.name)
                       .arg(b.top)
                       .arg(b.height)
                       .arg(b.width)
                       .arg(b.dataSetName)
                       .arg(b.rowCount);
            // The picture is written as hex, so binary image bytes take part in the text
            // comparison.
            for (const auto &o : b.objects)
                out << QStringLiteral(
                           "  %1 %2 %3,%4 %5x%6 font=%7/%8/%9/%10 frame=%11/%12/%13 align=%14/%15 "
                           "fill=%16 text=%17 expr=%18 bar=%19/%20 diag=%21 pic=%22 allow=%23")
                           .arg(o.node.tag, o.name)
                           .arg(o.left)
                           .arg(o.top)
                           .arg(o.width)
                           .arg(o.height)
                           .arg(o.font.name)
                           .arg(o.font.height)
                           .arg(o.font.style)
                           .arg(o.font.color)
                           .arg(o.frame)
                           .arg(o.frameWidth)
                           .arg(o.frameColor)
                           .arg(int(o.hAlign))
                           .arg(int(o.vAlign))
                           .arg(o.color)
                           .arg(o.text, o.expression, o.barType)
                           .arg(o.showText)
                           .arg(o.diagonal)
                           .arg(QString::fromLatin1(o.picture.toHex()))
                           .arg(o.allowExpressions);
        }
    }
    // The lines are joined with newlines, so an empty template gives an empty string, which
    // saveAndLoadKeepEveryElement checks against.
    return out.join(QLatin1Char('\n'));
}

// A template with one of every element, every property away from its default.
void buildEverything(Report &r)
{
    // The landscape page and these margins differ from the defaults that
    // newPageHasTheDesignerDefaults expects, so saving them cannot pass by falling back to
    // defaults.
    Page &p = r.addPage();
    p.setLandscape(true);
    p.leftMargin = 12.5;
    p.topMargin = 7;
    Band &title = r.addBand(p, BandKind::ReportTitle, 0, 40);
    // The CRLF, the ampersand, the angle brackets and the double quotes all need escaping when
    // written as an XML attribute, so a round trip shows that escaping and unescaping match.
    ReportObject &t = r.addText(title, 5, 6, 300, 30, QStringLiteral("出库单\r\n第二行 & <符号> \"引号\""));
    t.font.name = QStringLiteral("微软雅黑");
    t.font.setPointSize(14);
    t.font.style = FontBold | FontUnderline;
    t.font.color = 0x0000FF;
    t.frame = FrameLeft | FrameBottom;
    t.frameWidth = 2;
    t.frameColor = 0x00FF00;
    t.hAlign = HAlign::Block;
    t.vAlign = VAlign::Bottom;
    // clInactiveBorder is the same fill colour that the header object of goods.fr3 uses.
    t.color = clInactiveBorder;
    t.allowExpressions = false;
    r.addBand(p, BandKind::PageHeader, 60, 20);
    Band &master = r.addBand(p, BandKind::MasterData, 100, 60, QStringLiteral("主表"));
    // A fractional frame width checks that non-integer values survive saving, as 0.5 does in
    // goods.fr3.
    r.addLine(master, 0, 59, 500, 0).frameWidth = 0.5;
    r.addLine(master, 0, 0, 40, 40).diagonal = true;
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    // The stored picture is the encoded image bytes, which dump compares as hex.
    r.addPicture(master, 50, 0, 40, 30).picture = encodePicture(img);
    ReportObject &bar = r.addBarcode(master, 100, 0, 150, 50, QStringLiteral("bcCodeQR"));
    // The expression holds Chinese text and double quotes inside the attribute value.
    bar.expression = QStringLiteral("<主表.\"barcode\">");
    bar.showText = false;
    r.addBand(p, BandKind::DetailData, 180, 20, QStringLiteral("子表"));
    r.addBand(p, BandKind::PageFooter, 220, 20);
    r.addBand(p, BandKind::ReportSummary, 260, 20);
}

}  // namespace

// Qt Test runs every private slot as a test, and each *_data slot supplies the rows of the slot
// with the same name; the moc include at the end of the file makes this class visible to moc.
class TemplateTest : public QObject {
    Q_OBJECT
private slots:
    // goods.fr3 is the hand-written sample in the test data; its four bands are title, header,
    // master and summary, in that order.
    void readsHandWrittenTemplate()
    {
        Report r;
        r.loadFromFile(dataFile("goods.fr3"));
        QCOMPARE(r.pages().size(), size_t(1));
        const Page &p = r.pages().front();
        QCOMPARE(p.paperSize, 9);
        QCOMPARE(p.paperWidth, 210.0);
        QCOMPARE(p.leftMargin, 10.0);
        QVERIFY(!p.landscape);
        QCOMPARE(p.bands.size(), size_t(4));
        QCOMPARE(p.bands[0].kind, BandKind::ReportTitle);
        QCOMPARE(p.bands[0].top, 18.89);  // decimal comma
        QCOMPARE(p.bands[2].kind, BandKind::MasterData);
        QCOMPARE(p.bands[2].dataSetName, QStringLiteral("主表"));
        const ReportObject &title = p.bands[0].objects[0];
        QCOMPARE(title.text, QStringLiteral("货品清单"));
        QCOMPARE(title.font.height, 19);
        QCOMPARE(title.font.style, int(FontBold));
        QCOMPARE(title.hAlign, HAlign::Center);
        QCOMPARE(title.vAlign, VAlign::Center);
        QCOMPARE(title.color, clNone);  // omitted: no fill
        const ReportObject &head = p.bands[1].objects[0];
        QCOMPARE(head.color, clInactiveBorder);
        QCOMPARE(head.frame, int(FrameAll));
        QCOMPARE(head.font.name, QStringLiteral("宋体"));
        QCOMPARE(p.bands[2].objects[1].text, QStringLiteral("[主表.\"goods_name\"]"));  // older Memo.Text
        const ReportObject &line = p.bands[2].objects[2];
        QCOMPARE(line.kind, ObjectKind::Line);
        QCOMPARE(line.frameWidth, 0.5);
        // Multi-line memo text keeps its CRLF after loading.
        QCOMPARE(p.bands[3].objects[0].text, QStringLiteral("合计：[主表.\"goods_name\"] 共计\r\n制表日期 [Date]"));
    }

    void omittedAttributesTakeTheirDefaults_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("expected");  // left font/height/style/colour fill frame halign valign
        // Each expected string lists left, then font name, height, style and colour, then fill,
        // frame, horizontal alignment and vertical alignment as integers; the first row shows what
        // an empty memo element reads as.
        QTest::newRow("all omitted") << QString() << QStringLiteral("0 Arial/13/0/0 536870911 0 0 0");
        QTest::newRow("decimal comma") << QStringLiteral("Left=\"12,5\"")
                                       << QStringLiteral("12.5 Arial/13/0/0 536870911 0 0 0");
        // Font.Height "-16" reads as height 16, so the stored negative height is taken by its
        // magnitude, while style 10 and colour 255 are kept as given.
        QTest::newRow("font and colours") << QStringLiteral(
            "Font.Name=\"黑体\" Font.Height=\"-16\" Font.Style=\"10\" Font.Color=\"255\" Color=\"16777215\"")
                                          << QStringLiteral("0 黑体/16/10/255 16777215 0 0 0");
        // Frame.Typ 9 is kept as the bit set 9, and haRight and vaBottom both read as enum value
        // 2.
        QTest::newRow("frame and alignment") << QStringLiteral("Frame.Typ=\"9\" HAlign=\"haRight\" VAlign=\"vaBottom\"")
                                             << QStringLiteral("0 Arial/13/0/0 536870911 9 2 2");
    }
    void omittedAttributesTakeTheirDefaults()
    {
        QFETCH(QString, memo);
        QFETCH(QString, expected);
        // The attributes under test are placed on the only memo of the only band of a one-page
        // template, so objects.front() reaches that memo.
        const QString xml = QStringLiteral(
                                "<TfrxReport><TfrxReportPage Name=\"P\"><TfrxMasterData Name=\"M\">"
                                "<TfrxMemoView Name=\"X\" %1/></TfrxMasterData></TfrxReportPage></TfrxReport>")
                                .arg(memo);
        Report r;
        r.loadFromBytes(xml.toUtf8());
        const ReportObject &o = r.pages().front().bands.front().objects.front();
        QCOMPARE(QStringLiteral("%1 %2/%3/%4/%5 %6 %7 %8 %9")
                     .arg(o.left)
                     .arg(o.font.name)
                     .arg(o.font.height)
                     .arg(o.font.style)
                     .arg(o.font.color)
                     .arg(o.color)
                     .arg(o.frame)
                     .arg(int(o.hAlign))
                     .arg(int(o.vAlign)),
                 expected);
    }

    void pageOrientationAndSize_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("landscape");
        // With the sizes omitted, A4 is 210 by 297; landscape swaps these to 297 by 210.
        QTest::newRow("A4 portrait, sizes omitted") << QString() << QSizeF(210, 297) << false;
        QTest::newRow("A4 landscape, sizes omitted")
            << QStringLiteral("Orientation=\"poLandscape\"") << QSizeF(297, 210) << true;
        // When the sizes are already stored in landscape order they are not swapped a second time.
        QTest::newRow("landscape as stored")
            << QStringLiteral("Orientation=\"poLandscape\" PaperWidth=\"297\" PaperHeight=\"210\"") << QSizeF(297, 210)
            << true;
        // Paper size 256 takes its sizes from the attributes, and the decimal comma in 100,5 gives
        // 100.5.
        QTest::newRow("custom with comma")
            << QStringLiteral("PaperSize=\"256\" PaperWidth=\"100,5\" PaperHeight=\"80\"") << QSizeF(100.5, 80)
            << false;
    }
    void pageOrientationAndSize()
    {
        QFETCH(QString, attributes);
        QFETCH(QSizeF, size);
        QFETCH(bool, landscape);
        Report r;
        r.loadFromBytes(QStringLiteral("<TfrxReport><TfrxReportPage %1/></TfrxReport>").arg(attributes).toUtf8());
        const Page &p = r.pages().front();
        QCOMPARE(QSizeF(p.paperWidth, p.paperHeight), size);
        QCOMPARE(p.landscape, landscape);
    }

    void saveAndLoadKeepEveryElement_data()
    {
        QTest::addColumn<bool>("fromFile");
        QTest::newRow("hand-written file") << true;
        QTest::newRow("built in code") << false;
    }
    // Both a loaded file and a template built in code are saved under a Chinese file name and
    // loaded again.
    void saveAndLoadKeepEveryElement()
    {
        QFETCH(bool, fromFile);
        Report a;
        if (fromFile)
            a.loadFromFile(dataFile("goods.fr3"));
        else
            buildEverything(a);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("模板.fr3"));
        a.saveToFile(path);
        Report b;
        b.loadFromFile(path);
        // The dumps compare only the known properties; the byte comparison below also covers
        // attribute order, escaping and kept unknown content.
        QCOMPARE(dump(b.design()), dump(a.design()));
        // This guards against two empty dumps passing the comparison above.
        QVERIFY(!dump(b.design()).isEmpty());
        // b's first save must equal a's save, so saving a loaded template adds, drops and reorders
        // nothing.
        QCOMPARE(b.saveToBytes(), a.saveToBytes());  // stable from the first save on
    }

    void newPageHasTheDesignerDefaults()
    {
        Report r;
        Page &p = r.addPage();
        QCOMPARE(p.paperSize, 9);
        QCOMPARE(QSizeF(p.paperWidth, p.paperHeight), QSizeF(210, 297));
        QVERIFY(!p.landscape);
        // Only the sum of the margins is checked, 40 mm in total.
        QCOMPARE(p.leftMargin + p.rightMargin + p.topMargin + p.bottomMargin, 40.0);
        Band &b = r.addBand(p, BandKind::ReportTitle, 10, 30);
        ReportObject &o = r.addText(b, 0, 0, 300, 30);
        QCOMPARE(o.font.name, QStringLiteral("Arial"));
        QCOMPARE(o.font.height, 13);
        // Each new page gets its own name, so a second page does not take the first one's name.
        QVERIFY(r.addPage().name != p.name);
    }

    // The group header band, the shape object, its Extra child element and attributes such as
    // Stretched, Font.Charset and DisplayFormat.FormatStr are all outside what the engine models.
    void unknownElementsAreKeptAndSkipped()
    {
        const QByteArray xml =
            "<TfrxReport><TfrxReportPage Name=\"Page1\">"
            "<TfrxGroupHeader Name=\"G1\" Top=\"5\" Height=\"20\" Condition=\"x\">"
            "<TfrxMemoView Name=\"GM\" Text=\"分组\"/></TfrxGroupHeader>"
            "<TfrxMasterData Name=\"M\" Top=\"40\" Height=\"20\" RowCount=\"2\" Stretched=\"True\">"
            "<TfrxShapeView Name=\"S\" Left=\"1\" Shape=\"skEllipse\"><Extra A=\"1\">文字</Extra></TfrxShapeView>"
            "<TfrxMemoView Name=\"MM\" Text=\"行[Line#]\" Font.Charset=\"134\" DisplayFormat.FormatStr=\"%2.2f\">"
            "<Formats><item/></Formats></TfrxMemoView>"
            "</TfrxMasterData></TfrxReportPage></TfrxReport>";
        Report r;
        r.loadFromBytes(xml);
        r.prepare();
        QCOMPARE(r.preparedPages().size(), 1);
        // RowCount 2 on the master band with no dataset gives two rows, and [Line#] numbers them 1
        // and 2; the group header's memo and the shape add no text to the prepared page.
        QCOMPARE(r.preparedPages().first().texts(), QStringList({QStringLiteral("行1"), QStringLiteral("行2")}));
        // Painting a prepared page that holds unknown objects only has to finish; the image is not
        // inspected.
        QImage img(800, 1100, QImage::Format_RGB32);
        QPainter painter(&img);
        paintPage(painter, r.preparedPages().first());
        painter.end();

        // The template is saved, loaded and saved again, so the unknown content has to survive two
        // round trips.
        Report again;
        again.loadFromBytes(r.saveToBytes());
        const QString saved = QString::fromUtf8(again.saveToBytes());
        for (const char *kept :
             {"<TfrxGroupHeader Name=\"G1\" Top=\"5\" Height=\"20\" Condition=\"x\">",
              "<TfrxMemoView Name=\"GM\" Text=\"分组\"/>", "Stretched=\"True\"",
              "<TfrxShapeView Name=\"S\" Left=\"1\" Shape=\"skEllipse\">", "<Extra A=\"1\">文字</Extra>",
              "Font.Charset=\"134\"", "DisplayFormat.FormatStr=\"%2.2f\"", "<Formats>"})
            QVERIFY2(saved.contains(QString::fromUtf8(kept)), kept);
        // Kept elements stay in their original order relative to known ones: the shape still comes
        // before memo MM.
        QVERIFY(saved.indexOf(QStringLiteral("TfrxShapeView")) < saved.indexOf(QStringLiteral("Name=\"MM\"")));
    }

    // The prolog says utf-8, but the author attribute and memo A are CP936 bytes while memo B is
    // real UTF-8, so each value is decoded on its own and both encodings come through in one file.
    void codePage936AttributeLoads()
    {
        QStringEncoder gbk("CP936");
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport ReportOptions.Author=\"";
        xml += gbk(QStringLiteral("仓库管理员"));
        xml +=
            "\"><TfrxReportPage Name=\"Page1\"><TfrxReportTitle Name=\"T\" Height=\"20\">"
            "<TfrxMemoView Name=\"A\" Width=\"100\" Height=\"20\" Text=\"";
        xml += gbk(QStringLiteral("货品名称：[Page#]"));
        xml += "\"/><TfrxMemoView Name=\"B\" Width=\"100\" Height=\"20\" Text=\"";
        xml += QStringLiteral("单位").toUtf8();
        xml += "\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>";
        Report r;
        r.loadFromBytes(xml);
        const auto &objects = r.pages().front().bands.front().objects;
        QCOMPARE(objects[0].text, QStringLiteral("货品名称：[Page#]"));
        QCOMPARE(objects[1].text, QStringLiteral("单位"));
        QCOMPARE(r.design().root.attr(QStringLiteral("ReportOptions.Author")), QStringLiteral("仓库管理员"));
        r.prepare();
        // On the first prepared page [Page#] becomes 1.
        QCOMPARE(r.preparedPages().first().texts().first(), QStringLiteral("货品名称：1"));
        QVERIFY(r.saveToBytes().contains(QStringLiteral("仓库管理员").toUtf8()));  // written back as UTF-8
    }

    // Every row here must make loading fail with report::Error.
    void filesThatAreNotTemplatesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("other root") << QByteArray("<html><body/></html>");
        QTest::newRow("unclosed element") << QByteArray("<TfrxReport><TfrxReportPage Name=\"P\"></TfrxReport>");
        QTest::newRow("unclosed attribute") << QByteArray("<TfrxReport Name=\"x/>");
        // The explicit length of 4 keeps the leading NUL byte, which the C-string constructor
        // would otherwise stop at.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02<", 4);
        // This row is well formed but 20,000 levels deep, and it is refused as well.
        QTest::newRow("nested 20,000 deep") << QByteArray("<TfrxReport>") + QByteArray("<a>").repeated(20000)
                                                   + QByteArray("</a>").repeated(20000) + QByteArray("</TfrxReport>");
    }
    void filesThatAreNotTemplatesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        Report r;
        // A valid template is loaded first so the test can check that a failed load leaves it as
        // it was.
        r.loadFromFile(dataFile("goods.fr3"));
        QVERIFY_THROWS_EXCEPTION(report::Error, r.loadFromBytes(bytes));
        QCOMPARE(r.pages().size(), size_t(1));  // the loaded template is kept
    }

    void deepNestingIsReportedWithItsPosition()
    {
        Report r;
        try {
            // The error text begins with the format message and a position.
            r.loadFromBytes(QByteArray("<a>").repeated(20000));
            QFAIL("no error");
        } catch (const report::Error &e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("模板文件格式错误（位置 ")), qPrintable(e.text()));
        }
        // a few hundred levels are fine
        r.loadFromBytes(QByteArray("<TfrxReport>") + QByteArray("<a>").repeated(200) + QByteArray("</a>").repeated(200)
                        + QByteArray("</TfrxReport>"));
    }

    void missingFileIsAnError()
    {
        Report r;
        try {
            // The error message includes the path that could not be opened.
            r.loadFromFile(QStringLiteral("/nonexistent/模板.fr3"));
            QFAIL("no error");
        } catch (const report::Error &e) {
            QVERIFY(e.text().contains(QStringLiteral("/nonexistent/模板.fr3")));
        }
    }
};

// Runs every test slot of TemplateTest with the given command-line arguments; QTest::qExec returns
// 0 when no test failed and a non-zero value otherwise.
int runTemplateTests(int argc, char **argv)
{
    TemplateTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_template.moc"
