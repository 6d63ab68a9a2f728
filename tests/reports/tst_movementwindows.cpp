// The movement windows: every class in the catalog with its caption and strip, the nets of the goods
// summaries per member, the red rows of the details, the key box and the category tree.

#include "QueriesFixture.h"
#include "StandIns.h"

#include "reports/MovementDetails.h"
#include "reports/MovementSummaries.h"
#include "reports/ReportWindows.h"

#include "platform/ui/DBTreeView.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace movement;

namespace {

// Makes the window registered under className in the catalog, shows it and sets a one-day period
// of 1 May 2022, the day every test document in this file is dated; returns null when the catalog
// has no maker for the name.
template <class W>
std::unique_ptr<W> shown(const QString &className)
{
    const windows::ListMaker make = windows::listMaker(className);
    if (!make)
        return nullptr;
    // The made window has no parent and is owned by the unique_ptr, so it is destroyed when the
    // test's pointer goes out of scope.
    std::unique_ptr<W> w(dynamic_cast<W *>(make(nullptr)));
    w->show();
    w->cxDateEdit1->setDate(QDate(2022, 5, 1));
    w->cxDateEdit2->setDate(QDate(2022, 5, 1));
    return w;
}

// Finds an edit's caption by looking among all descendants of its parent for the label whose buddy
// it is; returns an empty string when no label points at it.
QString labelOf(QWidget *edit)
{
    for (QLabel *l : edit->parentWidget()->findChildren<QLabel *>())
        if (l->buddy() == edit)
            return l->text();
    return {};
}

double value(db::Dataset &q, int row, const QString &field)
{
    // Reads the field by its column index at the given row, so the query's current row stays where
    // it is.
    return q.valueAt(row, q.field(field).index()).toDouble();
}

}  // namespace

