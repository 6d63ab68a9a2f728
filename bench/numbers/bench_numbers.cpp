// Document numbers drawn by many clients at once: draws per second of one type and day for 1, 16
// and 64 clients, each a process of its own with its own connection, through the numbering code the
// documents use; the draws that took more than one call; next to the same number of one-row
// primary-key UPDATE+COMMIT transactions sent straight through libmariadb from as many processes.
// Starts its own durable server with scripts/dbserver (the settings scripts/run uses) and stops it.
// The program runs itself again as each client: bench_numbers --client KIND DATABASE ARG COUNT.

#include "core/Numbering.h"
#include "support/TestDatabase.h"

#include <mysql.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kSign = 11;               // sales issue
// Draws on the days from here on: the warm-up uses this day, and each later draw run takes the
// next one, so the numbering of every run starts empty and the check after it counts only that
// run's numbers.
const QDate kFirstDay(2024, 3, 1);  // each run draws on a day of its own
// The per-client counts chosen in main make these 2,000, 4,000 and 6,400 draws in all for 1, 16
// and 64 clients.
const int kClients[] = {1, 16, 64};
// Each client count is run this many times, and main prints the median rate; with 3 runs that is
// the middle one.
const int kRepeats = 3;

// what a client process reports
struct Outcome {
    // A client sends these fields to the parent as one stdout line, written by report and parsed
    // by runClients; the error text goes to stderr instead.
    qint64 done = 0;     // draws or transactions that went through
    qint64 retried = 0;  // draws that took more than one call
    qint64 refused = 0;  // draws that failed
    qint64 ns = 0;       // from the start signal to its last one
    QString error;       // the first failure's text
};

// Reads the socket, user and password from the environment that Server's constructor set in the
// parent process, which each client process inherits when runClients starts it.
db::ConnectOptions clientOptions(const QString &database)
{
    db::ConnectOptions o;
    o.socket = qEnvironmentVariable("ZELVO_TEST_SOCKET");
    o.user = qEnvironmentVariable("ZELVO_TEST_USER");
    o.password = qEnvironmentVariable("ZELVO_TEST_PASSWORD");
    o.database = database;
    return o;
}

// Handshake with runClients: the flush is needed because stdout is a pipe here and would otherwise
// stay buffered, so the parent would never see "ready" and would give up after 30 s. The client
// then blocks until the parent writes its "go" line, so all clients begin together.
void waitForStart()
{
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
}

// Writes the line "done DONE RETRIED REFUSED NS"; runClients needs the word "done" and at least
// five fields, or it treats the client as failed.
void report(const Outcome &r)
{
    std::printf("done %lld %lld %lld %lld\n", (long long)r.done, (long long)r.retried, (long long)r.refused,
                (long long)r.ns);
    if (!r.error.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(r.error));
    std::fflush(stdout);
}

// draws COUNT numbers of the bench's type on the day ARG (yyyy-MM-dd)
int drawClient(const QString &database, const QString &day, int count)
{
    // The connection is opened before the handshake, so connecting is not part of the timed loop.
    db::Connection c;
    c.open(clientOptions(database));
    const QDate d = QDate::fromString(day, Qt::ISODate);
    waitForStart();
    Outcome r;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i) {
        // reserveBillNo reports through this out-parameter how many calls the draw took; it is
        // reset for each draw.
        int rounds = 0;
        try {
            numbering::reserveBillNo(c, kSign, d, &rounds);
            ++r.done;
        } catch (const db::Error &e) {
            ++r.refused;
            if (r.error.isEmpty())
                r.error = e.text();
        }
        // The flag is counted after the try block, so a draw that failed after more than one call
        // counts as both refused and retried.
        r.retried += rounds > 1;
    }
    // The time runs from the "go" line to the end of the last draw, and excludes connecting and
    // reporting.
    r.ns = t.nsecsElapsed();
    report(r);
    return 0;
}

