// The company dialog: spin editors 0 to 10, save only after a change and with the right, the data
// module's record read again so rounding uses the new decimals at once, a failed save in "错误".

#include "AdminFixture.h"

#include "masterdata/uCompany.h"
#include "platform/ui/DBEditors.h"
#include "platform/ui/PropertyGrid.h"

#include <QPushButton>
#include <memory>

namespace {

std::unique_ptr<TfrmCompany> company()
{
    return std::unique_ptr<TfrmCompany>(TfrmBaseEdit::create<TfrmCompany>(nullptr));
}

}  // namespace

class tst_Company : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a value set on an editor with the value the editor keeps. Values past either
    // end are clamped, so 11 becomes 10 and -1 becomes 0. A fraction is rounded to the nearest
    // whole number, so 2.6 becomes 3.
    void spinEditorsTakeZeroToTen_data()
    {
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("kept");
        QTest::newRow("0") << 0.0 << 0.0;
        QTest::newRow("10") << 10.0 << 10.0;
        QTest::newRow("11") << 11.0 << 10.0;
        QTest::newRow("-1") << -1.0 << 0.0;
        QTest::newRow("2.6") << 2.6 << 3.0;
    }
    void spinEditorsTakeZeroToTen()
    {
        QFETCH(double, typed);
        QFETCH(double, kept);
        AdminFixture f;
        f.signIn(1);
        auto w = company();
        // The same row is checked on all three decimal editors, since each of them is expected to
        // hold the same 0 to 10 range.
        for (ui::DBSpinEdit *e : {w->edtQuantitySize, w->edtPriceSize, w->edtAmountSize}) {
            e->setValue(typed);
            QCOMPARE(e->value(), kept);
        }
    }

    // Opening and closing the dialog without a change must leave save and cancel disabled and
    // save-and-new hidden. It must also show both tabs and the stored company name.
    void nothingTypedNothingToSave()
    {
        AdminFixture f;
        f.signIn(1);
        auto w = company();
        w->show();
        QVERIFY(!w->btnsave->isEnabled());
        QVERIFY(!w->btncancel->isEnabled());
        QVERIFY(w->btnSaveNew->isHidden());
        QCOMPARE(w->cxPageControl1->tabText(0), QStringLiteral("基础信息"));
        QCOMPARE(w->cxPageControl1->tabText(1), QStringLiteral("单据前缀"));
        QCOMPARE(w->edtCompanyName->text(), QStringLiteral("我的公司"));
        w->reject();
        QVERIFY(!w->isVisible());
        // No "question" prompt is counted, so reject() on an unchanged record closes the dialog
        // without asking for confirmation.
        QCOMPARE(f.p.count(QStringLiteral("question")), 0);
    }

    // Before the save, formatFloat(2.567, 1) gives 2.57. After quantity_size is saved as 0, the
    // same call gives 3.0, while kind 2 still gives 2.57. So the data module takes the saved value
    // straight after the save rather than keeping its earlier copy.
    void savedDecimalsRoundAtOnce()
    {
        AdminFixture f;
        f.signIn(1);
        QCOMPARE(f.dm->formatFloat(2.567, 1), 2.57);
        auto w = company();
        w->show();
        // Setting a value through the editor counts as a change, and that change is what enables
        // save.
        w->edtQuantitySize->setValue(0);
        QVERIFY(w->btnsave->isEnabled());
        w->btnsave->click();
        QCOMPARE(f.p.last().title, QStringLiteral("保存"));
        QCOMPARE(f.p.last().text, QStringLiteral("保存成功!"));
        QCOMPARE(w->result(), int(QDialog::Accepted));
        // A changeCount() of 1 marks the one successful save; the failed-save test below expects
        // 0.
        QCOMPARE(w->changeCount(), 1);
        QCOMPARE(f.scalar(QStringLiteral("select quantity_size from tb_company")).toInt(), 0);
        QCOMPARE(f.dm->formatFloat(2.567, 1), 3.0);
        QCOMPARE(f.dm->formatFloat(2.567, 2), 2.57);
    }

    // Typing "X" after the prefix stored in the grid saves "CGYKX". Yet getBillNo(0, 2026-01-05)
    // must still start with "CGYK20260105", so a saved prefix does not change the bill numbers.
    void prefixesAreSavedButNumbersKeepTheirs()
    {
        AdminFixture f;
        f.signIn(1);
        auto w = company();
        w->show();
        // The prefix editor is found by field name in the property grid. The qobject_cast gives
        // null when that editor is not a line edit, and QVERIFY(e) stops the test in that case.
        auto *e = qobject_cast<ui::DBLineEdit *>(w->cxDBVerticalGrid1->editorOf(QStringLiteral("CGYK_mark")));
        QVERIFY(e);
        // Focus is set before keyClicks so the typing reaches the editor the way a user's typing
        // would.
        e->setFocus();
        QTest::keyClicks(e, QStringLiteral("X"));
        w->btnsave->click();
        QCOMPARE(f.scalar(QStringLiteral("select CGYK_mark from tb_company")).toString(), QStringLiteral("CGYKX"));
        QVERIFY(f.dm->getBillNo(0, QDate(2026, 1, 5)).startsWith(QStringLiteral("CGYK20260105")));
    }

    // This sign-in withholds the edit right on the company module. A change followed by save is
    // refused with the permission title and text, the dialog stays open, the record stays in edit
    // mode, and contact in tb_company is still null.
    void saveNeedsTheEditRight()
    {
        AdminFixture f;
        f.signInOn(QStringLiteral("公司信息"), false);
        auto w = company();
        w->show();
        w->edtContact->setFocus();
        QTest::keyClicks(w->edtContact, QStringLiteral("Wang"));
        w->btnsave->click();
        QCOMPARE(f.p.last().title, QStringLiteral("权限验证失败"));
        QCOMPARE(f.p.last().text, QStringLiteral("您没有操作此项目的权限！"));
        QVERIFY(w->isVisible());
        QVERIFY(w->FDQuery1.editing());
        QVERIFY(f.scalar(QStringLiteral("select contact from tb_company")).isNull());
        // The refused save leaves the record editing, so the test cancels the edit itself before
        // the dialog is destroyed.
        w->FDQuery1.cancel();
    }

    void failedSaveShowsTheErrorAndStays()
    {
        AdminFixture f;
        f.signIn(1);
        // The trigger rejects every update of tb_company with its own message_text. The save
        // therefore fails inside the database, and the test can find that text in the "错误" info
        // box.
        f.c->exec(
            QStringLiteral("create trigger tr_company_refuse before update on tb_company for each row "
                           "signal sqlstate '45000' set message_text = '公司记录被锁定'"));
        auto w = company();
        w->show();
        w->edtTel->setFocus();
        QTest::keyClicks(w->edtTel, QStringLiteral("123"));
        w->btnsave->click();
        QCOMPARE(f.p.last().kind, QStringLiteral("info"));
        QCOMPARE(f.p.last().title, QStringLiteral("错误"));
        QVERIFY(f.p.last().text.contains(QStringLiteral("公司记录被锁定")));
        QVERIFY(w->isVisible());
        // After the failed save the typed text is still in the editor and changeCount() stays 0,
        // so nothing counts as saved.
        QCOMPARE(w->edtTel->text(), QStringLiteral("123"));
        QCOMPARE(w->changeCount(), 0);
        w->FDQuery1.cancel();
    }
};

// Runs every slot of tst_Company with QTest::qExec and the given command line, and returns its
// result, which is 0 when every test passed.
int runCompanyTests(int argc, char **argv)
{
    tst_Company t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_company.moc"
