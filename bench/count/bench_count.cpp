// A stock count of 5,000 goods on a large database (bench_count [LINES], default 1,000,000 lines over
// one year ending this month): entered by barcode in the count window (goods look-up and book stock
// per goods) and saved, next to floors measured in the same run: the same statements sent straight
// through libmariadb, a bulk read of the 5,000 balance rows and the 5,000 lines written in one
// statement. Prints figures; asserts nothing. The server: see bench::Server.

#include "BenchCommon.h"
#include "BillSave.h"
#include "Posting.h"

#include "core/WindowCatalog.h"
#include "documents/uBill_KCPD.h"
#include "support/ScriptedPrompter.h"

#include "platform/ui/Editors.h"

#include <QApplication>
#include <QLineEdit>

#include <mysql.h>

#include <cstdio>
#include <cstring>
#include <vector>
#include <memory>

using namespace bench;

namespace {

constexpr int kGoods = 5000;
constexpr int kStore = 3;

QString barcode(int goods) { return QStringLiteral("69") + QStringLiteral("%1").arg(goods, 11, 10, QLatin1Char('0')); }

// One statement over the client library's text protocol, every result read whole and dropped.
void raw(MYSQL *m, const QByteArray &sql)
{
    if (mysql_real_query(m, sql.constData(), sql.size()) != 0)
        throw db::Error(QString::fromUtf8(mysql_error(m)), int(mysql_errno(m)));
    do {
        if (MYSQL_RES *r = mysql_store_result(m))
            mysql_free_result(r);
    } while (mysql_next_result(m) == 0);
}

// One prepared statement as the connection sends it: prepared and run in one round trip, the
// values bound, every result read whole and dropped, the statement closed.
void rawPrepared(MYSQL *m, const char *sql, std::vector<MYSQL_BIND> binds)
{
    MYSQL_STMT *s = mysql_stmt_init(m);
    unsigned int n = unsigned(binds.size());
    mysql_stmt_attr_set(s, STMT_ATTR_PREBIND_PARAMS, &n);
    if ((n && mysql_stmt_bind_param(s, binds.data()) != 0)
        || mariadb_stmt_execute_direct(s, sql, std::strlen(sql)) != 0) {
        const db::Error e(QString::fromUtf8(mysql_stmt_error(s)), int(mysql_stmt_errno(s)));
        mysql_stmt_close(s);
        throw e;
    }
    do {
        if (mysql_stmt_field_count(s) > 0) {
            mysql_stmt_store_result(s);
            mysql_stmt_free_result(s);
        }
    } while (mysql_stmt_next_result(s) == 0);
    mysql_stmt_close(s);
}

}  // namespace

