// A list window over 100,000 warehouse rows: time to open and show the first page, time of a
// find-panel search, and the floor (the client API reading the same rows). Prints medians.
// Server: ZELVO_TEST_SOCKET / ZELVO_TEST_USER / ZELVO_TEST_PASSWORD (as the tests).

#include "core/uBaseList.h"
#include "core/udm.h"
#include "platform/ui/Grid.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

const int kRows = 100000;
const QString kSql = QStringLiteral("select * from tb_store where del=0 order by id");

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
    void opendata() override { FDQuery1.open(mainSql); }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());  // layouts go to a scratch folder
    try {
        testsupport::TestDatabase t;
        t.exportToEnvironment();
        testsupport::ScriptedPrompter p;
        auto c = t.connect();
        c->exec(QStringLiteral("insert into tb_store (create_date, store_no, store_name, pym, is_stop, del) "
                               "select now(), lpad(seq, 6, '0'), concat('仓库', seq), concat('CK', seq), seq % 50 = 0, 0 "
                               "from seq_1_to_%1").arg(kRows));
        TfrmDM dm;
        dm.user = new TUser;
        dm.user->role_id = 1;
        dm.user->isSuper = true;
        dm.user->name = QStringLiteral("bench");

        const int runs = 5;
        std::vector<double> floor, open, find, findNone;
        for (int i = 0; i < runs; ++i)
            floor.push_back(timeMs([&] {
                db::Result r = dm.FDConnection1.query(kSql);
                if (r.rowCount() != kRows)
                    throw db::Error(QStringLiteral("unexpected row count"));
            }));
        for (int i = 0; i < runs; ++i) {
            std::unique_ptr<TfrmBenchList> w;
            open.push_back(timeMs([&] {
                w.reset(TfrmBaseList::create<TfrmBenchList>(nullptr));
                w->show();
                w->cxGrid1->view()->repaint();
                QApplication::processEvents();
            }));
            if (w->FDQuery1.recordCount() != kRows)
                throw db::Error(QStringLiteral("the window did not read every row"));
            const QString texts[] = {QStringLiteral("仓库4242"), QStringLiteral("CK99999"), QStringLiteral("不存在")};
            for (int k = 0; k < 3; ++k) {
                (k == 2 ? findNone : find).push_back(timeMs([&] {
                    w->cxGrid1->setFindText(texts[k]);
                    w->cxGrid1->applyFind();
                    w->cxGrid1->view()->repaint();
                }));
                w->cxGrid1->setFindText(QString());
                w->cxGrid1->applyFind();
            }
        }
        const double f = median(floor), o = median(open);
        std::printf("rows: %d\n", kRows);
        std::printf("floor (db::Connection::query of the same rows): %.1f ms\n", f);
        std::printf("open and show the first page:                   %.1f ms (%.2f x floor; target <= 2)\n", o, o / f);
        std::printf("find-panel search with matches:                 %.1f ms (target < 200)\n", median(find));
        std::printf("find-panel search without a match:              %.1f ms (target < 200)\n", median(findNone));
    } catch (const db::Error &e) {
        std::fprintf(stderr, "bench_list: %s\n", e.text().toUtf8().constData());
        return 1;
    }
    return 0;
}