class tst_MovementWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Both registrations must come before any test, because shown looks windows up by class
        // name in the catalog they fill.
        addReportWindows();
        addStandIns();
    }

    void everyWindowIsInTheCatalogWithItsCaptionAndStrip_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("keyLabel");
        QTest::addColumn<bool>("category");
        // One data row per summary member and per detail member, each named by its class name;
        // detail rows use the picker label as their key label.
        for (const SummaryMember *m : summaries)
            QTest::newRow(m->className) << QString::fromLatin1(m->className) << QString::fromUtf8(m->caption)
                                        << QString::fromUtf8(m->keyLabel) << (m->category != Category::None);
        for (const DetailMember *m : details)
            QTest::newRow(m->className) << QString::fromLatin1(m->className) << QString::fromUtf8(m->caption)
                                        << QString::fromUtf8(m->pickerLabel) << (m->category != Category::None);
    }
    void everyWindowIsInTheCatalogWithItsCaptionAndStrip()
    {
        QFETCH(QString, className);
        QFETCH(QString, caption);
        QFETCH(QString, keyLabel);
        QFETCH(bool, category);
        QueriesFixture &f = freshFixture();
        auto w = shown<TfrmBaseReport>(className);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(labelOf(w->edStore), keyLabel);
        // Only members with a category get an edClass box.
        QCOMPARE(w->edClass != nullptr, category);
        // The window opens with an empty query, before any run.
        QVERIFY(w->FDQuery1.isEmpty());
        // Opening the window logs exactly one 浏览 entry under its caption.
        QCOMPARE(f.log(caption), QStringList{QStringLiteral("浏览")});
    }

    void goodsSummaryNetsPerMember_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("net");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("amount");
        // stock-in line 5.126 / 10.555, stock-out line 2 / 3.3333, company decimals 2
        QTest::newRow("CGHPHZ in-out unrounded") << "TfrmReportCGHPHZ"
                                                 << "hj" << 3.126 << 7.2217;
        // XSHPHZ nets the other way: 2 − 5.126 = −3.126 and 3.3333 − 10.555 = −7.2217, rounded to
        // the two company decimals as −3.13 and −7.22.
        QTest::newRow("XSHPHZ sale-th rounded") << "TfrmReportXSHPHZ"
                                                << "HJ" << -3.13 << -7.22;
        // SCHPHZ keeps the in-minus-out direction of CGHPHZ but rounds it, 3.126 to 3.13 and
        // 7.2217 to 7.22.
        QTest::newRow("SCHPHZ in-out rounded") << "TfrmReportSCHPHZ"
                                               << "HJ" << 3.13 << 7.22;
        // LYHPHZ nets out minus in, as XSHPHZ does, and rounds the same way.
        QTest::newRow("LYHPHZ out-in rounded") << "TfrmReportLYHPHZ"
                                               << "HJ" << -3.13 << -7.22;
    }
    void goodsSummaryNetsPerMember()
    {
        QFETCH(QString, className);
        QFETCH(QString, net);
        QFETCH(double, quantity);
        QFETCH(double, amount);
        QueriesFixture &f = freshFixture();
        auto w = shown<TfrmMovementSummary>(className);
        // x is the member's own document type; its counterpart is x + 10, so the two lines of G1
        // fall on opposite sides of the net.
        const int x = w->member.x;
        const int g = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"));
        const int g2 = f.addGoods(QStringLiteral("G2"), QStringLiteral("螺母"));
        f.addDoc(x, QStringLiteral("2022-05-01 00:00:00"), QVariant(), QVariant(), g, 5.126, 10.555);
        f.addDoc(x + 10, QStringLiteral("2022-05-01 10:00:00"), QVariant(), QVariant(), g, 2, 3.3333);
        // G2 gets only an x + 10 line, which shows on which side that type counts.
        f.addDoc(x + 10, QStringLiteral("2022-05-01 10:00:00"), QVariant(), QVariant(), g2, 1, 1);  // one type only
        w->cxButton1->click();
        // One row per goods, G1 and G2.
        QCOMPARE(w->FDQuery1.recordCount(), 2);
        QVERIFY(w->FDQuery1.locate(QStringLiteral("goods_id"), g));
        const int r = w->FDQuery1.row();
        QCOMPARE(value(w->FDQuery1, r, net + QStringLiteral("_quantity")), quantity);
        QCOMPARE(value(w->FDQuery1, r, net + QStringLiteral("_amount")), amount);
        QVERIFY(w->FDQuery1.locate(QStringLiteral("goods_id"), g2));
        // The lone x + 10 line of quantity 1 nets to +1 when the sums entry at firstBand carries x
        // + 10 as its sign, and to −1 otherwise.
        const double sign = w->member.sums[w->member.firstBand].sign == x + 10 ? 1 : -1;
        QCOMPARE(value(w->FDQuery1, w->FDQuery1.row(), net + QStringLiteral("_quantity")), sign * 1);
        // the sums are shown as stored, the bands in the member's order
        const int col = w->cxGrid1->columnOf(QLatin1String(w->member.sums[0].prefix) + QStringLiteral("_quantity"));
        QVERIFY(col >= 0);
        // The quantity column of the first sums entry sits under the band named by that same
        // entry.
        QCOMPARE(w->cxGrid1->bands().at(w->cxGrid1->column(col).band).caption,
                 QString::fromUtf8(w->member.sums[0].band));
        // For each member tested, band 3 is the total band 合计.
        QCOMPARE(w->cxGrid1->bands().at(3).caption, QStringLiteral("合计"));
    }

    void summaryKeyBoxUsesTheLastPickOnlyWhileItHoldsText()
    {
        QueriesFixture &f = freshFixture();
        const int a = f.addDepart(QStringLiteral("一车间"));
        const int b = f.addDepart(QStringLiteral("二车间"));
        const int g = f.addGoods(QStringLiteral("G"), QStringLiteral("货"));
        // Department a gets a type-2 line and b a type-12 line, both for goods g on the same day.
        f.addDoc(2, QStringLiteral("2022-05-01 09:00:00"), QVariant(), a, g, 1, 1);
        f.addDoc(12, QStringLiteral("2022-05-01 09:00:00"), QVariant(), b, g, 1, 1);
        auto w = shown<TfrmReportDepartHZ>(QStringLiteral("TfrmReportDepartHZ"));
        // Picking b fills the box with its name and keeps its id for the run.
        pickThrough(w->edStore, b);
        QCOMPARE(w->edStore->text(), QStringLiteral("二车间"));
        w->cxButton1->click();
        // Only b's row is left once its id filters the run.
        QCOMPARE(w->FDQuery1.recordCount(), 1);
        QCOMPARE(w->FDQuery1.field(QStringLiteral("depart_name")).asString(), QStringLiteral("二车间"));
        // b's single line of quantity 1 counts negative in this member's net.
        QCOMPARE(w->FDQuery1.field(QStringLiteral("hj_quantity")).asFloat(), -1.0);
        pickThrough(w->edStore, 0);  // a cancelled pick keeps the earlier one
        QCOMPARE(w->edStore->text(), QStringLiteral("二车间"));
        // Clearing the box drops the filter, so both departments come back.
        w->edStore->clear();
        w->cxButton1->click();
        QCOMPARE(w->FDQuery1.recordCount(), 2);
        w->edStore->setText(QStringLiteral("二"));  // typed: the id of the last pick applies again
        w->cxButton1->click();
        // One row again: the run filters by b's id from the last pick, not by the typed text.
        QCOMPARE(w->FDQuery1.recordCount(), 1);
    }

    void summaryKeyTypedWithoutPickFindsNothing()
    {
        QueriesFixture &f = freshFixture();
        const int cust = f.addCustomer(QStringLiteral("甲公司"));
        const int g = f.addGoods(QStringLiteral("G"), QStringLiteral("货"));
        f.addDoc(0, QStringLiteral("2022-05-01 09:00:00"), cust, QVariant(), g, 1, 1);
        auto w = shown<TfrmReportGYSHZ>(QStringLiteral("TfrmReportGYSHZ"));
        // The full customer name is typed, but with no pick there is no id behind it.
        w->edStore->setText(QStringLiteral("甲公司"));
        w->cxButton1->click();
        // Typed text alone filters every row out instead of finding the customer.
        QCOMPARE(w->FDQuery1.recordCount(), 0);
        w->edStore->clear();
        w->cxButton1->click();
        // With the box empty, the customer's single line is listed.
        QCOMPARE(w->FDQuery1.recordCount(), 1);
    }

    void categoryTreeNarrowsToTheChosenCategoryAndBelow()
    {
        QueriesFixture &f = freshFixture();
        const int hw = f.addClass(QStringLiteral("tb_goods_class"), QStringLiteral("000001"), QStringLiteral("五金"));
        const int food = f.addClass(QStringLiteral("tb_goods_class"), QStringLiteral("000002"), QStringLiteral("食品"));
        // G1 falls under 五金 and G2 under 食品, and each gets one line for the same department.
        const int g1 = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), hw);
        const int g2 = f.addGoods(QStringLiteral("G2"), QStringLiteral("大米"), food);
        const int dep = f.addDepart(QStringLiteral("一车间"));
        f.addDoc(3, QStringLiteral("2022-05-01 09:00:00"), QVariant(), dep, g1, 1, 1);
        f.addDoc(13, QStringLiteral("2022-05-01 09:00:00"), QVariant(), dep, g2, 1, 1);
        auto w = shown<TfrmReportLYHPMX>(QStringLiteral("TfrmReportLYHPMX"));
        w->edClass->button()->click();
        QVERIFY(w->dxDBTreeView1->isVisible());
        // The node is found by the category's key, food.
        QTreeWidgetItem *node = w->dxDBTreeView1->itemOfKey(food);
        QVERIFY(node);
        w->dxDBTreeView1->setCurrentItem(node);
        // The double-click picks the node: the tree hides and its name goes into the box.
        emit w->dxDBTreeView1->nodeDoubleClicked(node);
        QVERIFY(!w->dxDBTreeView1->isVisible());
        QCOMPARE(w->edClass->text(), QStringLiteral("食品"));
        w->cxButton1->click();
        // Only goods of the picked category, 大米, remain.
        QCOMPARE(w->FDQuery1.recordCount(), 1);
        QCOMPARE(w->FDQuery1.field(QStringLiteral("goods_name")).asString(), QStringLiteral("大米"));
        w->edClass->clear();
        w->cxButton1->click();
        // With the box emptied, both goods are listed again.
        QCOMPARE(w->FDQuery1.recordCount(), 2);
    }

    void closingWithTheTreeOpenIsSafe()
    {
        freshFixture();
        auto w = shown<TfrmReportGYSMX>(QStringLiteral("TfrmReportGYSMX"));
        // The window must be active so that the opened tree can take the focus.
        w->activateWindow();
        w->edClass->button()->click();
        QVERIFY(w->dxDBTreeView1->isVisible());
        // The short wait lets the focus move to the tree before it is checked.
        QTest::qWait(50);
        QVERIFY(w->dxDBTreeView1->hasFocus());
        // The test passes when destroying the window while the focused tree is still open ends
        // without failing.
        w.reset();
    }

    void detailDrawsOnlyTheRedTypeRedInEveryColumn_data()
    {
        QTest::addColumn<QString>("className");
        // One data row per detail member, named by its class name.
        for (const DetailMember *m : details)
            QTest::newRow(m->className) << QString::fromLatin1(m->className);
    }
    void detailDrawsOnlyTheRedTypeRedInEveryColumn()
    {
        QFETCH(QString, className);
        QueriesFixture &f = freshFixture();
        auto w = shown<TfrmMovementDetail>(className);
        const int x = w->member.x;
        const int cust = f.addCustomer(QStringLiteral("甲公司"));
        const int dep = f.addDepart(QStringLiteral("一车间"));
        const int g = f.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"));
        // The member's own type x is dated 08:00 and its counterpart x + 10 09:00, so the type-x
        // line comes first.
        f.addDoc(x, QStringLiteral("2022-05-01 08:00:00"), cust, dep, g, 1, 1);
        f.addDoc(x + 10, QStringLiteral("2022-05-01 09:00:00"), cust, dep, g, 2, 2);
        w->cxButton1->click();
        QCOMPARE(w->FDQuery1.recordCount(), 2);
        const int signCol = w->cxGrid1->columnOf(QStringLiteral("sign"));
        // The sign column drives the colour, but it is neither shown nor printed.
        QVERIFY(!w->cxGrid1->column(signCol).visible);
        QVERIFY(!w->cxGrid1->printableColumns().contains(signCol));
        for (int r = 0; r < 2; ++r) {
            const bool red = w->FDQuery1.valueAt(r, w->FDQuery1.field(QStringLiteral("sign")).index()).toInt()
                             == w->member.redSign;
            // The red row is 0 when the member's red type is x and 1 otherwise, following the time
            // order of the two lines.
            QCOMPARE(red, r == (w->member.redSign == x ? 0 : 1));
            for (int c = 0; c < w->cxGrid1->columnCount(); ++c)
                QCOMPARE(w->cxGrid1->cellTextColor(r, c),
                         red ? QColor(255, 0, 0) : w->cxGrid1->palette().color(QPalette::Text));
        }
        // the key name column first in the partner and department members, after the goods in the others
        const int key = w->cxGrid1->columnOf(keyNameField(w->member.rows));
        // Members that pick goods place the key name at visual index 4; the others place it at 0.
        QCOMPARE(w->cxGrid1->visualIndex(key), w->member.picker == Key::Goods ? 4 : 0);
        QCOMPARE(w->cxGrid1->column(key).caption, QString::fromUtf8(w->member.keyCaption));
    }
};

int runMovementWindowTests(int argc, char **argv)
{
    // Runs every slot of the class through QTest::qExec with the given arguments and returns its
    // result, nonzero when a test failed.
    tst_MovementWindows t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_movementwindows.moc"
