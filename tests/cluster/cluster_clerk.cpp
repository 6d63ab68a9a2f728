// One clerk of the cluster test and bench: a client of its own (data module, signed in as an
// administrator) entering and saving purchase receipts in the document window on the offscreen
// platform, over the servers of ZELVO_DB_HOST (its node first).
//   cluster_clerk DOCUMENTS LINES FIRST_GOODS GOODS STORE [PAUSE_MS]
// Document i takes LINES goods from FIRST_GOODS on, round the GOODS goods (barcodes 69 and eleven
// digits of the goods' number), quantity 1 each. Prints "saved BILL_NO SAVE_PRESSES" per document,
// "failed TEXT" for one given up, and at the end "ms TOTAL" and "save_ms" (the time in 保存 alone).
//   cluster_clerk mix STEPS GOODS STORE SEED
// Each step, drawn from SEED, enters a new receipt of goods 1..GOODS, or opens a stored receipt of the
// warehouse and adds a line to it, or deletes one; each 保存 or 删除 is pressed once. Prints "saved
// BILL_NO 1", "edited BILL_NO", "deleted BILL_NO", "refused TEXT" where the window told the clerk that
// another clerk changed or deleted the document first, and "failed TEXT" for any other failure.
#include "core/WindowCatalog.h"
#include "core/udm.h"
#include "documents/DocumentWindows.h"
#include "documents/uBaseBill.h"
#include "platform/ui/Editors.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

QString barcode(int goods) { return QStringLiteral("69%1").arg(goods, 11, 10, QLatin1Char('0')); }

void addLine(TfrmBaseBill &w, int goods)
{
    w.rbBarCode->click();
    w.edBarcode->setText(barcode(goods));
    w.edBarcodeKeyPress();
}

// What the window told the clerk after a 保存 or 删除 that did not go through.
void printFailure(const testsupport::ScriptedPrompter &prompter)
{
    const QString text = prompter.last().text.simplified();
    const bool raced = text.contains(QStringLiteral("已被其他用户删除"))
                       || text.contains(QStringLiteral("已被其他用户修改"));
    std::printf("%s %s：%s\n", raced ? "refused" : "failed", qPrintable(prompter.last().title), qPrintable(text));
}

// One of the newest stored receipts, reached with 上一张 from past it; false when there is none.
bool openStored(TfrmBaseBill &w, TfrmDM &dm, int store, QRandomGenerator &random)
{
    const db::Result ids =
        dm.FDConnection1.query(QStringLiteral(
                                   "select id from tb_in_out_main where in_store_id=? order by id desc limit 20"),
                               {store});
    if (ids.isEmpty())
        return false;
    w.billID = ids.value(int(random.bounded(ids.rowCount())), 0).toInt() + 1;
    w.btnForwardClick();
    return !w.isEmpty() && w.FDQuery1.active() && !w.FDQuery1.isEmpty();
}

