// The record dialog base: buttons by state, save, save and new, cancel, the close question,
// changeCount and Enter moving the focus.

#include "BaseWindowsFixture.h"

#include "support/Checked.h"
#include "support/ModalHelper.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// The unique_ptr deletes the dialog when the test returns. nullptr means the dialog has no owner
// window.
std::unique_ptr<TfrmTestEdit> newDialog()
{
    return std::unique_ptr<TfrmTestEdit>(TfrmBaseEdit::create<TfrmTestEdit>(nullptr));
}

// Counts every tb_store row through the fixture's own connection, with no filter on del. A save
// therefore shows here only once it reached the database, not merely the dialog's dataset.
int storeCount(BaseWindowsFixture &f)
{
    return f.c->query(QStringLiteral("select count(*) from tb_store")).value(0, 0).toInt();
}

}  // namespace

class tst_BaseEdit : public QObject {
    Q_OBJECT
private slots:
    // The dialog opens at 734 by 522 with all three buttons disabled while browsing. Calling
    // btnSaveNewClick directly must then leave the state in Browse and show no box. Once FDQuery1
    // enters edit, all three buttons come on.
    void buttonsFollowTheState()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        auto d = newDialog();
        QVERIFY(d->FDQuery1.active());  // opendata ran on creation
        QCOMPARE(d->size(), QSize(734, 522));
        for (QPushButton *b : {d->btnsave, d->btncancel, d->btnSaveNew})
            QVERIFY(!b->isEnabled());
        d->btnSaveNewClick();  // not in edit: nothing
        QCOMPARE(d->FDQuery1.state(), db::Dataset::Browse);
        QCOMPARE(f.p.shown.size(), 0);
        d->FDQuery1.edit();
        for (QPushButton *b : {d->btnsave, d->btncancel, d->btnSaveNew})
            QVERIFY(b->isEnabled());
    }

    // With the buttons disabled, Enter cycles only between edtName and edtNo. In edit, the three
    // buttons join the cycle between them, in the order btnSaveNew, btncancel, btnsave.
    void enterMovesFocusAndWraps_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("buttons off") << false << QStringList{QStringLiteral("edtName"), QStringLiteral("edtNo")};
        QTest::newRow("buttons on") << true
                                    << QStringList{QStringLiteral("edtName"), QStringLiteral("btnSaveNew"),
                                                   QStringLiteral("btncancel"), QStringLiteral("btnsave"),
                                                   QStringLiteral("edtNo")};
    }
    void enterMovesFocusAndWraps()
    {
        QFETCH(bool, editing);
        QFETCH(QStringList, order);
        BaseWindowsFixture f;
        f.signIn(1);
        f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        auto d = newDialog();
        if (editing)
            d->FDQuery1.edit();
        d->show();
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        d->edtNo->setFocus();
        QStringList seen;
        // There is one Return per expected name. The last press must land back on edtNo, where the
        // focus started, which proves the cycle wraps.
        for (int i = 0; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            seen << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(seen, order);
        QVERIFY(d->isVisible());  // Enter does not press a button
        // Pressing Enter on a button only moved the focus past it, so no save was counted and no
        // box was shown.
        QCOMPARE(d->changeCount(), 0);
        QCOMPARE(f.p.shown.size(), 0);
    }

    void closeBoxAsks_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    // The close box with an unsaved inserted row asks exactly once. Yes closes the dialog. No
    // keeps it open in Insert with the typed name, after which btncancel closes it without a
    // second question. Either way nothing is stored.
    void closeBoxAsks()
    {
        QFETCH(bool, answer);
        BaseWindowsFixture f;
        f.signIn(1);
        auto d = newDialog();
        d->FDQuery1.append();
        d->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("一号库"));
        bool stillOpen = false;
        // onNextModal runs this once exec has the dialog up modally, so close and click act on the
        // running dialog.
        testsupport::onNextModal([&](QWidget *) {
            EndModal end{d.get()};
            // Queued before close, so the close question takes this answer from the fixture.
            f.p.answers = {answer};
            d->close();
            stillOpen = d->isVisible();
            if (stillOpen) {
                QCOMPARE(d->FDQuery1.state(), db::Dataset::Insert);
                QCOMPARE(d->FDQuery1.value(QStringLiteral("store_name")).toString(), QStringLiteral("一号库"));
                d->btncancel->click();
            }
        });
        CHECKED(QCOMPARE(d->exec(), int(QDialog::Rejected)));
        QCOMPARE(stillOpen, !answer);
        QCOMPARE(f.p.count(QStringLiteral("question")), 1);
        QCOMPARE(f.p.shown.first().title, QStringLiteral("退出"));
        QCOMPARE(f.p.shown.first().text, QStringLiteral("数据已修改尚未保存，确定要退出吗？"));
        // In both cases the insert is dropped: the dataset is back in Browse and no row reached
        // tb_store.
        QCOMPARE(d->FDQuery1.state(), db::Dataset::Browse);
        QCOMPARE(storeCount(f), 0);
    }

    // btncancel discards an edited name at once and asks nothing. Both the dataset value and the
    // stored row keep the old name, and no change is counted.
    void cancelThrowsChangesAwayWithoutAsking()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        const int id = f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        auto d = newDialog();
        d->FDQuery1.edit();
        d->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("改名"));
        testsupport::onNextModal([&](QWidget *) { d->btncancel->click(); });
        QCOMPARE(d->exec(), int(QDialog::Rejected));
        QCOMPARE(f.p.shown.size(), 0);
        QCOMPARE(d->FDQuery1.value(QStringLiteral("store_name")).toString(), QStringLiteral("一号库"));
        QCOMPARE(f.storeValue(id, QStringLiteral("store_name")).toString(), QStringLiteral("一号库"));
        QCOMPARE(d->changeCount(), 0);
    }

    // Each btnSaveNew posts the row, counts it and starts a fresh empty insert, so the dialog
    // stays open. Two saves give changeCount 2, two info boxes and two rows. The final cancel
    // drops only the empty third insert.
    void saveNewTwiceThenCancel()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        auto d = newDialog();
        d->FDQuery1.append();
        testsupport::onNextModal([&](QWidget *) {
            EndModal end{d.get()};
            d->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("甲库"));
            d->btnSaveNew->click();
            QCOMPARE(d->FDQuery1.state(), db::Dataset::Insert);
            QVERIFY(d->FDQuery1.value(QStringLiteral("store_name")).isNull());
            d->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("乙库"));
            d->btnSaveNew->click();
            QVERIFY(d->isVisible());
            d->btncancel->click();
        });
        CHECKED(QCOMPARE(d->exec(), int(QDialog::Rejected)));
        QCOMPARE(d->changeCount(), 2);
        QCOMPARE(f.p.count(QStringLiteral("info")), 2);
        QCOMPARE(f.p.shown.first().title, QStringLiteral("保存"));
        QCOMPARE(f.p.shown.first().text, QStringLiteral("保存成功!"));
        QCOMPARE(storeCount(f), 2);
    }

    // btnsave posts the inserted row, shows one info box and ends exec with Accepted.
    void saveClosesWithOk()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        auto d = newDialog();
        d->FDQuery1.append();
        d->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("一号库"));
        testsupport::onNextModal([&](QWidget *) { d->btnsave->click(); });
        QCOMPARE(d->exec(), int(QDialog::Accepted));
        QCOMPARE(d->changeCount(), 1);
        QCOMPARE(f.p.texts(QStringLiteral("info")), QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(storeCount(f), 1);
    }

    // A subclass check set to refuse (verifyResult false) fails without any error box. A store_no
    // that the database rejects shows one error box per click.
    void failedSaveKeepsTheDialogInEdit_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("errors");
        QTest::newRow("verifydata false") << QStringLiteral("verify") << 0;
        QTest::newRow("database error") << QStringLiteral("server") << 1;
    }
    void failedSaveKeepsTheDialogInEdit()
    {
        QFETCH(QString, fault);
        QFETCH(int, errors);
        BaseWindowsFixture f;
        f.signIn(1);
        auto d = newDialog();
        d->FDQuery1.append();
        d->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("一号库"));
        if (fault == QLatin1String("verify"))
            d->verifyResult = false;
        else
            d->FDQuery1.setValue(QStringLiteral("store_no"), QStringLiteral("12345678901234567890"));
        d->show();
        // Both save buttons are tried, so the error count doubles: 0 for the verify row and 2 for
        // the server row. Neither may count a change, close the dialog or leave Insert.
        for (QPushButton *b : {d->btnsave, d->btnSaveNew})
            b->click();
        QVERIFY(d->isVisible());
        QCOMPARE(d->FDQuery1.state(), db::Dataset::Insert);
        QCOMPARE(d->changeCount(), 0);
        QCOMPARE(f.p.count(QStringLiteral("error")), errors * 2);
        QCOMPARE(f.p.count(QStringLiteral("info")), 0);
        QCOMPARE(storeCount(f), 0);
        // Closes the dialog, which is still open, before the test ends.
        d->btncancel->click();
    }
};

// The failure count returned here is added to the others in the executable's main.
int runBaseEditTests(int argc, char **argv)
{
    tst_BaseEdit t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_baseedit.moc"
