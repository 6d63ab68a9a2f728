/*
 * Drives the sales-issue window through its new, barcode and save steps and times them, and sends
 * the same statements straight over a connection as a floor to compare against. SignedIn sets up
 * the data module with an administrator user and registers the document windows. Because
 * m_signedIn is declared before m_window, it is built before BillSave's constructor makes its
 * window. runOverFill sets up the offscreen application, a scratch working folder, the server and
 * the filled database, then hands a connection to the bench body. saveIssues and the raw functions
 * both work through goods numbers in blocks of kLines.
 */
#include "BillSave.h"

#include "BenchCommon.h"

#include "core/WindowCatalog.h"
#include "core/uFunction.h"
#include "core/udm.h"
#include "documents/DocumentWindows.h"
#include "documents/uBaseBill.h"
#include "platform/os/HeapReuse.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

namespace bench {

SignedIn::SignedIn() : m_prompter(std::make_unique<testsupport::ScriptedPrompter>())
{
    m_dm = std::make_unique<TfrmDM>();
    m_dm->user = new TUser;
    m_dm->user->role_id = 1;
    m_dm->user->isSuper = true;
    m_dm->user->name = QStringLiteral("测试员");
    addDocumentWindows();
}

SignedIn::~SignedIn() = default;

int runOverFill(const char *name, int argc, char **argv, const std::function<int(db::Connection &)> &body)
{
    os::keepFreedMemory();  // as the client does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // The working folder is a temporary one, which is removed when dir is destroyed as the
    // function returns.
    QDir::setCurrent(dir.path());
    // With no argument the fill is 1,000,000 lines; an argument that parses to zero or less prints
    // the usage line and returns 2.
    const long long lines = argc > 1 ? parseCount(argv[1]) : 1000000;
    if (lines <= 0) {
        std::fprintf(stderr, "usage: %s [LINES]\n", name);
        return 2;
    }
    try {
        Server server;
        std::printf("%s: %lld lines, server %s\n\n", name, lines, qPrintable(server.describe()));
        Database d(server);
        auto c = d.connect();
        // A reused database already holds its lines, so only a fresh one is filled, with one year
        // of lines ending this month.
        if (!d.reused())
            fill(*c, FillOptions::endingThisMonth(lines, 1));
        std::printf("\n");
        // Done before body runs, so the data module of any window the body makes connects to this
        // database.
        d.exportToEnvironment();
        return body(*c);
    } catch (const db::Error &e) {
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(e.text()));
        return 1;
    }
}

BillSave::BillSave()
{
    // Makes the window by its class name with no owner; qobject_cast gives null if the made window
    // is not a TfrmBaseBill.
    m_window.reset(qobject_cast<TfrmBaseBill *>(windows::listMaker(QStringLiteral("TfrmBill_XSCK"))(nullptr)));
    m_window->show();
}

BillSave::~BillSave() = default;

BillSave::Figures BillSave::saveIssues(int count, int first)
{
    std::vector<double> entry, save;
    // first moves on by kLines per issue: with count 7 and first 1, the issues use goods 1–100,
    // 101–200, … 601–700, and next comes back as 701.
    for (int i = 0; i < count; ++i, first += kLines) {
        TfrmBaseBill &w = *m_window;
        entry.push_back(elapsedMs([&] {
            w.btnNewClick();
            w.FDQuery1.setValue(QStringLiteral("out_store_id"), kStore);
            for (int g = first; g < first + kLines; ++g) {
                // The barcode is 69 followed by the goods number padded to 11 digits, so goods 42
                // gives 6900000000042.
                w.edBarcode->setText(QStringLiteral("69") + QStringLiteral("%1").arg(g, 11, 10, QLatin1Char('0')));
                w.edBarcodeKeyPress();
            }
        }));
        // a line short of stock is asked about: go on
        m_signedIn.prompter().answers = QList<bool>(kLines, true);
        // Notices are counted before the save, so that exactly one new notice afterwards can mark
        // success.
        const int notices = m_signedIn.prompter().count(QStringLiteral("notice"));
        save.push_back(elapsedMs([&] { w.btnSaveClick(); }));
        // A window still editing, or any change in notices other than one more, means the save
        // failed; the last prompt's text goes into the error.
        if (w.editing() || m_signedIn.prompter().count(QStringLiteral("notice")) != notices + 1)
            throw db::Error(QStringLiteral("the save did not go through: ") + m_signedIn.prompter().last().text);
    }
    // Cleared so that the scripted yes answers do not carry over into later prompts.
    m_signedIn.prompter().answers.clear();
    return {median(entry), median(save), first};
}

void BillSave::rawSave(db::Connection &c, int first)
{
    rawChecks(c, first);
    rawInserts(c, first);
}

void BillSave::rawChecks(db::Connection &c, int first)
{
    // what a stored version of the document holds of each goods (none for a new one)
    c.query(QStringLiteral("select d.goods_id, sum(d.quantity) from tb_in_out_detail d join tb_in_out_main h "
                           "on h.guid=d.guid where h.guid=? group by d.goods_id"),
            {newGuid()});
    for (int g = first; g < first + kLines; ++g) {
        // For each goods, the stock procedure is called and its temporary table read, one pair per
        // line.
        c.exec(QStringLiteral("call sp_store_goods(%1,0,%2)").arg(kStore).arg(g));
        c.query(QStringLiteral("select * from  temp_store_goods where store_id=%1 and goods_id=%2").arg(kStore).arg(g));
    }
}

void BillSave::rawInserts(db::Connection &c, int first)
{
    // bill_no is the guid's first 16 characters.
    const QString guid = newGuid();
    db::Transaction t(c);
    c.exec(QStringLiteral("insert into tb_in_out_main (create_date, sign, out_store_id, bill_no, guid) values (now(), "
                          "11, ?, ?, ?)"),
           {kStore, guid.left(16), guid});
    // the lines in one statement, as the window's dataset sends them, reading back their ids
    QStringList rows;
    QVariantList params;
    for (int g = first; g < first + kLines; ++g) {
        rows << QStringLiteral("(?,?,?,?,?,?)");
        // Each line holds goods g, the guid, quantity 1, price 2, amount 2 and the sales-issue
        // reason.
        params << g << guid << 1 << 2 << 2 << QStringLiteral("销售出库");
    }
    c.query(QStringLiteral("insert into tb_in_out_detail (goods_id, guid, quantity, price, amount, out_reason) values ")
                + rows.join(QLatin1Char(',')) + QStringLiteral(" returning id"),
            params);
    // The header and the lines are committed together, so a failure before this point leaves
    // neither stored.
    t.commit();
}

}  // namespace bench
