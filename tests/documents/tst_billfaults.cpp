// A document's save under faults and races: a commit whose answer was lost, two clerks on one
// document, a server session that ended under the window.

#include "DocumentsFixture.h"
#include "support/Checked.h"
#include "support/CuttingProxy.h"
#include "support/SessionEnd.h"

#include <QLabel>
#include <QThread>

#include <thread>

namespace {
// Ends the data module's session from the server side, as a server restart does.
void killSession(DocumentsFixture &f) { testsupport::endSession(f.dm->FDConnection1, *f.c); }

// The data module's connection through the proxy, prepared as at start-up.
void throughProxy(DocumentsFixture &f, testsupport::CuttingProxy &proxy)
{
    f.dm->FDConnection1.open(proxy.through(f.t.options()));
    f.dm->initStoreGoods();
}
}  // namespace

class tst_BillFaults : public QObject {
    Q_OBJECT
private slots:
    // The commit went through but its answer was lost: the save finds the document stored by its
    // guid and takes it as saved; nothing is stored twice, also by a second save. The clerk reads
    // one message: no box about the lost connection beside the save's own.
    void aSaveWhoseCommitAnswerWasLostIsStoredOnce_data()
    {
        QTest::addColumn<bool>("serverBackAtOnce");
        QTest::newRow("server answers again at once") << true;
        QTest::newRow("server down till the next 修改") << false;
    }
    void aSaveWhoseCommitAnswerWasLostIsStoredOnce()
    {
        QFETCH(bool, serverBackAtOnce);
        DocumentsFixture f;
        testsupport::CuttingProxy proxy;
        throughProxy(f, proxy);
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        const int goods = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnNew->click();
        const QString guid = w->billGUID;
        const QString number = w->FDQuery1.value(QStringLiteral("bill_no")).toString();
        w->FDQuery1.setValue(QStringLiteral("in_store_id"), north);
        w->edQuantity->setValue(3);
        DocumentsFixture::scan(*w, QStringLiteral("6901"));
        proxy.cutAfterNextCommit();
        proxy.setRefusing(!serverBackAtOnce);
        w->btnSave->click();
        QCOMPARE(proxy.cuts(), 1);
        if (!serverBackAtOnce) {
            QCOMPARE(f.p.last().title, QStringLiteral("保存失败"));
            QVERIFY2(f.p.last().text.contains(QStringLiteral("无法确认是否已保存")), qPrintable(f.p.last().text));
            QVERIFY(w->fdDetail.updatesPending());
            proxy.setRefusing(false);
            w->btnEdit->click();  // settles first: stored, so taken as saved
            QVERIFY(!w->editing());
        }
        QCOMPARE(f.p.last().kind, QStringLiteral("notice"));
        QCOMPARE(f.p.last().text, QStringLiteral("采购入库\r\n【") + number + QStringLiteral("】\r\n保存成功!"));
        for (const testsupport::Shown &s : f.p.shown)
            QVERIFY2(s.title != QStringLiteral("连接数据库"), qPrintable(s.text));
        QCOMPARE(f.p.count(QStringLiteral("warning")), serverBackAtOnce ? 0 : 1);
        QVERIFY(!w->FDQuery1.updatesPending() && !w->fdDetail.updatesPending());
        QCOMPARE(w->billID, f.count(QStringLiteral("select id from tb_in_out_main where guid=?"), {guid}));
        w->btnEdit->click();
        w->FDQuery1.setValue(QStringLiteral("memo"), QStringLiteral("再存一次"));
        w->btnSave->click();
        QCOMPARE(f.p.last().kind, QStringLiteral("notice"));
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_main where guid=?"), {guid}), 1);
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_detail where guid=?"), {guid}), 1);
        QCOMPARE(f.c->scalar(QStringLiteral("select memo from tb_in_out_main where guid=?"), {guid}).toString(),
                 QStringLiteral("再存一次"));
        double q = 0, a = 0;
        f.dm->getGoodsStore(north, goods, q, a);
        QCOMPARE(q, 3.0);
    }

