// Output of prepared pages: barcodes, PDF export, printing through the printer dialog, the preview window.

#include "ReportFixture.h"
#include "support/Checked.h"
#include "platform/report/Error.h"
#include "platform/reportui/PreviewDialog.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/reportui/ReportDialogs.h"
#include "support/ModalHelper.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;
using namespace reporttest;

namespace {

// Counts the page objects of a PDF by their /Type /Page entries; returns -1 when the bytes do not
// start with %PDF, such as for a file that was never written.
int pdfPages(const QString &path)
{
    const QByteArray pdf = readFile(path);
    if (!pdf.startsWith("%PDF"))
        return -1;
    // The lookahead leaves out /Type /Pages, the page tree node, which would otherwise add one
    // more match.
    return int(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

// 120 goods: three A4 pages
void buildGoodsReport(Report &r, MemorySource &goods)
{
    fillGoods(goods, 120);
    r.registerDataSet(QStringLiteral("主表"), &goods);
    Page &p = r.addPage();
    // The header prints on every page, so [Page#] turns into that page's number.
    r.addText(r.addBand(p, BandKind::PageHeader, 0, 30), 0, 0, 200, 30, QStringLiteral("货品 第[Page#]页"));
    Band &m = r.addBand(p, BandKind::MasterData, 40, 20, QStringLiteral("主表"));
    // One row per record: the goods name, a line along the band's bottom edge at 19 of its 20, and
    // a barcode of the goods number.
    ReportObject &t = r.addText(m, 0, 0, 100, 20, QStringLiteral("[主表.\"goods_name\"]"));
    t.frame = FrameAll;
    t.color = clInactiveBorder;
    r.addLine(m, 0, 19, 300, 0);
    // The barcode's value comes from this expression for each record, G0001 for the first.
    r.addBarcode(m, 120, 0, 150, 20).expression = QStringLiteral("<主表.\"goods_no\">");
}

// Dark pixels counted against one rectangle, plus the bounding box of all of them.
struct Dark {
    int inside = 0, outside = 0;
    QRect box;
};

// Scans every pixel; any pixel with gray below 128 counts as dark. Uniting with the initially null
// box yields the first pixel's rectangle, then grows it.
Dark darkPixels(const QImage &img, const QRect &rect)
{
    Dark d;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                (rect.contains(x, y) ? d.inside : d.outside)++;
                d.box |= QRect(x, y, 1, 1);
            }
    return d;
}

}  // namespace

class OutputTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test, so a hook holding references to a finished test's locals is never
    // called again.
    void cleanup()
    {
        DialogHooks::printDialog = nullptr;
        DialogHooks::preview = nullptr;
    }

