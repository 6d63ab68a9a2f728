#pragma once
// Saving 100-line sales issues through the document window, with the stock check of each line,
// and the same statements sent straight: shared by the document and the stock benchmarks.
// The data module connects through ZELVO_DB_* (bench::Database::exportToEnvironment first).

#include "platform/db/Connection.h"

#include <functional>
#include <memory>

class TfrmBaseBill;
class TfrmDM;

namespace testsupport {
class ScriptedPrompter;
}

namespace bench {

// The data module signed in as an administrator, the document windows registered and message
// boxes answered by the test prompter: what a bench needs before it makes a window.
class SignedIn {
public:
    SignedIn();
    ~SignedIn();
    SignedIn(const SignedIn &) = delete;
    SignedIn &operator=(const SignedIn &) = delete;
    testsupport::ScriptedPrompter &prompter() { return *m_prompter; }

private:
    std::unique_ptr<testsupport::ScriptedPrompter> m_prompter;
    std::unique_ptr<TfrmDM> m_dm;
};

// main() of a bench driving windows over the large fill: `name [LINES]` (default 1,000,000 lines
// over one year ending this month) on the offscreen platform; the server, the database filled
// unless reused and named to the data module, then body with a connection of its own, which
// returns the exit code; 2 for a wrong argument, 1 for a database error.
int runOverFill(const char *name, int argc, char **argv, const std::function<int(db::Connection &)> &body);

class BillSave {
public:
    static const int kLines = 100;
    static const int kStore = 3;

    BillSave();
    ~BillSave();
    TfrmBaseBill &window() { return *m_window; }

    struct Figures {
        double entry = 0;  // median of entering the 100 lines by barcode
        double save = 0;   // median of the save with its stock checks
        int next = 1;      // the first goods not used yet
    };
    // Enters and saves `count` issues of goods first, first + 100, ...; throws db::Error when a
    // save did not go through.
    Figures saveIssues(int count, int first);

    // The statements of one such save sent straight over c: the stock check of each line, then
    // header and lines in one transaction; and each of the two parts alone.
    static void rawSave(db::Connection &c, int first);
    static void rawChecks(db::Connection &c, int first);
    static void rawInserts(db::Connection &c, int first);

private:
    SignedIn m_signedIn;
    std::unique_ptr<TfrmBaseBill> m_window;
};

}  // namespace bench