    // Two windows read one document; the later save finds it changed and refuses, keeping its
    // changes on the screen, whatever the two did to its lines.
    void theLaterOfTwoSavesOfOneDocumentIsRefused_data()
    {
        QTest::addColumn<QString>("first");   // what the first clerk saves
        QTest::addColumn<QString>("second");  // what the second one then tries
        QTest::newRow("both change a quantity") << "quantity"
                                                << "quantity";
        QTest::newRow("a line deleted, then edited") << "delete"
                                                     << "quantity";
        QTest::newRow("both add the same goods") << "add"
                                                 << "add";
        QTest::newRow("header changed, then a line") << "memo"
                                                     << "quantity";
    }
    void theLaterOfTwoSavesOfOneDocumentIsRefused()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        DocumentsFixture f;
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        const int g1 = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        const int g2 = f.addGoods(QStringLiteral("G2"), QStringLiteral("螺母"), QStringLiteral("6902"), 3);
        f.addGoods(QStringLiteral("G3"), QStringLiteral("垫片"), QStringLiteral("6903"), 1);
        const int doc = f.storeDocument(0, north, 0, {{g1, 1, 2}, {g2, 1, 3}}, QStringLiteral("A"));
        const QString guid = f.guidOf(doc);
        auto a = f.open(QStringLiteral("TfrmBill_CGYK"));
        auto b = f.open(QStringLiteral("TfrmBill_CGYK"));
        auto change = [](TfrmBaseBill &w, const QString &what, double quantity) {
            w.btnEdit->click();
            if (what == QLatin1String("quantity")) {
                w.fdDetail.first();
                w.fdDetail.edit();
                w.fdDetail.setValue(QStringLiteral("quantity"), quantity);
                w.fdDetail.post();
            } else if (what == QLatin1String("delete")) {
                w.fdDetail.first();
                w.fdDetail.remove();
            } else if (what == QLatin1String("add")) {
                DocumentsFixture::scan(w, QStringLiteral("6903"));
            } else {
                w.FDQuery1.setValue(QStringLiteral("memo"), QStringLiteral("改过"));
            }
            w.btnSave->click();
        };
        change(*a, first, 5);
        QCOMPARE(f.p.last().kind, QStringLiteral("notice"));
        const QString stored = f.c->scalar(QStringLiteral(
                                               "select group_concat(concat(goods_id, ':', quantity+0) order by id) "
                                               "from tb_in_out_detail where guid=?"),
                                           {guid})
                                   .toString();
        change(*b, second, 7);
        QCOMPARE(f.p.last().title, QStringLiteral("保存失败"));
        QVERIFY2(f.p.last().text.contains(QStringLiteral("已被其他用户修改")), qPrintable(f.p.last().text));
        QVERIFY(b->fdDetail.updatesPending() || b->FDQuery1.updatesPending());
        QCOMPARE(f.c->scalar(QStringLiteral("select group_concat(concat(goods_id, ':', quantity+0) order by id) "
                                            "from tb_in_out_detail where guid=?"),
                             {guid})
                     .toString(),
                 stored);
        // read again, the second window saves on top of the first one's save
        b->btnEdit->click();
        b->btnCancel->click();
        b->btnRefresh->click();
        change(*b, QStringLiteral("memo"), 0);
        QCOMPARE(f.p.last().kind, QStringLiteral("notice"));
    }

    // Another clerk deletes the document while this one saves a new line to it, either committing
    // first: no line is left without its document, and the balances are those of what stays.
    void aDeleteRacingASaveLeavesNoLineWithoutItsDocument_data()
    {
        QTest::addColumn<bool>("deleteFirst");
        QTest::newRow("the delete commits first: the save is refused") << true;
        QTest::newRow("the save commits first: the delete takes its lines") << false;
    }
    void aDeleteRacingASaveLeavesNoLineWithoutItsDocument()
    {
        QFETCH(bool, deleteFirst);
        DocumentsFixture f;
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        const int g1 = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        f.addGoods(QStringLiteral("G2"), QStringLiteral("螺母"), QStringLiteral("6902"), 3);
        const int doc = f.storeDocument(0, north, 0, {{g1, 4, 2}}, QStringLiteral("A"));
        const QString guid = f.guidOf(doc);
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        QCOMPARE(w->billID, doc);
        w->btnEdit->click();
        DocumentsFixture::scan(*w, QStringLiteral("6902"));
        // the other clerk's delete, as the window sends it, on a connection of its own
        auto other = f.t.connect();
        auto deleteDocument = [&] {
            other->exec(QStringLiteral("delete from tb_in_out_detail where guid=?"), {guid});
            other->exec(QStringLiteral("delete from tb_in_out_main where id=?"), {doc});
        };
        if (deleteFirst) {
            db::Transaction t(*other);
            deleteDocument();
            std::thread later([&] {
                QThread::msleep(300);  // the save waits for the document's lock meanwhile
                t.commit();
            });
            w->btnSave->click();
            later.join();
            QCOMPARE(f.p.last().title, QStringLiteral("保存失败"));
            QVERIFY2(f.p.last().text.contains(QStringLiteral("已被其他用户删除")), qPrintable(f.p.last().text));
        } else {
            db::Transaction held(f.dm->FDConnection1);  // the save's commit, held back
            w->btnSave->click();
            QCOMPARE(f.p.last().kind, QStringLiteral("notice"));
            std::thread racing([&] {
                db::Transaction t(*other);
                deleteDocument();  // waits for the save's locks
                t.commit();
            });
            QThread::msleep(300);
            held.commit();
            racing.join();
        }
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_main where guid=?"), {guid}), 0);
        QCOMPARE(f.count(QStringLiteral("select count(*) from tb_in_out_detail where guid=?"), {guid}), 0);
        const QString kept = QStringLiteral(
            "select concat_ws('|', count(*), group_concat(concat_ws(',', store_id, "
            "goods_id, stock_quantity+0e0, moves) order by store_id, goods_id)) "
            "from tb_stock_balance");
        const QString before = f.c->scalar(kept).toString();
        f.c->exec(QStringLiteral("call sp_stock_rebuild()"));
        QCOMPARE(f.c->scalar(kept).toString(), before);
        double q = 0, a = 0;
        f.dm->getGoodsStore(north, g1, q, a);
        QCOMPARE(q, 0.0);
    }

    // The server ended the window's session (a restart) under a stored document: every button of the
    // window works on a new session, the log word included.
    void everyButtonWorksAfterTheSessionEnded_data()
    {
        QTest::addColumn<QString>("button");
        for (const char *b :
             {"btnFirst", "btnForward", "btnNext", "btnLast", "btnNew", "btnEdit", "btnDel", "btnRefresh", "btnclose"})
            QTest::newRow(b) << QString::fromLatin1(b);
    }
    void everyButtonWorksAfterTheSessionEnded()
    {
        QFETCH(QString, button);
        DocumentsFixture f;
        const int north = f.addStore(QStringLiteral("01"), QStringLiteral("北库"));
        const int g1 = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("6901"), 2);
        f.storeDocument(0, north, 0, {{g1, 1, 2}}, QStringLiteral("A"));
        f.storeDocument(0, north, 0, {{g1, 2, 4}}, QStringLiteral("B"));
        f.storeDocument(0, north, 0, {{g1, 3, 6}}, QStringLiteral("C"));
        auto w = f.open(QStringLiteral("TfrmBill_CGYK"));
        w->btnForward->click();  // the middle one: every move is possible
        CHECKED(killSession(f));
        // the first statement after the loss is the log row's insert, inside the log dataset's post:
        // the new session must leave that dataset (and the company record) as they are
        QSignalSpy logReset(&f.dm->user_log, &db::Dataset::reset);
        QSignalSpy companyReset(&f.dm->fdCompany, &db::Dataset::reset);
        f.p.answers << false;  // the delete's question
        auto *b = w->findChild<QToolButton *>(button);
        QVERIFY(b && b->isEnabled());
        b->click();
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
        QCOMPARE(logReset.count(), 0);
        QCOMPARE(companyReset.count(), 0);
        // the session is a new one and prepared
        QCOMPARE(f.dm->FDConnection1.scalar(QStringLiteral("select count(*) from temp_store_goods")).toInt(), 0);
        if (button == QLatin1String("btnEdit")) {
            QVERIFY(w->editing());
            w->FDQuery1.setValue(QStringLiteral("memo"), QStringLiteral("重连后"));
            w->btnSave->click();
            QCOMPARE(f.p.last().kind, QStringLiteral("notice"));
        }
        if (button == QLatin1String("btnNew")) {
            w->FDQuery1.setValue(QStringLiteral("in_store_id"), north);
            DocumentsFixture::scan(*w, QStringLiteral("6901"));
            w->btnSave->click();
            QCOMPARE(f.p.last().kind, QStringLiteral("notice"));
        }
        CHECKED(killSession(f));
        w.reset();  // the window goes, writing its log word on yet another session
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
        QVERIFY(f.log(QStringLiteral("采购入库")).contains(QStringLiteral("关闭")));
    }
};

int runBillFaultsTests(int argc, char **argv)
{
    tst_BillFaults t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_billfaults.moc"
