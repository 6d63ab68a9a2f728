#pragma once
// What the benchmarks share: a MariaDB server run as scripts/run runs it, a database made from
// database/schema.sql, the large fill of documents, timing and the raw client reads the figures
// are set against.

#include "platform/db/Connection.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace bench {

// ---- timing

double elapsedMs(const std::function<void()> &f);
double median(std::vector<double> v);
// Median of runs calls of f(run index).
double medianOf(int runs, const std::function<void(int)> &f);
// Medians of two paths run by turns, so that a change of the machine's load between them moves both
// (a figure and its floor).
std::pair<double, double> alternatingMedians(int runs, const std::function<void(int)> &first,
                                             const std::function<void(int)> &second);
// The same for paths that time themselves (what they return), leaving out what they do after.
std::pair<double, double> alternatingTimed(int runs, const std::function<double(int)> &first,
                                           const std::function<double(int)> &second);

// One line of the report: a figure, or a figure against its floor with the ratio and the target.
void print(const char *what, double ms);
void printCount(const char *what, long long n);
void printAgainst(const char *what, double ms, double floorMs, const char *target);
void heading(const char *text);

// ---- server and database

// The server the benchmark runs against. With ZELVO_TEST_SOCKET set (scripts/test's server) that
// one; else this checkout's bench server (build/bench/db, port ZELVO_BENCH_PORT or 3408), started
// by scripts/dbserver with the settings scripts/run uses, and stopped again at the end when this
// program started it.
class Server {
public:
    Server();
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;
    const db::ConnectOptions &options() const { return m_options; }
    // A client option file with the account (for the mariadb client loading SQL files).
    QString optionFile() const { return m_cnf; }
    QString describe() const { return m_describe; }

private:
    db::ConnectOptions m_options;
    QString m_cnf;
    QString m_dir;
    QString m_describe;
    bool m_started = false;
    bool m_ownCnf = false;
};

// A fresh database of the schema, dropped at the end (kept with ZELVO_BENCH_KEEP set); with
// ZELVO_BENCH_DATABASE set, that database of an earlier run as it is (reused() true, kept).
class Database {
public:
    explicit Database(const Server &server);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;
    const QString &name() const { return m_name; }
    db::ConnectOptions options() const;
    std::unique_ptr<db::Connection> connect() const;
    // Sets ZELVO_DB_* so that the programs' settings (the data module) point at this database.
    void exportToEnvironment() const;
    void loadFile(const QString &path) const;
    bool reused() const { return m_reused; }

private:
    const Server &m_server;
    QString m_name;
    bool m_reused = false;
};

// ---- the fill

struct FillOptions {
    long long lines = 1000000;  // document lines, ten per document
    int years = 1;              // the documents spread evenly over this many years from first
    QDate first;                // a first of a month
    // The years ending with the current month: documents saved now fall in the kept months.
    static FillOptions endingThisMonth(long long lines, int years);
    QDate after() const { return first.addYears(years); }
};

// 10 categories, 10 warehouses, 10,000 goods (barcodes 69 + eleven digits of the goods id), an
// opening stock of 100 for every goods in every warehouse, the documents of the fourteen types in
// turn, then sp_stock_rebuild(). The rows go in by INSERT ... SELECT with the stock triggers
// dropped, which the fill puts back as they were before the rebuild. Prints the time of each step.
void fill(db::Connection &c, const FillOptions &o);

// Waits (at most five minutes) until the server has written out the pages that large writes
// changed, so that the figures after them do not pay for that writing.
void settle(db::Connection &c);

// A trigger of the database and the statement that makes it again.
struct Trigger {
    QString name;
    QString statement;
};
// Drops every trigger of the database; returns what restoreTriggers needs to make them again.
std::vector<Trigger> dropTriggers(db::Connection &c);
void restoreTriggers(db::Connection &c, const std::vector<Trigger> &triggers);

// ---- raw client reads (the floors)

// Sends sql as text over the connection's own handle and reads every row into the client
// (mysql_store_result and a pass over the rows, each cell touched); returns the rows read.
long long rawRead(db::Connection &c, const QByteArray &sql);

// Reads the first argument as a line count ("1000000", "1M", "10M"); 0 when it is not one.
long long parseCount(const char *text);

// LINES [YEARS] of a bench's command line (default 1,000,000 lines over defaultYears); false, with the
// usage printed, when one is not a positive number.
bool linesAndYears(int argc, char **argv, const char *name, int defaultYears, long long &lines, int &years);

}  // namespace bench
