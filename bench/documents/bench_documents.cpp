// Document windows on the 1,000,000-line database: saving a 100-line sales issue with its stock
// check, and moving to the next document, opening and refreshing one, each next to the same
// statements sent straight through the client API. Prints medians; asserts nothing.
// Server: ZELVO_TEST_SOCKET / ZELVO_TEST_USER / ZELVO_TEST_PASSWORD (as the tests).

#include "core/udm.h"
#include "documents/DocumentWindows.h"
#include "documents/uBaseBill.h"
#include "core/WindowCatalog.h"
#include "core/uFunction.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

double elapsedMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double medianOf(int runs, const std::function<void(int)> &f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(elapsedMs([&] { f(i); }));
    return median(times);
}

void print(const char *what, double ms)
{
    std::printf("%-62s %10.2f ms\n", what, ms);
    std::fflush(stdout);
}

// The fill: documents cycle through the fourteen types; ten lines each; dates over 2023.
void fill(db::Connection &c)
{
    const auto run = [&](const char *what, const char *sql) {
        print(what, elapsedMs([&] { c.exec(QString::fromLatin1(sql)); }));
    };
    run("fill: categories and warehouses",
        "INSERT INTO tb_goods_class (class_no, class_name, parent_id) "
        "SELECT CONCAT('000', LPAD(seq, 3, '0')), CONCAT('类', seq), 1 FROM seq_1_to_10");
    c.exec(QStringLiteral("INSERT INTO tb_store (store_no, store_name, is_stop, del) "
                          "SELECT LPAD(seq, 3, '0'), CONCAT('仓库', seq), 0, 0 FROM seq_1_to_10"));
    run("fill: 10,000 goods",
        "INSERT INTO tb_goods (goods_no, goods_name, barcode, class_id, in_price, is_stop, del) "
        "SELECT CONCAT('G', LPAD(seq, 5, '0')), CONCAT('货品', seq), CONCAT('69', LPAD(seq, 11, '0')), "
        "       2 + seq % 10, 1 + seq % 50, 0, 0 FROM seq_1_to_10000");
    run("fill: 100,000 opening stock rows",
        "INSERT INTO tb_store_begin (store_id, goods_id, quantity, price, amount) "
        "SELECT 1 + (seq - 1) % 10, 1 + (seq - 1) DIV 10, 100, 2, 200 FROM seq_1_to_100000");
    run("fill: 100,000 documents",
        "INSERT INTO tb_in_out_main (create_date, sign, in_store_id, out_store_id, customer_id, depart_id, "
        "                            bill_no, guid) "
        "SELECT '2023-01-01' + INTERVAL (seq * 37) % 365 DAY + INTERVAL seq % 86400 SECOND, t.sign, "
        "       IF(t.sign < 10 OR t.sign >= 19, 1 + CRC32(seq) % 10, NULL), "
        "       IF(t.sign BETWEEN 10 AND 19, 1 + (CRC32(seq) + 1 + seq % 9) % 10, NULL), 1 + seq % 100, 1 + seq % 5, "
        "       CONCAT('B', LPAD(seq, 12, '0')), UPPER(MD5(seq)) "
        "  FROM seq_1_to_100000 s "
        "  JOIN (SELECT 0 k, 0 sign UNION ALL SELECT 1, 1 UNION ALL SELECT 2, 2 UNION ALL SELECT 3, 3 "
        "        UNION ALL SELECT 4, 4 UNION ALL SELECT 5, 5 UNION ALL SELECT 6, 10 UNION ALL SELECT 7, 11 "
        "        UNION ALL SELECT 8, 12 UNION ALL SELECT 9, 13 UNION ALL SELECT 10, 14 UNION ALL SELECT 11, 15 "
        "        UNION ALL SELECT 12, 19 UNION ALL SELECT 13, 20) t ON t.k = s.seq % 14");
    run("fill: 1,000,000 document lines",
        "INSERT INTO tb_in_out_detail (guid, goods_id, quantity, price, amount, in_reason, out_reason) "
        "SELECT UPPER(MD5(1 + (seq - 1) DIV 10)), 1 + CRC32(seq) % 10000, "
        "       IF((1 + (seq - 1) DIV 10) % 14 = 13 AND seq % 2 = 0, -1, 1) * CAST(1 + seq % 9 AS SIGNED), 2, "
        "       IF((1 + (seq - 1) DIV 10) % 14 = 13 AND seq % 2 = 0, -1, 1) * CAST(1 + seq % 9 AS SIGNED) * 2, '入', '出' "
        "  FROM seq_1_to_1000000");
    run("fill: analyze", "ANALYZE TABLE tb_in_out_main, tb_in_out_detail, tb_store_begin, tb_goods");
}


