// A test run that waits for a modal window which never comes, then opens one late, and one whose
// action fails a check; tst_modalhelper runs it and reads how it ended.
#include "support/ModalHelper.h"

#include <QDialog>
#include <QTest>

class ModalProbe : public QObject {
    Q_OBJECT
private slots:
    void awaitsAWindowThatComesLate()
    {
        bool acted = false;
        testsupport::onNextModal([&](QWidget *) { acted = true; }, 200);
        QTest::qWait(600);
        QDialog late;
        late.exec();  // blocks for good unless the helper closes it
        QVERIFY(!acted);
    }

    void aFailedCheckInTheActionEndsTheTest()
    {
        testsupport::onNextModal([](QWidget *) { QFAIL("the action's check"); });
        QDialog d;
        CHECKED(d.exec());  // blocks for good unless the helper closes it
        qInfo("went on after the failed action");
    }

    void runsAfterwards() { QVERIFY(true); }
};

QTEST_MAIN(ModalProbe)
#include "modal_probe.moc"
