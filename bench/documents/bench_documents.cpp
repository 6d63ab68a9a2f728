// Document windows on a large database (bench_documents [LINES], default 1,000,000 lines over one
// year ending this month): saving a 100-line sales issue with its stock check, and moving to the
// next document, opening and refreshing one, each next to the same statements sent straight
// through the client API. Prints medians; asserts nothing. The server: see bench::Server.

#include "BenchCommon.h"
#include "BillSave.h"

#include "documents/uBaseBill.h"

#include <cstdio>

using namespace bench;

int main(int argc, char **argv)
{
    return runOverFill("bench_documents", argc, argv, [](db::Connection &conn) {
        db::Connection *c = &conn;
        BillSave bill;
        TfrmBaseBill &w = bill.window();

        const BillSave::Figures f = bill.saveIssues(7, 1);
        print("entry of 100 lines by barcode (look-up and price each)", f.entry);
        printAgainst("save of a 100-line sales issue with its stock check", f.save,
                     medianOf(7, [&](int i) { BillSave::rawSave(*c, f.next + i * BillSave::kLines); }), "< 100 ms");
        std::printf("  floor: the same stock checks and inserts sent straight\n");
        print("  of it: the 100 stock checks sent straight",
              medianOf(7, [&](int i) { BillSave::rawChecks(*c, f.next + (7 + i) * BillSave::kLines); }));
        print("  of it: header and 100 lines in one transaction, sent straight",
              medianOf(7, [&](int i) { BillSave::rawInserts(*c, f.next + (14 + i) * BillSave::kLines); }));
        std::printf("\n");

        // navigation among the stored issues of the fill
        w.btnFirstClick();
        const double next = medianOf(101, [&](int) { w.btnNextClick(); });
        const int id = w.billID;
        const QString guid = w.billGUID;
        const double rawNext = medianOf(101, [&](int) {
            c->query(QStringLiteral("select id,guid from tb_in_out_main  where sign=11 and id>%1 order by id asc limit 1").arg(id));
            c->query(w.mainSql + QStringLiteral(" and m.guid=?"), {guid});
            c->query(w.detailSql + QStringLiteral(" and d.guid=? order by d.id"), {guid});
        });
        printAgainst("next document: id look-up, header and lines", next, rawNext, "-");
        const double headerAndLines = medianOf(101, [&](int) {
            c->query(w.mainSql + QStringLiteral(" and m.guid=?"), {guid});
            c->query(w.detailSql + QStringLiteral(" and d.guid=? order by d.id"), {guid});
        });
        printAgainst("open the shown document (opendata)", medianOf(101, [&](int) { w.opendata(); }), headerAndLines, "-");
        printAgainst("refresh", medianOf(101, [&](int) { w.btnRefreshClick(); }), headerAndLines, "-");
        std::printf("  floors: the same statements sent straight\n");
        return 0;
    });
}