const int kLines = 100;
const int kStore = 3;

// A sales issue of 100 goods in the window, ready to save; goods from `first` on.
void enterIssue(TfrmBaseBill &w, int first)
{
    w.btnNewClick();
    w.FDQuery1.setValue(QStringLiteral("out_store_id"), kStore);
    for (int g = first; g < first + kLines; ++g) {
        w.edBarcode->setText(QStringLiteral("69") + QStringLiteral("%1").arg(g, 11, 10, QLatin1Char('0')));
        w.edBarcodeKeyPress();
    }
}

// The save's statements sent straight: the stock check of each line, then header and lines in one
// transaction.
void rawSave(db::Connection &c, int first)
{
    for (int g = first; g < first + kLines; ++g) {
        c.exec(QStringLiteral("call sp_store_goods(%1,0,%2)").arg(kStore).arg(g));
        c.query(QStringLiteral("select * from  temp_store_goods where store_id=%1 and goods_id=%2").arg(kStore).arg(g));
    }
    const QString guid = newGuid();
    db::Transaction t(c);
    c.exec(QStringLiteral("insert into tb_in_out_main (create_date, sign, out_store_id, bill_no, guid) values (now(), 11, ?, ?, ?)"),
           {kStore, guid.left(16), guid});
    for (int g = first; g < first + kLines; ++g)
        c.exec(QStringLiteral("insert into tb_in_out_detail (goods_id, guid, quantity, price, amount, out_reason) "
                              "values (?, ?, 1, 2, 2, '销售出库')"),
               {g, guid});
    t.commit();
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    try {
        testsupport::TestDatabase t;
        t.exportToEnvironment();
        auto c = t.connect();
        fill(*c);
        std::printf("\n");
        testsupport::ScriptedPrompter prompter;
        TfrmDM dm;
        dm.user = new TUser;
        dm.user->role_id = 1;
        dm.user->isSuper = true;
        dm.user->name = QStringLiteral("测试员");
        addDocumentWindows();
        std::unique_ptr<TfrmBaseBill> w(qobject_cast<TfrmBaseBill *>(windows::listMaker(QStringLiteral("TfrmBill_XSCK"))(nullptr)));
        w->show();

        int first = 1;
        std::vector<double> entry, save;
        for (int i = 0; i < 7; ++i, first += kLines) {
            entry.push_back(elapsedMs([&] { enterIssue(*w, first); }));
            save.push_back(elapsedMs([&] { w->btnSaveClick(); }));
            if (w->editing() || prompter.count(QStringLiteral("notice")) != i + 1) {
                std::fprintf(stderr, "bench_documents: the save did not go through: %s\n", qPrintable(prompter.last().text));
                return 1;
            }
        }
        print("entry of 100 lines by barcode (look-up and price each)", median(entry));
        print("save of a 100-line sales issue with its stock check", median(save));
        print("floor: the same stock checks and inserts sent straight", medianOf(7, [&](int i) { rawSave(*c, first + i * kLines); }));
        std::printf("\n");

        // navigation among the stored issues of the fill
        w->btnFirstClick();
        const double next = medianOf(101, [&](int) { w->btnNextClick(); });
        print("next document: id look-up, header and lines", next);
        const int id = w->billID;
        const QString guid = w->billGUID;
        const double rawNext = medianOf(101, [&](int) {
            c->query(QStringLiteral("select id,guid from tb_in_out_main  where sign=11 and id>%1 order by id asc limit 1").arg(id));
            c->query(w->mainSql + QStringLiteral(" and m.guid=?"), {guid});
            c->query(w->detailSql + QStringLiteral(" and d.guid=? order by d.id"), {guid});
        });
        print("floor: the same three statements sent straight", rawNext);
        print("open the shown document (opendata)", medianOf(101, [&](int) { w->opendata(); }));
        print("refresh", medianOf(101, [&](int) { w->btnRefreshClick(); }));
        print("floor: header and lines read straight",
              medianOf(101, [&](int) {
                  c->query(w->mainSql + QStringLiteral(" and m.guid=?"), {guid});
                  c->query(w->detailSql + QStringLiteral(" and d.guid=? order by d.id"), {guid});
              }));
    } catch (const db::Error &e) {
        std::fprintf(stderr, "bench_documents: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
