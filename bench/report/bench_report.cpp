// Time to prepare a master-band report and export it to PDF, for 1,000 and 10,000 records.
// Target: under 2 s for 10,000 records, and linear in the number of records.

#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using namespace report;

namespace {

// One page: a title band, a page header of four framed captions 120 wide, a master-data band that
// prints one row per record, and a footer with page counters. The band's name and the field names
// in the [主表."…"] expressions must match the dataset registered in run and its columns.
void build(Report &r)
{
    Page &p = r.addPage();
    ReportObject &title = r.addText(r.addBand(p, BandKind::ReportTitle, 10, 30), 0, 0, 300, 30,
                                    QStringLiteral("货品清单"));
    title.font.setPointSize(14);
    title.font.style = FontBold;
    Band &header = r.addBand(p, BandKind::PageHeader, 50, 30);
    const char *captions[] = {"编号", "名称", "规格", "单价"};
    for (int i = 0; i < 4; ++i) {
        ReportObject &h = r.addText(header, i * 120, 0, 120, 30, QString::fromUtf8(captions[i]));
        h.frame = FrameAll;
        h.color = clInactiveBorder;
        h.hAlign = HAlign::Center;
        h.vAlign = VAlign::Center;
    }
    Band &master = r.addBand(p, BandKind::MasterData, 100, 20, QStringLiteral("主表"));
    const char *fields[] = {"goods_no", "goods_name", "spec", "price"};
    for (int i = 0; i < 4; ++i)
        r.addText(master, i * 120, 0, 120, 20, QStringLiteral("[主表.\"%1\"]").arg(QLatin1String(fields[i]))).frame =
            FrameAll;
    r.addText(r.addBand(p, BandKind::PageFooter, 200, 20), 0, 0, 300, 20,
              QStringLiteral("第 [Page#] 页 共 [TotalPages#] 页"));
}

// Returns the total in microseconds.
qint64 run(int records, const QString &dir, bool print = true, qint64 *prepareUs = nullptr)
{
    // The column order must match the order of the values appended below.
    MemorySource goods(
        {QStringLiteral("goods_no"), QStringLiteral("goods_name"), QStringLiteral("spec"), QStringLiteral("price")});
    for (int i = 1; i <= records; ++i)
        goods.append({QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("货品名称%1").arg(i),
                      QStringLiteral("规格 %1×%2").arg(i % 50).arg(i % 7), i * 1.25});
    Report r;
    r.registerDataSet(QStringLiteral("主表"), &goods);
    build(r);
    QElapsedTimer t;
    // The timer starts after the data and the layout are built, so only prepare and the PDF export
    // are measured.
    t.start();
    r.prepare();
    const qint64 prepared = t.nsecsElapsed() / 1000;
    const QString pdf = dir + QStringLiteral("/bench.pdf");
    r.exportToPdf(pdf);
    // The total includes prepare, so the export alone is the total minus prepared.
    const qint64 total = t.nsecsElapsed() / 1000;
    if (print)
        std::printf(
            "%6d records: %4d pages, prepare %7.1f ms (%.2f us per record), PDF export %6.1f ms, total %6.1f ms "
            "(%.1f us per record), %lld KB\n",
            records, int(r.preparedPages().size()), prepared / 1000.0, double(prepared) / records,
            (total - prepared) / 1000.0, total / 1000.0, double(total) / records, QFileInfo(pdf).size() / 1024);
    if (prepareUs)
        *prepareUs = prepared;
    return total;
}

}  // namespace

int main(int argc, char **argv)
{
    // Text in the report needs fonts, so a QGuiApplication, not a QCoreApplication, is created
    // first.
    QGuiApplication app(argc, argv);
    // Each run writes bench.pdf into this directory and replaces the previous file; the directory
    // is removed at exit.
    QTemporaryDir dir;
    // Warms up fonts and the PDF writer with a small report, so that neither measured run reuses the memory of a
    // run of its own size.
    run(100, dir.path(), false);
    qint64 smallPrepare = 0, largePrepare = 0;
    const qint64 small = run(1000, dir.path(), true, &smallPrepare);
    const qint64 large = run(10000, dir.path(), true, &largePrepare);
    // Example: 1,500 ms for 10,000 records against 160 ms for 1,000 prints 9.4. qMax keeps a zero
    // time from being used as a divisor.
    std::printf(
        "10,000 records take %.1f times as long as 1,000 (prepare %.1f times; linear: 10); "
        "target for 10,000: under 2000 ms\n",
        double(large) / double(qMax<qint64>(small, 1)), double(largePrepare) / double(qMax<qint64>(smallPrepare, 1)));
    return 0;
}