// COUNT transactions of one UPDATE of bench_counter row ARG and COMMIT, straight through libmariadb
int updateClient(const QString &database, int row, int count)
{
    const db::ConnectOptions o = clientOptions(database);
    // With a null host and a socket path, the client connects over the local socket; port 0 means
    // the default port.
    MYSQL *m = mysql_init(nullptr);
    if (!mysql_real_connect(m, nullptr, o.user.toUtf8().constData(), o.password.toUtf8().constData(),
                            o.database.toUtf8().constData(), 0, o.socket.toUtf8().constData(), 0)) {
        std::fprintf(stderr, "%s\n", mysql_error(m));
        return 1;
    }
    // With autocommit off, each UPDATE opens a transaction that the COMMIT below ends, so each
    // iteration is one committed transaction.
    mysql_autocommit(m, 0);
    // The row id comes from ARG: "1" for every client makes them all wait on the same row's lock,
    // while i + 1 gives each client its own row among ids 1..64.
    const std::string sql = "UPDATE bench_counter SET n = n + 1 WHERE id = " + std::to_string(row);
    waitForStart();
    Outcome r;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i) {
        // The COMMIT runs only if the UPDATE succeeded. After either failure, the rollback ends
        // the open transaction, so the next iteration starts clean.
        if (mysql_real_query(m, sql.data(), sql.size()) || mysql_commit(m)) {
            ++r.refused;
            if (r.error.isEmpty())
                r.error = QString::fromUtf8(mysql_error(m));
            mysql_rollback(m);
        } else {
            ++r.done;
        }
    }
    r.ns = t.nsecsElapsed();
    report(r);
    mysql_close(m);
    return 0;
}

// Arguments: [1] --client, [2] kind, [3] database, [4] ARG, [5] COUNT. With fewer than six, the
// exit code is 2, which runClients reports as a failed client. Any kind other than "draw" runs the
// UPDATE client.
int runClient(const QStringList &a)
{
    if (a.size() < 6)
        return 2;
    try {
        if (a[2] == QLatin1String("draw"))
            return drawClient(a[3], a[4], a[5].toInt());
        return updateClient(a[3], a[4].toInt(), a[5].toInt());
    } catch (const db::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
}

// Starts `clients` processes of one kind, lets them go at once and adds up what they report.
// argFor gives each client's ARG. The rate is all that went through over the slowest client's time.
struct Run {
    // The counts are summed over all clients, and seconds is the time of the slowest client.
    qint64 done = 0, retried = 0, refused = 0;
    double seconds = 0;
    QString error;
    // Example: 16 clients × 250 = 4,000 draws with the slowest client at 2.0 s give 2,000 per
    // second. When no time was reported, the rate is 0 rather than a division by zero.
    double rate() const { return seconds > 0 ? done / seconds : 0; }
};

// Three passes over the clients: start them all, wait until every one has printed "ready", then
// send "go" to each. This way no client begins its timed loop while others are still connecting. A
// last pass collects each report.
Run runClients(const QString &kind, const QString &database, int clients, int count,
               const std::function<QString(int)> &argFor)
{
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int i = 0; i < clients; ++i) {
        auto p = std::make_unique<QProcess>();
        // stderr is kept apart from stdout, so stdout carries only the "ready" and "done" lines
        // that are parsed here.
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--client"), kind, database, argFor(i), QString::number(count)});
        ps.push_back(std::move(p));
    }
    for (auto &p : ps) {
        // A read may deliver only part of a line, so the loop waits until a whole line is there.
        // Each wait may take up to 30 s, and the error carries the client's stderr.
        while (!p->canReadLine())
            if (!p->waitForReadyRead(30000))
                throw db::Error(QStringLiteral("a client did not start: ")
                                + QString::fromUtf8(p->readAllStandardError()));
        // Takes the "ready" line off stdout, so that later the whole output is just the "done"
        // line.
        p->readLine();
    }
    for (auto &p : ps) {
        p->write("go\n");
        p->waitForBytesWritten();
    }
    Run r;
    for (auto &p : ps) {
        // Waits up to 600,000 ms for each client in turn.
        p->waitForFinished(600000);
        // simplified() joins the fields and drops the newline, so "done 250 3 0 2000000000\n"
        // splits into exactly five fields.
        const QStringList f = QString::fromUtf8(p->readAllStandardOutput()).simplified().split(QLatin1Char(' '));
        const QString err = QString::fromUtf8(p->readAllStandardError()).trimmed();
        // A single failed client aborts the whole measurement, through the db::Error caught in
        // main.
        if (p->exitCode() != 0 || f.size() < 5 || f[0] != QLatin1String("done"))
            throw db::Error(QStringLiteral("a client failed: ") + err);
        r.done += f[1].toLongLong();
        r.retried += f[2].toLongLong();
        r.refused += f[3].toLongLong();
        // Nanoseconds become seconds. Keeping the maximum makes the rate the total work over the
        // slowest client's time.
        r.seconds = std::max(r.seconds, f[4].toLongLong() / 1e9);
        // Keeps the stderr of the first client that wrote any.
        if (r.error.isEmpty())
            r.error = err;
    }
    return r;
}