    // EAN-13 takes 12 digits and adds the check digit, or 13 with a correct one. For 690123456789
    // the sum with weights 1,3,1,3,… is 128, so the check digit is 10 − 8 = 2, making …92 valid
    // and …93 wrong.
    void barcodesRender_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("ok");
        QTest::newRow("Code 128") << QStringLiteral("bcCode128") << QStringLiteral("G0001-ABC") << true;
        QTest::newRow("Code 128 B") << QStringLiteral("bcCode128B") << QStringLiteral("123") << true;
        QTest::newRow("EAN-13 without check digit")
            << QStringLiteral("bcCodeEAN13") << QStringLiteral("690123456789") << true;
        QTest::newRow("EAN-13 with check digit")
            << QStringLiteral("bcCodeEAN13") << QStringLiteral("6901234567892") << true;
        QTest::newRow("EAN-13 wrong check digit")
            << QStringLiteral("bcCodeEAN13") << QStringLiteral("6901234567893") << false;
        QTest::newRow("EAN-13 letters") << QStringLiteral("bcCodeEAN13") << QStringLiteral("69012345678A") << false;
        QTest::newRow("EAN-13 too short") << QStringLiteral("bcCodeEAN13") << QStringLiteral("12345") << false;
        QTest::newRow("QR with Chinese") << QStringLiteral("bcCodeQR") << QStringLiteral("货品 G0001 螺丝") << true;
        QTest::newRow("no data") << QStringLiteral("bcCode128") << QString() << false;
        QTest::newRow("unknown type") << QStringLiteral("bcCodePDF417") << QStringLiteral("1") << false;
    }
    void barcodesRender()
    {
        QFETCH(QString, type);
        QFETCH(QString, data);
        QFETCH(bool, ok);
        // White background, so any dark pixel was drawn by paintBarcode.
        QImage img(400, 200, QImage::Format_RGB32);
        img.fill(Qt::white);
        const QRect rect(50, 40, 300, 120);
        QPainter p(&img);
        QString error;
        const bool drawn = paintBarcode(p, rect, type, data, true, &error);
        p.end();
        QCOMPARE(drawn, ok);
        const Dark dark = darkPixels(img, rect);
        // Nothing may be drawn outside the target rectangle, even on failure.
        QCOMPARE(dark.outside, 0);
        if (!ok) {
            QVERIFY(!error.isEmpty());
            // A failed barcode sets an error and draws nothing at all.
            QCOMPARE(dark.inside, 0);
            return;
        }
        QVERIFY(error.isEmpty());
        // More than 1000 dark pixels inside shows a symbol was actually drawn.
        QVERIFY(dark.inside > 1000);
        if (type == QLatin1String("bcCodeQR")) {
            // A QR symbol is square; its box may differ by up to 6 pixels between width and
            // height.
            QVERIFY(qAbs(dark.box.width() - dark.box.height()) <= 6);  // square
        } else {
            // For linear codes, counts dark/light changes along y = 70, inside the rectangle's
            // rows 40 to 159; more than 30 shows many separate bars rather than one block.
            int edges = 0;  // bars across the middle line
            for (int x = rect.left() + 1; x <= rect.right(); ++x)
                edges += (qGray(img.pixel(x, 70)) < 128) != (qGray(img.pixel(x - 1, 70)) < 128);
            QVERIFY2(edges > 30, qPrintable(QString::number(edges)));
        }
    }

    // A barcode with an expression prints its value per record; one without prints its text, with
    // the expressions in that text resolved.
    void barcodeTakesItsExpressionOrText()
    {
        MemorySource goods;
        Report r;
        buildGoodsReport(r, goods);
        // Added to the first band, the page header, with no expression, so it prints its text on
        // every page.
        ReportObject &fixed = r.addBarcode(r.pages().front().bands.front(), 250, 0, 60, 30, QStringLiteral("bcCodeQR"));
        fixed.text = QStringLiteral("第[Page#]页");
        r.prepare();
        // The master's barcode has the name BarCode1 and appears once per record on the page.
        const auto bars = r.preparedPages().first().named(QStringLiteral("BarCode1"));
        QCOMPARE(bars.first().text, QStringLiteral("G0001"));
        QCOMPARE(bars.at(1).text, QStringLiteral("G0002"));
        // On the second page, [Page#] in the fixed barcode's text resolves to 2.
        QCOMPARE(r.preparedPages().at(1).named(fixed.name).first().text, QStringLiteral("第2页"));
    }

    void exportsEveryPreparedPageToPdf()
    {
        MemorySource goods;
        Report r;
        buildGoodsReport(r, goods);
        r.prepare();
        // 120 rows give three pages, and the export writes each of them.
        QCOMPARE(r.preparedPages().size(), 3);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("货品.pdf"));
        r.exportToPdf(path);
        QCOMPARE(pdfPages(path), 3);
    }

    void exportFailuresAreErrors()
    {
        MemorySource goods;
        Report r;
        buildGoodsReport(r, goods);
        // Exporting before prepare has no pages to write and throws; a path in a folder that does
        // not exist throws as well.
        QVERIFY_THROWS_EXCEPTION(report::Error, r.exportToPdf(QDir::temp().filePath(QStringLiteral("unprepared.pdf"))));
        r.prepare();
        QVERIFY_THROWS_EXCEPTION(report::Error, r.exportToPdf(QStringLiteral("/nonexistent/dir/x.pdf")));
    }

    void printReportsWhetherTheDialogWasAccepted_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }
    void printReportsWhetherTheDialogWasAccepted()
    {
        QFETCH(bool, accept);
        MemorySource goods;
        Report r;
        buildGoodsReport(r, goods);
        r.prepare();
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("printed.pdf"));
        int shown = 0, lastPage = 0;
        // Replaces the printer dialog: it records the last page the engine offered and sends
        // output to a PDF file, so no printer is needed.
        DialogHooks::printDialog = [&](QPrinter &printer, QWidget *) {
            ++shown;
            lastPage = printer.toPage();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            return accept;
        };
        QCOMPARE(printReport(r), accept);
        QCOMPARE(shown, 1);
        // The dialog opens with the range ending at the prepared page count, 3.
        QCOMPARE(lastPage, 3);
        // A cancelled dialog prints nothing, so the file is never created.
        QCOMPARE(QFile::exists(out), accept);
        if (accept)
            QCOMPARE(pdfPages(out), 3);
    }

    void printsThePagesChosenInTheDialog()
    {
        MemorySource goods;
        Report r;
        buildGoodsReport(r, goods);
        r.prepare();
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("range.pdf"));
        DialogHooks::printDialog = [&](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            // Choosing pages 2 to 3 prints two of the three pages.
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 3);
            return true;
        };
        QVERIFY(printReport(r));
        QCOMPARE(pdfPages(out), 2);
    }

    void previewHookTakesThePlaceOfTheWindow()
    {
        MemorySource goods;
        Report r;
        buildGoodsReport(r, goods);
        r.prepare();
        Report *seen = nullptr;
        // When set, the hook is called with the report instead of showing the preview window.
        DialogHooks::preview = [&](Report &shown, QWidget *) { seen = &shown; };
        showPreparedReport(r);
        QCOMPARE(seen, &r);
    }

    void previewShowsPagesWithZoomNavigationExportAndPageSetup()
    {
        MemorySource goods;
        Report r;
        buildGoodsReport(r, goods);
        r.prepare();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("预览.pdf"));
        testsupport::ScriptedPrompter prompter;
        // Answer for the export's save-file prompt: the path and the chosen filter.
        prompter.files.append({pdf, QStringLiteral("PDF 文件 (*.pdf)")});
        QStringList steps;
        testsupport::onNextModal([&](QWidget *w) {
            auto *preview = qobject_cast<PreviewDialog *>(w);
            QVERIFY(preview);
            auto act = [w](const char *name) { testsupport::child<QAction>(w, name)->trigger(); };
            auto *edPage = testsupport::child<QLineEdit>(w, "edPage");
            // First step, "1 1 / 3": zoom 1, page field 1, page count label "/ 3".
            steps << QStringLiteral("%1 %2 %3")
                         .arg(preview->zoom())
                         .arg(edPage->text(), testsupport::child<QLabel>(w, "lblPages")->text().trimmed());
            act("actNext");
            act("actNext");
            act("actNext");  // stays on the last page
            steps << edPage->text();
            act("actFirst");
            steps << edPage->text();
            edPage->setText(QStringLiteral("2"));
            QTest::keyClick(edPage, Qt::Key_Return);
            // Typing 2 and pressing Return goes to the second page; pageIndex counts from 0, so it
            // reads 1.
            steps << QString::number(preview->pageIndex());
            act("actZoomIn");
            act("actZoomIn");
            // Two zoom-ins take the zoom from 1 to 2.
            steps << QString::number(preview->zoom());
            act("actExport");
            // Export writes all three pages to the prompted path.
            steps << QString::number(pdfPages(pdf));
            // Page setup opens its own modal dialog, so the handler for it is registered before
            // the action is triggered.
            testsupport::onNextModal([&](QWidget *setup) {
                testsupport::child<QRadioButton>(setup, "rbLandscape")->setChecked(true);
                qobject_cast<QDialog *>(setup)->accept();
            });
            act("actPageSetup");
            // Landscape reaches both the prepared pages and the template page: the landscape flag
            // prints as 1 and the template's paper width becomes 297.
            steps << QStringLiteral("%1 %2").arg(r.preparedPages().first().landscape).arg(r.pages().front().paperWidth);
            act("actClose");
        });
        CHECKED(showPreparedReport(r));
        QCOMPARE(steps,
                 QStringList({QStringLiteral("1 1 / 3"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("1"),
                              QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1 297")}));
        // No warning was shown during the whole session.
        QCOMPARE(prompter.count(QStringLiteral("warning")), 0);
    }
};

// Returns this class's failure count for main to add.
int runOutputTests(int argc, char **argv)
{
    OutputTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_output.moc"
