// One clerk of the cluster test and bench: a client of its own (data module, signed in as an
// administrator) entering and saving purchase receipts in the document window on the offscreen
// platform, over the servers of ZELVO_DB_HOST (its node first).
//   cluster_clerk DOCUMENTS LINES FIRST_GOODS GOODS STORE [PAUSE_MS]
// Document i takes LINES goods from FIRST_GOODS on, round the GOODS goods (barcodes 69 and eleven
// digits of the goods' number), quantity 1 each. Prints "saved BILL_NO SAVE_PRESSES" per document,
// "failed TEXT" for one given up, and at the end "ms TOTAL" and "save_ms" (the time in 保存 alone).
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
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 6) {
        std::fprintf(stderr, "usage: cluster_clerk DOCUMENTS LINES FIRST_GOODS GOODS STORE [PAUSE_MS]\n");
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
        w->rbBarCode->click();
        for (int l = 0; l < lines; ++l, ++next) {
            w->edBarcode->setText(QStringLiteral("69%1").arg(first + next % goods, 11, 10, QLatin1Char('0')));
            w->edBarcodeKeyPress();
        }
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
        if (saved)
            std::printf("saved %s %d\n", qPrintable(number), presses);
        else
            std::printf("failed %s\n", qPrintable(prompter.last().text.simplified()));
        std::fflush(stdout);
        if (pauseMs > 0)
            QThread::msleep(unsigned(pauseMs));
    }
    std::printf("ms %lld\nsave_ms %lld\n", total.elapsed(), saveMs);
    return 0;
}
