// Document windows on a large database (bench_documents [LINES], default 1,000,000 lines over one
// year ending this month): saving a 100-line sales issue with its stock check, and moving to the
// next document, opening and refreshing one, each next to the same statements sent straight
// through the client API. Prints medians; asserts nothing. The server: see bench::Server.

#include "BenchCommon.h"
#include "BillSave.h"
#include "Posting.h"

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

        // the posting itself: a 100-line receipt and 500 documents in 2,500-line statements, through
        // the row triggers and saved set-based, each against the same inserts into copies of the
        // tables without triggers
        {
            Posting posting(*c);
            int goods = 1;
            const auto receipt = [&](int) {
                return PostedLines{0, BillSave::kStore, 1 + (goods += 100) % 9800, 100, 1};
            };
            const auto [rowWise, rowFloor] = alternatingTimed(
                7, [&](int i) { return posting.throughTriggers(receipt(i)); },
                [&](int i) { return posting.floor(receipt(i)); });
            printAgainst("100-line receipt in one transaction, row triggers", rowWise, rowFloor, "-");
            // the aimed paths run more often, so that the machine's load moves their medians less
            const auto [setWise, setFloor] = alternatingTimed(
                101, [&](int i) { return posting.setBased(receipt(i)); },
                [&](int i) { return posting.floor(receipt(i)); });
            printAgainst("100-line receipt in one transaction, saved set-based", setWise, setFloor, "<= 2.5x");
            const auto bulk = [&](int) { return PostedLines{0, BillSave::kStore, 1 + (goods += 2500) % 7000, 5, 500}; };
            const auto [bulkRows, bulkRowFloor] = alternatingTimed(
                3, [&](int i) { return posting.throughTriggers(bulk(i)); },
                [&](int i) { return posting.floor(bulk(i)); });
            printAgainst("500 documents, 2,500 lines in one statement, row triggers", bulkRows, bulkRowFloor, "-");
            const auto [bulkSet, bulkSetFloor] = alternatingTimed(
                7, [&](int i) { return posting.setBased(bulk(i)); }, [&](int i) { return posting.floor(bulk(i)); });
            printAgainst("500 documents, 2,500 lines, saved set-based in one call", bulkSet, bulkSetFloor, "<= 3x");
            std::printf("  lines/s: row triggers %.0f, set-based %.0f, floor %.0f\n", 2500 / bulkRows * 1000,
                        2500 / bulkSet * 1000, 2500 / bulkSetFloor * 1000);
            std::printf(
                "  floors: header and lines in the same statements into copies of the tables without triggers\n\n");
        }

        // navigation among the stored issues of the fill
        w.btnFirstClick();
        const double next = medianOf(101, [&](int) { w.btnNextClick(); });
        const int id = w.billID;
        const QString guid = w.billGUID;
        const double rawNext = medianOf(101, [&](int) {
            c->query(
                QStringLiteral("select id,guid from tb_in_out_main  where sign=11 and id>%1 order by id asc limit 1")
                    .arg(id));
            c->query(w.mainSql + QStringLiteral(" and m.guid=?"), {guid});
            c->query(w.detailSql + QStringLiteral(" and d.guid=? order by d.id"), {guid});
        });
        printAgainst("next document: id look-up, header and lines", next, rawNext, "-");
        const double headerAndLines = medianOf(101, [&](int) {
            c->query(w.mainSql + QStringLiteral(" and m.guid=?"), {guid});
            c->query(w.detailSql + QStringLiteral(" and d.guid=? order by d.id"), {guid});
        });
        printAgainst("open the shown document (opendata)", medianOf(101, [&](int) { w.opendata(); }), headerAndLines,
                     "-");
        printAgainst("refresh", medianOf(101, [&](int) { w.btnRefreshClick(); }), headerAndLines, "-");
        std::printf("  floors: the same statements sent straight\n");
        return 0;
    });
}
