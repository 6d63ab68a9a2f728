/*
 * Times the stock window's query button over every goods and warehouse. Each figure is set beside
 * a floor: the same sp_store_goods call followed by a raw read of the window's query. A first
 * floor reads only 5,000 rows. The window is then signed in, shown and given one event pass. Its
 * button timings are measured by turns with the full-row floor, first until the first page is
 * drawn and then until the grid has been scrolled to its last row and that row drawn.
 */
#include "StockWindow.h"

#include "BenchCommon.h"
#include "BillSave.h"

#include "platform/db/Dataset.h"
#include "platform/ui/Grid.h"
#include "reports/uReportGoodsStore.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>

#include <cstdio>

namespace bench {

void stockWindowFigures(db::Connection &c)
{
    heading("the stock window (货品库存表), 查询 over every goods and warehouse");
    const QByteArray sql =
        "select a.*, b.goods_no, b.goods_name, b.model, b.specs, b.unit, c.class_no, c.class_name "
        "from temp_store_goods a left join tb_goods b on b.id=a.goods_id "
        "left join tb_goods_class c on c.id=b.class_id where a.quantity <> 0";
    const auto floorAll = [&](int) {
        c.exec(QStringLiteral("call sp_store_goods(?,?,?)"), {0, QStringLiteral("0"), 0});
        rawRead(c, sql);
    };
    // Limits the floor to the first 5,000 rows and takes the median of 7 runs; this figure is
    // printed alone.
    const double floorFirst = medianOf(7, [&](int) {
        c.exec(QStringLiteral("call sp_store_goods(?,?,?)"), {0, QStringLiteral("0"), 0});
        rawRead(c, sql + " limit 5000");
    });
    print("floor: the call + raw read of its first 5000 rows", floorFirst);

    // Declared before the window, so it stays alive as long as the window does.
    SignedIn signedIn;
    TfrmReportGoodsStore w(nullptr);
    w.resize(1280, 800);
    w.show();
    QApplication::processEvents();
    // each figure by turns with the call + raw read of the window's query, every row
    const auto [floorShown, shown] = alternatingMedians(7, floorAll, [&](int) {
        w.cxButton1->click();
        QApplication::processEvents();  // the first page drawn
    });
    printAgainst("查询 until the first page is drawn", shown, floorShown, "<= x2");
    const auto [floorLast, last] = alternatingMedians(5, floorAll, [&](int) {
        w.cxButton1->click();
        QApplication::processEvents();
        w.cxGrid1->view()->scrollToBottom();
        QApplication::processEvents();  // every set read and the last page drawn
    });
    printAgainst("查询, then the last page drawn", last, floorLast, "<= x2");
    std::printf("  floor: the call + raw read of the window's query, every row, by turns with each\n");
    printCount("  rows in the window", w.FDQuery1.recordCount());
}

}  // namespace bench
