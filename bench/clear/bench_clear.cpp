// The clearing of the documents of a large database (bench_clear [LINES], default 1,000,000 lines
// over one year ending this month) through its window, with its progress box, next to floors measured
// in the same run: the two deletes with the stock triggers dropped, and the clearing's server call
// alone. The floors run in transactions that are rolled back; the window's clearing is kept. Prints
// figures; asserts nothing. The server: see bench::Server.

#include "BenchCommon.h"
#include "BillSave.h"

#include "masterdata/uClearData.h"
#include "platform/ui/ProgressDialog.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace bench;

namespace {

// ms of the statements in one transaction, rolled back after the clock stops
double rolledBack(db::Connection &c, const QStringList &statements)
{
    c.exec(QStringLiteral("START TRANSACTION"));
    const double ms = elapsedMs([&] {
        for (const QString &s : statements)
            c.exec(s);
    });
    c.exec(QStringLiteral("ROLLBACK"));
    return ms;
}

}  // namespace

int main(int argc, char **argv)
{
    return runOverFill("bench_clear", argc, argv, [](db::Connection &c) {
        const long long lines = c.scalar(QStringLiteral("SELECT COUNT(*) FROM tb_in_out_detail")).toLongLong();
        printCount("document lines", lines);
        printCount("documents", c.scalar(QStringLiteral("SELECT COUNT(*) FROM tb_in_out_main")).toLongLong());

        const std::vector<Trigger> triggers = dropTriggers(c);
        const double bare = rolledBack(c, {QStringLiteral("DELETE FROM tb_in_out_main"),
                                           QStringLiteral("DELETE FROM tb_in_out_detail")});
        restoreTriggers(c, triggers);
        const double call = rolledBack(c, {QStringLiteral("CALL sp_clear_data(0, 0, 0, 0, 0, 0, 0, 1, 0)")});

        SignedIn signedIn;
        testsupport::ScriptedPrompter &prompter = signedIn.prompter();
        std::unique_ptr<TfrmClearData> w(TfrmBaseEdit::create<TfrmClearData>(nullptr));
        w->show();
        w->cbBill->setChecked(true);
        prompter.answers << true;
        QSet<int> values;
        int seen = 0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<ui::ProgressDialog *>(QApplication::activeModalWidget())) {
                ++seen;
                if (box->bar()->maximum() > 0)
                    values << box->bar()->value();
            }
        });
        watch.start(50);
        const double window = elapsedMs([&] { w->btnsave->click(); });
        watch.stop();
        if (prompter.last().text != QStringLiteral("清除数据执行成功!")) {
            std::fprintf(stderr, "bench_clear: the clearing failed: %s\n", qPrintable(prompter.last().text));
            return 1;
        }

        print("floor: the two deletes with the stock triggers dropped", bare);
        print("the clearing's call alone (sp_clear_data, documents)", call);
        printAgainst("clearing of the documents in its window, with its box", window, bare, "-");
        printCount("  times the box was looked at (every 50 ms)", seen);
        printCount("  different places of its bar seen (of 1000)", values.size());
        printCount("document lines left",
                   c.scalar(QStringLiteral("SELECT COUNT(*) FROM tb_in_out_detail")).toLongLong());
        return 0;
    });
}