// Takes its own copy and sorts it. An odd count gives the middle value, e.g. {3, 1, 2} gives 2; an
// even count gives the mean of the two middle values, e.g. {1, 2, 3, 4} gives 2.5.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Binding to port 0 on loopback (sin_port is zero after the value-initialisation) makes the kernel
// choose a free port, which getsockname reads back before the socket is closed. If socket, bind or
// getsockname fails, it returns 3418.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 3418;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    if (s >= 0)
        ::close(s);
    return port;
}

// The server of scripts/run (every commit flushed to disk), private to this run.
class Server {
public:
    // Starts the server in the directory, then uses the directory's client.cnf to create a bench
    // account with a fresh password. It writes that account to bench.cnf and exports it, so that
    // the client processes started later inherit the account through the environment.
    explicit Server(const QString &dir) : m_dir(dir)
    {
        dbserver({QStringLiteral("start"), m_dir, QString::number(freePort())});
        const QString cnf = m_dir + QStringLiteral("/client.cnf");
        // Id128 gives 32 hex digits with no braces or dashes. The first 24 form the password,
        // which has no quotes and so needs no escaping inside the quoted SQL literal.
        const QString pw = QString::fromLatin1(QUuid::createUuid().toString(QUuid::Id128).toLatin1().left(24));
        QProcess p;
        p.start(QStringLiteral("mariadb"), {QStringLiteral("--defaults-file=") + cnf, QStringLiteral("-e"),
                                            QStringLiteral("CREATE USER zelvo_bench@localhost IDENTIFIED BY '%1';"
                                                           "GRANT ALL ON *.* TO zelvo_bench@localhost;")
                                                .arg(pw)});
        p.waitForFinished(60000);
        if (p.exitCode() != 0)
            throw db::Error(QStringLiteral("no bench account: ") + QString::fromUtf8(p.readAllStandardError()));
        QFile f(m_dir + QStringLiteral("/bench.cnf"));
        f.open(QIODevice::WriteOnly);
        // The file holds the password, so only the owner may read or write it.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        f.write("[client]\nsocket=" + (m_dir + QStringLiteral("/mysqld.sock")).toUtf8()
                + "\nuser=zelvo_bench\npassword=" + pw.toUtf8() + "\n");
        f.close();
        qputenv("ZELVO_TEST_SOCKET", (m_dir + QStringLiteral("/mysqld.sock")).toUtf8());
        qputenv("ZELVO_TEST_USER", "zelvo_bench");
        qputenv("ZELVO_TEST_PASSWORD", pw.toUtf8());
        qputenv("ZELVO_TEST_CNF", f.fileName().toUtf8());
    }
    // main declares the server after its QTemporaryDir, so the server is stopped before the
    // directory is removed, also when main leaves through an exception.
    ~Server() { dbserver({QStringLiteral("stop"), m_dir}); }

