// The splash window: its parts, the date format it sets, the run it starts once, and its close by window text.
#include "LauncherFixture.h"
#include "launcher/uStart.h"
#include "platform/os/ShortDateFormat.h"
#include "platform/os/WindowHandover.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

using launcher::TfrmStart;

// Each slot builds its own LauncherFixture and ScriptedPrompter, so every splash under test has a
// fresh program folder, database and file server, and its prompts can be counted.
class TestFrmStart : public QObject {
    Q_OBJECT
private slots:
    void init();
    void splashParts();
    void setsUserShortDateFormat();
    void startsClientFromItsFolderOnce();
    void fetchShowsBars();
    void failureShowsErrorAndKeepsSplash();
    void closesWhenAskedByWindowText();
    void closeMessageWithoutListener();
    void listenerTakesOverOnlyALeftOverName();

private:
    // The locale file sits in a directory that lives as long as the test object. init deletes it
    // before every slot, so no slot sees a format left by another.
    QString localeFile() const { return m_home.path() + QStringLiteral("/locale.ini"); }
    QTemporaryDir m_home;
};

void TestFrmStart::init() { QFile::remove(localeFile()); }

void TestFrmStart::splashParts()
{
    LauncherFixture f;
    testsupport::ScriptedPrompter prompter;
    TfrmStart w(f.setup());
    QCOMPARE(w.windowTitle(), QStringLiteral("frmStart"));
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    // These values pin the layout: an outline covering the whole 562x360 window, a 150x150 image,
    // and two 480-wide bars that stay hidden until a download shows them.
    QCOMPARE(w.size(), QSize(562, 360));
    QCOMPARE(w.palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(w.font().pixelSize(), 13);
    QCOMPARE(w.Shape1->geometry(), QRect(0, 0, 562, 360));
    QCOMPARE(w.cxImage1->geometry(), QRect(192, 88, 150, 150));
    QVERIFY(!w.cxImage1->pixmap().isNull());
    QCOMPARE(w.lblTS->pos(), QPoint(40, 267));
    QCOMPARE(w.lblTS->text(), QStringLiteral("正在启动软件，请稍候......"));
    QCOMPARE(w.pb1->geometry().topLeft(), QPoint(40, 292));
    QCOMPARE(w.pb2->geometry().topLeft(), QPoint(40, 325));
    QCOMPARE(w.pb1->width(), 480);
    QCOMPARE(w.pb2->width(), 480);
    QVERIFY(w.pb1->isHidden());
    QVERIFY(w.pb2->isHidden());
    // The 100 ms timer is already running after construction. Once the client has started it is
    // found stopped, as startsClientFromItsFolderOnce checks.
    QCOMPARE(w.Timer1->interval(), 100);
    QVERIFY(w.Timer1->isActive());
}

void TestFrmStart::setsUserShortDateFormat()
{
    // A different user format is set first, so the read-back after construction shows that the
    // splash itself wrote yyyy-MM-dd.
    os::setUserShortDateFormat(localeFile(), QStringLiteral("dd/MM/yyyy"));
    QCOMPARE(os::userShortDateFormat(localeFile()), QStringLiteral("dd/MM/yyyy"));
    LauncherFixture f;
    testsupport::ScriptedPrompter prompter;
    launcher::UpdaterSetup setup = f.setup();
    // Points the splash at the test's own file, the one read back below.
    setup.localeFile = localeFile();
    TfrmStart w(setup);
    QCOMPARE(os::userShortDateFormat(localeFile()), QStringLiteral("yyyy-MM-dd"));
}

void TestFrmStart::startsClientFromItsFolderOnce()
{
    LauncherFixture f;
    testsupport::ScriptedPrompter prompter;
    // the client records its arguments and its current folder
    const QString marker = f.path(QStringLiteral("client-ran"));
    {
        QFile client(f.client());
        QVERIFY(client.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The script appends its argument count and working folder to the marker. A second start
        // would add a second line and break the comparison below, and "0 " followed by the folder
        // means it got no arguments and ran in the test's current folder.
        client.write("#!/bin/sh\necho \"$# $(pwd)\" >> '" + marker.toUtf8() + "'\n");
        client.close();
        client.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    TfrmStart w(f.setup());
    w.show();
    QTRY_VERIFY(QFile::exists(marker));
    // The extra wait gives a repeated start time to show up in the marker before it is checked.
    QTest::qWait(300);
    QVERIFY(!w.Timer1->isActive());
    QCOMPARE(LauncherFixture::readFile(marker).trimmed(), QByteArray("0 ") + QDir::currentPath().toUtf8());
    QVERIFY(w.pb1->isHidden());
    QVERIFY(w.pb2->isHidden());
    QCOMPARE(w.lblTS->text(), QStringLiteral("正在启动软件，请稍候......"));
    QVERIFY(w.isVisible());  // waits for the client to close it
    QCOMPARE(prompter.shown.size(), 0);
}

void TestFrmStart::fetchShowsBars()
{
    LauncherFixture f;
    testsupport::ScriptedPrompter prompter;
    // a.bin, absent locally and dated a day back, is fetched, while b.bin has no modify time and
    // is skipped. Both rows still count, so the first bar ends at 2 of 2, and the second bar,
    // hidden again afterwards, keeps a.bin's 30000 bytes.
    f.serve(QStringLiteral("a.bin"), LauncherFixture::pattern(30000), f.now.addDays(-1));
    f.serve(QStringLiteral("b.bin"), "b", QDateTime());
    TfrmStart w(f.setup());
    w.show();
    QTRY_VERIFY(w.updater()->clientStarted());
    QVERIFY(w.pb1->isVisible());
    QCOMPARE(w.pb1->maximum(), 2);
    QCOMPARE(w.pb1->value(), 2);
    QVERIFY(w.pb2->isHidden());
    QCOMPARE(w.pb2->maximum(), 30000);
    QCOMPARE(w.pb2->value(), 30000);
    QCOMPARE(w.lblTS->text(), QStringLiteral("a.bin下载成功......"));
    QCOMPARE(prompter.shown.size(), 0);
}

void TestFrmStart::failureShowsErrorAndKeepsSplash()
{
    LauncherFixture f;
    testsupport::ScriptedPrompter prompter;
    // The filepath climbs out of the program folder, so the run stops before any download and its
    // error, which names that path, reaches the prompter exactly once.
    f.addRow(QStringLiteral("a.bin"), f.now.addDays(-1), QStringLiteral("../a.bin"), f.http.url("/a.bin"),
             QString(64, QLatin1Char('0')));
    TfrmStart w(f.setup());
    w.show();
    QTRY_COMPARE(prompter.count(QStringLiteral("error")), 1);
    QCOMPARE(prompter.last().text, w.updater()->lastError());
    QVERIFY(prompter.last().text.contains(QLatin1String("../a.bin")));
    QVERIFY(!w.updater()->clientStarted());
    // A failure leaves the splash on screen with no client started.
    QVERIFY(w.isVisible());
}

void TestFrmStart::closesWhenAskedByWindowText()
{
    LauncherFixture f;
    testsupport::ScriptedPrompter prompter;
    TfrmStart w(f.setup());
    w.show();
    QTRY_VERIFY(w.updater()->clientStarted());
    QVERIFY(w.isVisible());
    // Goes through the local socket named by window text rather than through the widget. The call
    // returns false when nobody listens under that text, as the next test shows.
    QVERIFY(os::sendCloseMessage(QStringLiteral("frmStart")));
    QTRY_VERIFY(!w.isVisible());
}

void TestFrmStart::closeMessageWithoutListener()
{
    // Before any splash exists, nothing listens as frmStart, and a listener under a different text
    // does not answer in its place.
    QVERIFY(!os::sendCloseMessage(QStringLiteral("frmStart")));
    os::WindowTextListener other(QStringLiteral("frmOther"));
    QVERIFY(other.listen());
    QVERIFY(!os::sendCloseMessage(QStringLiteral("frmStart")));
}

void TestFrmStart::listenerTakesOverOnlyALeftOverName()
{
    // a name left behind by a program that ended without closing it
    QFile leftOver(QDir::tempPath() + QLatin1Char('/') + os::windowTextSocketName(QStringLiteral("frmStart")));
    QVERIFY(leftOver.open(QIODevice::WriteOnly));
    leftOver.close();
    os::WindowTextListener first(QStringLiteral("frmStart"));
    // listen succeeds although a file already stands at its name.
    QVERIFY(first.listen());
    os::WindowTextListener second(QStringLiteral("frmStart"));
    QVERIFY(!second.listen());  // a live one is not taken over
    QSignalSpy asked(&first, &os::WindowTextListener::closeRequested);
    QVERIFY(os::sendCloseMessage(QStringLiteral("frmStart")));
    // The message reaches the first listener and is counted exactly once.
    QTRY_COMPARE(asked.count(), 1);
}

int runFrmStartTests(int argc, char **argv)
{
    // qExec runs every private slot, calling init before each, and returns non-zero when a slot
    // fails. main adds this result to the updater tests' result.
    TestFrmStart t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_frmstart.moc"