int main(int argc, char **argv)
{
    return runOverFill("bench_count", argc, argv, [](db::Connection &conn) {
        db::Connection *c = &conn;
        SignedIn signedIn;
        testsupport::ScriptedPrompter &prompter = signedIn.prompter();
        std::unique_ptr<TfrmBill_KCPD> w(
            qobject_cast<TfrmBill_KCPD *>(windows::listMaker(QStringLiteral("TfrmBill_KCPD"))(nullptr)));
        w->show();
        QApplication::processEvents();

        // entry: a new count of warehouse 3, each goods scanned with its counted quantity and amount
        const double entry = elapsedMs([&] {
            w->btnNewClick();
            w->FDQuery1.setValue(QStringLiteral("in_store_id"), kStore);
            for (int g = 1; g <= kGoods; ++g) {
                w->edQuantity->setValue(g % 7);
                w->edamount->setValue(2 * (g % 7));
                w->edBarcode->setText(barcode(g));
                w->edBarcodeKeyPress();
                if (g % 100 == 0)
                    QApplication::processEvents();  // the window is drawn between scans
            }
        });
        if (w->fdDetail.recordCount() != kGoods) {
            std::fprintf(stderr, "bench_count: %d lines entered: %s\n", w->fdDetail.recordCount(),
                         qPrintable(prompter.last().text));
            return 1;
        }
        const double save = elapsedMs([&] {
            w->btnSaveClick();
            QApplication::processEvents();
        });
        const int stored =
            c->scalar(QStringLiteral("select count(*) from tb_in_out_detail where guid=?"), {w->billGUID}).toInt();
        if (w->editing() || prompter.count(QStringLiteral("notice")) != 1 || stored != kGoods) {
            std::fprintf(stderr, "bench_count: the save did not go through (%d lines stored): %s\n", stored,
                         qPrintable(prompter.last().text));
            return 1;
        }

        MYSQL *m = c->handle();
        const double pkReads = elapsedMs([&] {
            for (int g = 1; g <= kGoods; ++g)
                raw(m, "select * from tb_goods where id=" + QByteArray::number(g));
        });
        // what the window sends per goods: the look-up by the bound barcode, the call and its OUT values
        const double entryReads = elapsedMs([&] {
            for (int g = 1; g <= kGoods; ++g) {
                QByteArray code = barcode(g).toLatin1();
                unsigned long len = unsigned(code.size());
                MYSQL_BIND text;
                std::memset(&text, 0, sizeof text);
                text.buffer_type = MYSQL_TYPE_STRING;
                text.buffer = code.data();
                text.buffer_length = len;
                text.length = &len;
                rawPrepared(m, "select * from tb_goods where barcode=? order by id limit 1", {text});
                raw(m, "call sp_get_goods_store(" + QByteArray::number(kStore) + "," + QByteArray::number(g)
                           + ",@totalQuantity,@totalAmount)");
                raw(m, "select @totalQuantity,@totalAmount");
            }
        });
        const double entryText = elapsedMs([&] {
            for (int g = 1; g <= kGoods; ++g) {
                raw(m, "select * from tb_goods where barcode='" + barcode(g).toLatin1() + "' order by id limit 1");
                raw(m,
                    "call sp_get_goods_store(" + QByteArray::number(kStore) + "," + QByteArray::number(g) + ",@q,@a)");
                raw(m, "select @q,@a");
            }
        });
        const double bulkRead = elapsedMs([&] {
            rawRead(*c, "select * from tb_stock_balance where store_id=" + QByteArray::number(kStore)
                            + " and goods_id between 1 and " + QByteArray::number(kGoods));
        });
        // the lines written in one statement, balances kept by the triggers; rolled back afterwards
        QByteArray insert =
            "insert into tb_in_out_detail (guid, goods_id, quantity, price, amount, page_quantity, "
            "page_amount, real_quantity, real_amount, in_reason) values ";
        for (int g = 1; g <= kGoods; ++g)
            insert += (g > 1 ? "," : "") + QByteArray("('") + w->billGUID.toLatin1() + "'," + QByteArray::number(g)
                      + ",-1,2,-2,1,2,0,0,'库存盘点')";
        raw(m, "start transaction");
        const double bulkWrite = elapsedMs([&] { raw(m, insert); });
        raw(m, "rollback");

        // the 5,000 lines of a count through the row triggers and saved set-based, against the same
        // inserts into copies of the tables without triggers; each rolled back
        Posting posting(*c);
        const PostedLines count{20, kStore, 1, kGoods, 1};
        const auto [rowWise, rowFloor] = alternatingTimed(
            3, [&](int) { return posting.throughTriggers(count, false); },
            [&](int) { return posting.floor(count, false); });
        const auto [setWise, setFloor] = alternatingTimed(
            7, [&](int) { return posting.setBased(count, false); }, [&](int) { return posting.floor(count, false); });

        printAgainst("entry of 5,000 goods by barcode (look-up, book stock each)", entry, entryReads, "-");
        std::printf(
            "  floor: the same statements per goods sent straight through libmariadb (look-up prepared, call, its OUT "
            "values)\n");
        printAgainst("save of the 5,000-line count", save, bulkWrite, "-");
        std::printf("  floor: the 5,000 lines in one multi-row insert, stock triggers included\n");
        printAgainst("count entered and saved", entry + save, entryReads + bulkWrite, "< 5000 ms");
        printAgainst("5,000-line count in one transaction, row triggers", rowWise, rowFloor, "-");
        printAgainst("5,000-line count in one transaction, saved set-based", setWise, setFloor, "<= 2.5x");
        std::printf("  floors: header and lines in the same statements into copies of the tables without triggers\n");
        std::printf("\n");
        print("floor: 5,000 primary-key reads of tb_goods, straight", pkReads);
        print("the same with the barcode pasted into the look-up's text", entryText);
        print("floor: the 5,000 goods' balance rows in one read", bulkRead);
        return 0;
    });
}
