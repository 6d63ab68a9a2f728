// Saves of 100-line purchase receipts through the document window from 12 clients at once (each its
// own process, bench_cluster [DOCUMENTS], default 5 per client), on one server and on a three-node
// Galera cluster with the clients spread over the nodes, for disjoint goods (each client its own 100)
// and for the same 100 goods; with the commits run again (the server's count of deadlocks and lock
// waits given up; on the cluster, refused certifications and aborted local transactions). Both run
// durable, as scripts/run runs its server. Prints figures; asserts nothing.
#include "ClusterHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

using namespace clustertest;

namespace {
// Twelve clerk processes per run; addGoods makes kClients * kLines goods, 1,200, so that each
// client of the disjoint run has a block of its own.
const int kClients = 12;
// Lines per receipt and the size of each client's block of goods: client i starts at goods 1 + i *
// 100, so client 3 uses goods 301 to 400.
const int kLines = 100;

// One server started as scripts/run starts it, with ck_db made the same way.
class OneServer {
public:
    // The server is started in the temporary directory on a free port before ck-db runs, which is
    // given the client.cnf in that directory.
    OneServer()
    {
        m_port = freePorts(1);
        script(QStringLiteral("dbserver"), {QStringLiteral("start"), m_dir.path(), QString::number(m_port)});
        script(QStringLiteral("ck-db"), {m_dir.path() + QStringLiteral("/client.cnf"), m_dir.path()});
    }
    // Errors of the stop are swallowed: an exception leaving a destructor would end the program,
    // here perhaps while a db::Error unwinds main.
    ~OneServer()
    {
        try {
            script(QStringLiteral("dbserver"), {QStringLiteral("stop"), m_dir.path()});
        } catch (...) {
        }
    }
    // The root account over the Unix socket in the directory, its password read from client.cnf;
    // used to add the goods and read the server's counters.
    db::ConnectOptions root() const
    {
        db::ConnectOptions o;
        o.socket = m_dir.path() + QStringLiteral("/mysqld.sock");
        o.user = QStringLiteral("root");
        o.password = value(QStringLiteral("/client.cnf"), QStringLiteral("password"));
        o.database = QStringLiteral("ck_db");
        return o;
    }
    // The clerks' account over TCP on the chosen port, its password read from the secrets file.
    db::ConnectOptions client() const
    {
        db::ConnectOptions o;
        o.host = QStringLiteral("127.0.0.1");
        o.port = m_port;
        o.user = QStringLiteral("pc_client");
        o.password = value(QStringLiteral("/secrets"), QStringLiteral("client_password"));
        o.database = QStringLiteral("ck_db");
        return o;
    }

private:
    // Returns the trimmed text after "key=" on the first line starting with it, so "k= v" under
    // key "k" gives "v". Empty when the file cannot be opened or no line matches; spaces before
    // the '=' do not match.
    QString value(const QString &file, const QString &key) const
    {
        QFile f(m_dir.path() + file);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n'))
                if (line.startsWith(key.toLatin1() + '='))
                    return QString::fromUtf8(line.mid(key.size() + 1)).trimmed();
        return {};
    }
    // The directory holds the server's files and is removed with them when the object ends, after
    // the destructor's stop has run.
    QTemporaryDir m_dir;
    int m_port = 0;
};

struct Figure {
    double perSecond = 0;  // documents saved per second of the run
    double saveMs = 0;     // mean time of one 保存
    int saved = 0, failed = 0, pressedAgain = 0;
    // Growth of the reruns counter over the run, not its total.
    long long rerun = 0;
};

void addGoods(db::Connection &c, int &store)
{
    c.exec(QStringLiteral("insert into tb_store (store_no, store_name, is_stop, del) values ('01', '北库', 0, 0)"));
    store = int(c.lastInsertId());
    QStringList rows;
    QVariantList params;
    for (int g = 1; g <= kClients * kLines; ++g) {
        rows << QStringLiteral("(?, ?, ?, '个', 2, 0, 0)");
        params << QStringLiteral("G%1").arg(g) << QStringLiteral("货品%1").arg(g)
               << QStringLiteral("69%1").arg(g, 11, 10, QLatin1Char('0'));
    }
    c.exec(QStringLiteral("insert into tb_goods (goods_no, goods_name, barcode, unit, in_price, is_stop, del) values ")
               + rows.join(QLatin1Char(',')),
           params);
}

// All twelve clerks are started before any is waited for, and the clock runs from the first start
// to the last finish, so entry of the lines counts. The fifth argument is the first goods: 1 for
// every client with sameGoods, else 1 + i * 100. Example: 60 saves in 12 s give 5 saves/s; saveMs
// is the summed save time over saved documents only, 0 when none was saved.
Figure run(int docs, bool sameGoods, int store, const std::function<db::ConnectOptions(int)> &clientOf,
           const std::function<long long()> &reruns)
{
    const long long before = reruns();
    Clerks clerks;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < kClients; ++i)
        clerks.start(clientOf(i),
                     {QString::number(docs), QString::number(kLines), QString::number(sameGoods ? 1 : 1 + i * kLines),
                      QString::number(kLines), QString::number(store)});
    const std::vector<ClerkResult> results = clerks.finish();
    Figure f;
    const double seconds = double(wall.elapsed()) / 1000.0;
    qint64 saveMs = 0;
    for (const ClerkResult &r : results) {
        f.saved += r.saved.size();
        f.failed += r.failed.size();
        f.pressedAgain += r.extraPresses;
        saveMs += r.saveMs;
        for (const QString &text : r.failed)
            std::fprintf(stderr, "  failed: %s\n", qPrintable(text.left(300)));
    }
    f.perSecond = f.saved / seconds;
    f.saveMs = f.saved ? double(saveMs) / f.saved : 0;
    f.rerun = reruns() - before;
    return f;
}

