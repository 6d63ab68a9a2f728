// A list window over 100,000 warehouse rows: time to open and show the first page, time of a
// find-panel search, and the floor (the client API reading the same rows). Prints medians.
// Server: ZELVO_TEST_SOCKET / ZELVO_TEST_USER / ZELVO_TEST_PASSWORD (as the tests).

#include "core/uBaseList.h"
#include "core/udm.h"
#include "platform/os/HeapReuse.h"
#include "platform/ui/Grid.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"

#include <mysql.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The checks below expect exactly this many rows with del=0, so tb_store must hold none before the
// insert.
const int kRows = 100000;
// The same text is given to the window and to the raw client reads, so both fetch the same rows in
// the same order.
const QString kSql = QStringLiteral("select * from tb_store where del=0 order by id");

// A minimal list window over tb_store with four columns, used only to time opening and the find
// panel.
class TfrmBenchList : public TfrmBaseList {
public:
    explicit TfrmBenchList(QWidget *owner) : TfrmBaseList(owner)
    {
        setObjectName(QStringLiteral("frmBenchList"));
        setWindowTitle(QStringLiteral("仓库"));
        nameField = QStringLiteral("store_name");
        FDQuery1.setSql(kSql);
        cxGrid1->addColumn(QStringLiteral("编号"), QStringLiteral("store_no"), 90);
        cxGrid1->addColumn(QStringLiteral("名称"), QStringLiteral("store_name"), 150);
        cxGrid1->addColumn(QStringLiteral("拼音码"), QStringLiteral("pym"), 90);
        cxGrid1->addColumn(QStringLiteral("建立日期"), QStringLiteral("create_date"), 150);
    }
    // Opens the dataset on mainSql.
    void opendata() override { FDQuery1.open(mainSql); }
};

// v is taken by value, so sorting leaves the caller's vector as it is. With an even count it
// returns the upper middle value (4 values give index 2). An empty vector has no element to
// return.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Wall time of f in milliseconds, from the timer's nanoseconds.
double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// The raw client library: a connection of its own to the test database.
MYSQL *rawConnect(const db::ConnectOptions &o)
{
    MYSQL *m = mysql_init(nullptr);
    // An empty host or socket is passed as null, so the library uses its default. The toUtf8
    // temporaries last until the full expression ends, which is after the connect returns.
    if (!mysql_real_connect(m, o.host.isEmpty() ? nullptr : o.host.toUtf8().constData(), o.user.toUtf8().constData(),
                            o.password.toUtf8().constData(), o.database.toUtf8().constData(), unsigned(o.port),
                            o.socket.isEmpty() ? nullptr : o.socket.toUtf8().constData(), 0))
        throw db::Error(QString::fromUtf8(mysql_error(m)));
    // Set so that text columns, including the Chinese store names, travel as UTF-8 with four-byte
    // characters.
    mysql_set_character_set(m, "utf8mb4");
    return m;
}

// Every row of a query as text, the client library's plain read.
void rawReadAll(MYSQL *m, const QByteArray &sql, int expect)
{
    // The whole result is stored on the client and then walked row by row, so the timing covers
    // transfer and row access but no conversion into Qt types.
    if (mysql_real_query(m, sql.constData(), sql.size()) != 0)
        throw db::Error(QString::fromUtf8(mysql_error(m)));
    MYSQL_RES *res = mysql_store_result(m);
    int n = 0;
    while (mysql_fetch_row(res))
        ++n;
    mysql_free_result(res);
    // A count other than expect throws, so a short or filtered read cannot pass as a faster floor.
    if (n != expect)
        throw db::Error(QStringLiteral("unexpected row count"));
}

// The first set of a query through a read-only server-side cursor, the client library alone.
void rawFirstSet(MYSQL *m, const QByteArray &sql, unsigned long set)
{
    // A read-only cursor keeps the result on the server, which sends rows in batches of set; only
    // the first set rows are fetched before the statement is closed.
    MYSQL_STMT *st = mysql_stmt_init(m);
    unsigned long type = CURSOR_TYPE_READ_ONLY;
    if (mysql_stmt_prepare(st, sql.constData(), sql.size()) != 0)
        throw db::Error(QString::fromUtf8(mysql_stmt_error(st)));
    mysql_stmt_attr_set(st, STMT_ATTR_CURSOR_TYPE, &type);
    mysql_stmt_attr_set(st, STMT_ATTR_PREFETCH_ROWS, &set);
    if (mysql_stmt_execute(st) != 0)
        throw db::Error(QString::fromUtf8(mysql_stmt_error(st)));
    const unsigned fc = mysql_stmt_field_count(st);
    std::vector<MYSQL_BIND> b(fc);
    // Each column is bound as a 256-byte string buffer. Longer values make the fetch report
    // MYSQL_DATA_TRUNCATED, which still counts as a fetched row.
    std::vector<std::vector<char>> buf(fc, std::vector<char>(256));
    std::vector<unsigned long> len(fc);
    for (unsigned i = 0; i < fc; ++i) {
        std::memset(&b[i], 0, sizeof b[i]);
        b[i].buffer_type = MYSQL_TYPE_STRING;
        b[i].buffer = buf[i].data();
        b[i].buffer_length = 256;
        b[i].length = &len[i];
    }
    mysql_stmt_bind_result(st, b.data());
    for (unsigned long k = 0; k < set; ++k) {
        const int rc = mysql_stmt_fetch(st);
        // Stops early at the end of the data or on an error.
        if (rc != 0 && rc != MYSQL_DATA_TRUNCATED)
            break;
    }
    mysql_stmt_close(st);
}

}  // namespace