int mix(TfrmBaseBill &w, TfrmDM &dm, testsupport::ScriptedPrompter &prompter, char **argv)
{
    const int steps = std::atoi(argv[2]), goods = std::atoi(argv[3]), store = std::atoi(argv[4]);
    QRandomGenerator random(quint32(std::atoi(argv[5])));
    for (int s = 0; s < steps; ++s) {
        const int what = int(random.bounded(10));
        const int notices = prompter.count(QStringLiteral("notice"));
        const int shown = int(prompter.shown.size());
        if (what < 4 || !openStored(w, dm, store, random)) {
            w.btnNewClick();
            if (!w.editing()) {
                printFailure(prompter);
                continue;
            }
            w.FDQuery1.setValue(QStringLiteral("in_store_id"), store);
            const int lines = 1 + int(random.bounded(goods));
            for (int l = 0; l < lines; ++l)
                addLine(w, 1 + int(random.bounded(goods)));
            const QString number = w.FDQuery1.field(QStringLiteral("bill_no")).asString();
            w.btnSaveClick();
            if (!w.editing() && prompter.count(QStringLiteral("notice")) == notices + 1)
                std::printf("saved %s 1\n", qPrintable(number));
            else
                printFailure(prompter);
        } else if (what < 8) {
            const QString number = w.FDQuery1.field(QStringLiteral("bill_no")).asString();
            w.btnEditClick();
            addLine(w, 1 + int(random.bounded(goods)));
            w.btnSaveClick();
            if (!w.editing() && prompter.count(QStringLiteral("notice")) == notices + 1)
                std::printf("edited %s\n", qPrintable(number));
            else
                printFailure(prompter);
        } else {
            const QString number = w.FDQuery1.field(QStringLiteral("bill_no")).asString();
            prompter.answers << true;
            w.btnDelClick();
            if (int(prompter.shown.size()) == shown + 1)  // the question alone
                std::printf("deleted %s\n", qPrintable(number));
            else
                printFailure(prompter);
        }
        if (w.editing())
            w.btnCancelClick();
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool mixed = argc == 6 && std::strcmp(argv[1], "mix") == 0;
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: cluster_clerk DOCUMENTS LINES FIRST_GOODS GOODS STORE [PAUSE_MS]\n"
                     "       cluster_clerk mix STEPS GOODS STORE SEED\n");
        return 2;
    }
    const int documents = std::atoi(argv[1]), lines = std::atoi(argv[2]), first = std::atoi(argv[3]),
              goods = std::atoi(argv[4]), store = std::atoi(argv[5]), pauseMs = argc > 6 ? std::atoi(argv[6]) : 0;
    QTemporaryDir dir;  // the window's layout store
    QDir::setCurrent(dir.path());
    testsupport::ScriptedPrompter prompter;
    TfrmDM dm;
    if (!dm.FDConnection1.isOpen()) {
        std::printf("failed %s\n", qPrintable(prompter.last().text));
        return 1;
    }
    dm.user = new TUser;
    dm.user->role_id = 1;
    dm.user->isSuper = true;
    dm.user->name = QStringLiteral("测试员");
    addDocumentWindows();
    std::unique_ptr<TfrmBaseBill> w(
        qobject_cast<TfrmBaseBill *>(windows::listMaker(QStringLiteral("TfrmBill_CGYK"))(nullptr)));
    w->show();
    if (mixed)
        return mix(*w, dm, prompter, argv);
    QElapsedTimer total;
    total.start();
    qint64 saveMs = 0;
    int next = 0;
    for (int d = 0; d < documents; ++d) {
        // a number that could not be drawn (its server went away) is drawn again on the next one
        int tries = 0;
        do {
            w->btnNewClick();
        } while (!w->editing() && ++tries < 5);
        if (!w->editing()) {
            std::printf("failed %s\n", qPrintable(prompter.last().text));
            std::fflush(stdout);
            continue;
        }
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), store);
        for (int l = 0; l < lines; ++l, ++next)
            addLine(*w, first + next % goods);
        const QString number = w->FDQuery1.field(QStringLiteral("bill_no")).asString();
        // a save that fails leaves the document on screen: the clerk presses 修改 and 保存 again
        int presses = 0;
        bool saved = false;
        while (!saved && presses < 4) {
            if (presses > 0)
                w->btnEditClick();
            const int notices = prompter.count(QStringLiteral("notice"));
            QElapsedTimer save;
            save.start();
            w->btnSaveClick();
            saveMs += save.elapsed();
            ++presses;
            saved = !w->editing() && prompter.count(QStringLiteral("notice")) == notices + 1;
        }
        if (saved) {
            std::printf("saved %s %d\n", qPrintable(number), presses);
        } else {
            std::printf("failed %s\n", qPrintable(prompter.last().text.simplified()));
            w->btnCancelClick();  // 新增 stays disabled until the clerk gives the document up
        }
        std::fflush(stdout);
        if (pauseMs > 0)
            QThread::msleep(unsigned(pauseMs));
    }
    std::printf("ms %lld\nsave_ms %lld\n", total.elapsed(), saveMs);
    return 0;
}