// Adds the last column of every row, the count or value of the two-column queries: 3 deadlocks and
// 2 timeouts give 5. No rows give 0.
long long status(db::Connection &c, const QString &sql)
{
    long long n = 0;
    for (const auto &row : c.query(sql).rows)
        n += row.last().toLongLong();
    return n;
}
}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for an argument that is no number, which leads to the usage line.
    const int docs = argc > 1 ? std::atoi(argv[1]) : 5;
    if (docs <= 0) {
        std::fprintf(stderr, "usage: bench_cluster [DOCUMENTS per client]\n");
        return 2;
    }
    // An empty text means the cluster can be run.
    const QString why = unavailable();
    if (!why.isEmpty()) {
        std::fprintf(stderr, "bench_cluster: %s\n", qPrintable(why));
        return 1;
    }
    try {
        std::printf("bench_cluster: %d clients, %d receipts of %d lines each, through the document window\n\n",
                    kClients, docs, kLines);
        // Index 0 holds the disjoint run, 1 the run on the same goods.
        Figure one[2], three[2];
        {
            // Inside its own braces, so the single server and its connection end before the
            // cluster starts and the two never run at once.
            OneServer s;
            db::Connection c;
            c.open(s.root());
            int store = 0;
            addGoods(c, store);
            const auto reruns = [&] {
                return status(c, QStringLiteral("select name, count from information_schema.innodb_metrics "
                                                "where name in ('lock_deadlocks', 'lock_timeouts')"));
            };
            // The same-goods run follows the disjoint run on the same database, which by then
            // holds the first run's receipts.
            for (int same = 0; same < 2; ++same)
                one[same] = run(
                    docs, same, store, [&](int) { return s.client(); }, reruns);
        }
        {
            Cluster cl(false);
            cl.start();
            // One root connection per node, since the certification counters are kept per node and
            // are summed over all three.
            std::vector<std::unique_ptr<db::Connection>> nodes;
            for (int n = 1; n <= Cluster::kNodes; ++n) {
                nodes.push_back(std::make_unique<db::Connection>());
                nodes.back()->open(cl.root(n));
            }
            int store = 0;
            // Goods and store go in on node 1 only; the cluster carries them to the other nodes.
            addGoods(*nodes[0], store);
            const auto reruns = [&] {
                long long n = 0;
                for (auto &c : nodes)
                    n += status(*c, QStringLiteral("show global status where variable_name in "
                                                   "('wsrep_local_cert_failures', 'wsrep_local_bf_aborts')"));
                return n;
            };
            // Client i uses node 1 + i % 3: clients 0, 3, 6 and 9 go to node 1, four clients to
            // each node.
            for (int same = 0; same < 2; ++same)
                three[same] = run(
                    docs, same, store, [&](int i) { return cl.client(1 + i % Cluster::kNodes); }, reruns);
        }
        // The ratio is cluster over single server: 15 against 20 saves/s prints 0.75x, which meets
        // ">= 0.7x".
        std::printf("%-16s %22s %22s %7s  %s\n", "", "one server", "3-node cluster", "ratio", "aim");
        const char *names[2] = {"disjoint goods", "the same goods"};
        const char *aims[2] = {">= 0.7x", "no save fails"};
        for (int same = 0; same < 2; ++same) {
            std::printf("%-16s %14.1f saves/s %14.1f saves/s %6.2fx  %s\n", names[same], one[same].perSecond,
                        three[same].perSecond, three[same].perSecond / one[same].perSecond, aims[same]);
            std::printf("%-16s %15.0f ms/save %15.0f ms/save\n", "  of it", one[same].saveMs, three[same].saveMs);
            std::printf("%-16s %11d saved, %d failed %11d saved, %d failed\n", "", one[same].saved, one[same].failed,
                        three[same].saved, three[same].failed);
            std::printf("%-16s %13lld run again %13lld run again   (saves pressed again: %d / %d)\n", "",
                        one[same].rerun, three[same].rerun, one[same].pressedAgain, three[same].pressedAgain);
        }
        std::printf(
            "\nsaves/s: documents saved per second of the whole run, entry of the lines included; "
            "ms/save: the mean time of 保存.\nrun again: deadlocks and lock waits given up (one server); "
            "refused certifications and aborted local transactions (cluster).\n");
        return 0;
    } catch (const db::Error &e) {
        // Any db::Error of a server, the cluster or a connection ends the run with 1, after the
        // scoped servers were stopped during unwinding.
        std::fprintf(stderr, "bench_cluster: %s\n", qPrintable(e.text()));
        return 1;
    }
}