int main(int argc, char **argv)
{
    os::keepFreedMemory();  // as the client does
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());  // layouts go to a scratch folder
    try {
        testsupport::TestDatabase t;
        // Exported before the data module and windows are made, so that they connect to this test
        // database.
        t.exportToEnvironment();
        testsupport::ScriptedPrompter p;
        auto c = t.connect();
        // Uses the server's seq_1_to_N sequence table. store_no is padded to 6 digits (seq 42
        // gives 000042), and every 50th store is stopped.
        c->exec(
            QStringLiteral("insert into tb_store (create_date, store_no, store_name, pym, is_stop, del) "
                           "select now(), lpad(seq, 6, '0'), concat('仓库', seq), concat('CK', seq), seq % 50 = 0, 0 "
                           "from seq_1_to_%1")
                .arg(kRows));
        TfrmDM dm;
        dm.user = new TUser;
        dm.user->role_id = 1;
        dm.user->isSuper = true;
        dm.user->name = QStringLiteral("bench");

        // With five runs, each median is the third of the sorted values.
        const int runs = 5;
        MYSQL *raw = rawConnect(t.options());
        std::vector<double> floor, open, find, findNone;
        for (int i = 0; i < runs; ++i)
            floor.push_back(timeMs([&] { rawReadAll(raw, kSql.toUtf8(), kRows); }));
        for (int i = 0; i < runs; ++i) {
            std::unique_ptr<TfrmBenchList> w;
            open.push_back(timeMs([&] {
                w.reset(TfrmBaseList::create<TfrmBenchList>(nullptr));
                w->show();
                w->cxGrid1->view()->repaint();
                QApplication::processEvents();
            }));
            // The window must hold all 100,000 rows for its open time to compare with the floor.
            if (w->FDQuery1.recordCount() != kRows)
                throw db::Error(QStringLiteral("the window did not read every row"));
            // Two texts that match and one that does not; matches and misses go into separate
            // medians.
            const QString texts[] = {QStringLiteral("仓库4242"), QStringLiteral("CK99999"), QStringLiteral("不存在")};
            for (int k = 0; k < 3; ++k) {
                (k == 2 ? findNone : find).push_back(timeMs([&] {
                    w->cxGrid1->setFindText(texts[k]);
                    w->cxGrid1->applyFind();
                    w->cxGrid1->view()->repaint();
                }));
                // The find is cleared after each search, so the next one starts from the
                // unfiltered grid.
                w->cxGrid1->setFindText(QString());
                w->cxGrid1->applyFind();
            }
        }
        const double f = median(floor), o = median(open);
        std::printf("rows: %d\n", kRows);
        std::printf("floor (libmariadb reading the same rows):       %.1f ms\n", f);
        std::printf("open and show the first page:                   %.1f ms (%.2f x floor; target <= 2)\n", o, o / f);
        std::printf("find-panel search with matches:                 %.1f ms (target < 200)\n", median(find));
        std::printf("find-panel search without a match:              %.1f ms (target < 200)\n", median(findNone));

        // a list over 1,000,000 rows shows its first page once the first set has come
        const int big = 1000000;
        // Adds rows kRows+1 through big, bringing the table to 1,000,000 rows, with store_no
        // padded to 7 digits.
        c->exec(QStringLiteral("insert into tb_store (create_date, store_no, store_name, pym, is_stop, del) "
                               "select now(), lpad(seq, 7, '0'), concat('仓库', seq), concat('CK', seq), 0, 0 "
                               "from seq_%1_to_%2")
                    .arg(kRows + 1)
                    .arg(big));
        std::vector<double> bigFloor, bigOpen;
        for (int i = 0; i < runs; ++i) {
            // The floor fetches one set of db::Dataset::FetchSet rows through a server cursor,
            // which is what the window needs for its first page.
            bigFloor.push_back(timeMs([&] { rawFirstSet(raw, kSql.toUtf8(), db::Dataset::FetchSet); }));
            std::unique_ptr<TfrmBenchList> w;
            bigOpen.push_back(timeMs([&] {
                w.reset(TfrmBaseList::create<TfrmBenchList>(nullptr));
                w->show();
                w->cxGrid1->view()->repaint();
                QApplication::processEvents();
            }));
            // The window must have loaded fewer than all rows, which shows that it drew its first
            // page without reading the whole table.
            if (w->FDQuery1.loadedCount() >= big)
                throw db::Error(QStringLiteral("the window read every row before its first page"));
        }
        const double bf = median(bigFloor), bo = median(bigOpen);
        std::printf("rows: %d\n", big);
        std::printf("floor (libmariadb, first set of %d through a server cursor): %.1f ms\n", db::Dataset::FetchSet,
                    bf);
        std::printf("open and show the first page:                   %.1f ms (%.2f x floor)\n", bo, bo / bf);
        mysql_close(raw);
    } catch (const db::Error &e) {
        std::fprintf(stderr, "bench_list: %s\n", e.text().toUtf8().constData());
        return 1;
    }
    return 0;
}
