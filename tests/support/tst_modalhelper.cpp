// The modal helper fails a test whose window does not come and closes the one that comes late; a
// failed check in its action closes the window and CHECKED ends the test there.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

class tst_ModalHelper : public QObject {
    Q_OBJECT
private slots:
    void windowNotComingFailsTheTestAndTheRunGoesOn()
    {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer took;
        took.start();
        probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/modal_probe"), {});
        QVERIFY(probe.waitForStarted());
        if (!probe.waitForFinished(30000)) {
            probe.kill();
            probe.waitForFinished();
            QFAIL("the probe blocked on the late window");
        }
        const QString out = QString::fromUtf8(probe.readAll());
        QVERIFY2(took.elapsed() < 10000, qPrintable(out));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 2);  // two failed test functions
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : ModalProbe::awaitsAWindowThatComesLate() no modal window came "
                                             "within 200 ms for onNextModal at modal_probe.cpp:")),
                 qPrintable(out));
        QVERIFY2(out.contains(
                     QStringLiteral("FAIL!  : ModalProbe::aFailedCheckInTheActionEndsTheTest() the action's check")),
                 qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("went on after the failed action")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("PASS   : ModalProbe::runsAfterwards()")), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(tst_ModalHelper)
#include "tst_modalhelper.moc"