private:
    // Runs scripts/dbserver under bash with no input and with its stdout discarded, waiting up to
    // 120 s. A non-zero exit becomes a db::Error that carries the arguments and the script's
    // stderr.
    static void dbserver(const QStringList &args)
    {
        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        p.setStandardOutputFile(QProcess::nullDevice());
        // ZELVO_SOURCE_DIR is joined to the script path as a string literal when the code is
        // compiled.
        p.start(QStringLiteral("bash"), QStringList{QStringLiteral(ZELVO_SOURCE_DIR "/scripts/dbserver")} + args);
        p.waitForFinished(120000);
        if (p.exitCode() != 0)
            throw db::Error(QStringLiteral("scripts/dbserver %1 failed: %2")
                                .arg(args.join(QLatin1Char(' ')), QString::fromUtf8(p.readAllStandardError())));
    }
    QString m_dir;
};

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A client run returns here, before any server is started, so only the parent process owns a
    // server.
    if (args.size() > 1 && args[1] == QLatin1String("--client"))
        return runClient(args);

    try {
        QTemporaryDir dir;
        // The server is built inside the try block, so a failure to start it is printed below and
        // exits with 1.
        Server server(dir.path() + QStringLiteral("/db"));
        testsupport::TestDatabase t;
        // The clients receive t.name() as their database, so they draw and update in the same
        // database that this connection checks.
        auto c = t.connect();
        const db::Result s = c->query(
            QStringLiteral("select @@version, @@innodb_flush_log_at_trx_commit, @@log_bin, @@tx_isolation, "
                           "@@innodb_buffer_pool_size"));
        std::printf(
            "server: MariaDB %s, its own for this run, started by scripts/dbserver as scripts/run starts it:\n"
            "        innodb_flush_log_at_trx_commit=%s (each commit flushed to disk), binary log %s, %s\n",
            qPrintable(s.value(0, 0).toString()), qPrintable(s.value(0, 1).toString()),
            s.value(0, 2).toInt() ? "on" : "off", qPrintable(s.value(0, 3).toString()));
        // Only the value 1 flushes each commit; any other value prints the warning, but the run
        // goes on.
        if (s.value(0, 1).toInt() != 1)
            std::printf("        NOT DURABLE: the figures below are not those of scripts/run\n");
        std::printf(
            "draws: numbering::reserveBillNo (TfrmDM::getBillNo), type %d, one day per run; each client a process;\n"
            "figures are medians of %d runs; rate = all draws over the slowest client's time\n\n",
            kSign, kRepeats);
        std::fflush(stdout);

        c->exec(QStringLiteral("create table bench_counter (id int primary key, n bigint not null) engine=InnoDB"));
        // seq_1_to_64 yields the ids 1..64, one row for each client of the largest run when each
        // has its own row.
        c->exec(QStringLiteral("insert into bench_counter select seq, 0 from seq_1_to_64"));

        QDate day = kFirstDay;
        // Warm-up: 4 clients × 50 draws on kFirstDay, with the result discarded; the day then
        // moves on, so the measured runs start on unused days.
        runClients(QStringLiteral("draw"), t.name(), 4, 50, [&](int) { return day.toString(Qt::ISODate); });  // warm-up
        day = day.addDays(1);

        std::printf("%8s %8s %12s %9s %9s %18s %16s %8s\n", "clients", "draws", "draws/s", "retried", "refused",
                    "floor one row/s", "floor own rows/s", "ratio");
        for (const int clients : kClients) {
            // The total grows with the client count (2,000, 4,000 and 6,400), while each client
            // draws fewer.
            const int each = clients == 1 ? 2000 : clients == 16 ? 250 : 100;
            std::vector<double> draws, shared, own;
            qint64 retried = 0, refused = 0;
            QString error;
            // The day advances after each repeat, once the check below has read it, so the next
            // repeat draws on an empty day.
            for (int k = 0; k < kRepeats; ++k, day = day.addDays(1)) {
                const QString d = day.toString(Qt::ISODate);
                const Run r = runClients(QStringLiteral("draw"), t.name(), clients, each, [&](int) { return d; });
                draws.push_back(r.rate());
                retried += r.retried;
                refused += r.refused;
                if (error.isEmpty())
                    error = r.error;
                // every draw reserved a number of its own, running from 0001 without a gap
                const db::Result n = c->query(QStringLiteral("select count(*), count(distinct bill_no), "
                                                             "max(cast(right(bill_no, 4) as unsigned)) "
                                                             "from tb_bill_no where sign=? and bill_date=?"),
                                              {kSign, day});
                // For 4,000 draws the check expects 4,000 rows, 4,000 distinct numbers and a
                // highest sequence of 4,000, taken from the last four characters of bill_no. A
                // mismatch is printed, and the run goes on.
                if (n.value(0, 0).toLongLong() != r.done || n.value(0, 1).toLongLong() != r.done
                    || n.value(0, 2).toLongLong() != r.done)
                    std::printf("numbers of %s: %lld reserved, %lld distinct, highest %lld, for %lld draws\n",
                                qPrintable(d), n.value(0, 0).toLongLong(), n.value(0, 1).toLongLong(),
                                n.value(0, 2).toLongLong(), (long long)r.done);
                // Same-row floor: every client gets ARG "1". The next run gives client i the row i
                // + 1.
                shared.push_back(runClients(QStringLiteral("update"), t.name(), clients, each, [](int) {
                                     return QStringLiteral("1");
                                 }).rate());
                own.push_back(runClients(QStringLiteral("update"), t.name(), clients, each, [](int i) {
                                  return QString::number(i + 1);
                              }).rate());
            }
            // The ratio compares the median draw rate with the median same-row floor, e.g. 1,500 /
            // 3,000 = 0.50.
            const double rate = median(draws), floorShared = median(shared);
            std::printf("%8d %8d %12.0f %9lld %9lld %18.0f %16.0f %8.2f\n", clients, clients * each, rate,
                        (long long)retried, (long long)refused, floorShared, median(own), rate / floorShared);
            // Shows the first refusal recorded over the repeats of this client count.
            if (!error.isEmpty())
                std::printf("         first refusal: %s\n", qPrintable(error));
            std::fflush(stdout);
        }
        std::printf(
            "\nretried: draws (of all %d runs) that took more than one call; refused: draws that failed\n"
            "floor one row: as many processes, each transaction one primary-key UPDATE of the same row and COMMIT\n"
            "floor own rows: the same, each process its own row; ratio: draws/s over floor one row/s\n",
            kRepeats);
    } catch (const db::Error &e) {
        std::fprintf(stderr, "bench_numbers: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
