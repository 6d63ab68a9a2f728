// The update run: which rows are fetched, how they are fetched, and what a failure leaves behind.
#include "LauncherFixture.h"
#include "support/Checked.h"
#include "launcher/HttpSession.h"
#include "core/InstallSettings.h"

#include <algorithm>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using launcher::TUpdater;

namespace {
// The local modification time, compared with the fixture clock after a download.
QDateTime mtime(const QString &path) { return QFileInfo(path).lastModified(); }
// Lists every entry sorted by name, hidden ones included, so any temporary or partial file left
// behind changes the comparison.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
}  // namespace

class TestUpdater : public QObject {
    Q_OBJECT
private slots:
    // Fixes the default locale, so any locale-dependent text produced during a run is compared
    // against fixed strings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void emptyListStartsClientAtOnce();
    void currentFileIsNotFetched_data();
    void currentFileIsNotFetched();
    void newerFileIsFetched_data();
    void newerFileIsFetched();
    void missingFile_data();
    void missingFile();
    void emptyModifyTimeIsNeverFetched();
    void piecesAndRanges_data();
    void piecesAndRanges();
    void serverIgnoringRangeSendsAllAtOnce();
    void futureModifyTimeIsFetchedAtEveryStart();
    void missingFolderFails();
    void redirectIsFollowedWithCookies();
    void refusedDownloadKeepsOldFile_data();
    void refusedDownloadKeepsOldFile();
    void targetPath_data();
    void targetPath();
    void unsafePathStopsRun_data();
    void unsafePathStopsRun();
    void linkedTargetIsLeftUntouched_data();
    void linkedTargetIsLeftUntouched();
    void hugeAnnouncedLengthIsRefused();
    void endlessDownloadStopsAtItsDeadline();
    void redirectFromHttpsMayNotGoDown();
    void downloadLimitsAreSettings_data();
    void downloadLimitsAreSettings();
    void digestMissingOrMalformedStopsRun_data();
    void digestMissingOrMalformedStopsRun();
    void ownProgramIsNotReplaced();
    void databaseFailureStopsRun();
    void remainingMegabytes_data();
    void remainingMegabytes();
    void downloadedProgramsAreExecutable_data();
    void downloadedProgramsAreExecutable();
    void aClientThatCannotStartStopsTheRunWithAMessage();
};

void TestUpdater::emptyListStartsClientAtOnce()
{
    LauncherFixture f;
    TUpdater u(f.setup());
    QSignalSpy bars(&u, &TUpdater::barsShown);
    QSignalSpy status(&u, &TUpdater::statusChanged);
    QSignalSpy rows(&u, &TUpdater::rowsStarted);
    QVERIFY(u.run());
    QVERIFY(u.clientStarted());
    QCOMPARE(bars.count(), 0);
    QCOMPARE(status.count(), 0);
    QCOMPARE(rows.count(), 1);
    // rowsStarted carries the row count as its first argument, which is 0 here.
    QCOMPARE(rows.at(0).at(0).toInt(), 0);
    QVERIFY(f.http.requests().isEmpty());
}

void TestUpdater::currentFileIsNotFetched_data()
{
    QTest::addColumn<int>("fileMsec");  // local file time after the row's time
    QTest::newRow("same second") << 0;
    // 700 ms past the row's second still counts as current, because the comparison ignores the
    // fraction below a second.
    QTest::newRow("same second, fraction cut") << 700;
    QTest::newRow("local newer") << 5000;
}

void TestUpdater::currentFileIsNotFetched()
{
    QFETCH(int, fileMsec);
    LauncherFixture f;
    const QDateTime rowTime(QDate(2024, 3, 1), QTime(8, 30, 15));
    CHECKED(f.writeFile(QStringLiteral("a.bin"), "old", rowTime.addMSecs(fileMsec)));
    f.serve(QStringLiteral("a.bin"), "new", rowTime);
    TUpdater u(f.setup());
    QSignalSpy bars(&u, &TUpdater::barsShown);
    QSignalSpy status(&u, &TUpdater::statusChanged);
    QSignalSpy done(&u, &TUpdater::rowDone);
    QVERIFY2(u.run(), qPrintable(u.lastError()));
    QVERIFY(u.clientStarted());
    QCOMPARE(bars.count(), 0);
    QCOMPARE(status.count(), 0);
    // rowDone still fires once for a row that needs no download.
    QCOMPARE(done.count(), 1);
    QVERIFY(f.http.requests().isEmpty());
    QCOMPARE(LauncherFixture::readFile(f.path(QStringLiteral("a.bin"))), QByteArray("old"));
}

void TestUpdater::newerFileIsFetched_data()
{
    QTest::addColumn<int>("fileMsec");  // local file time relative to the row's time
    QTest::newRow("one second older") << -1000;
    // Worked case: the row is at 08:30:15 and the local copy at 08:30:14.700. At whole seconds 14
    // < 15, so the file is fetched, unlike the +700 row above.
    QTest::newRow("older by a fraction across the second") << -300;
    QTest::newRow("a week older") << -7 * 86400 * 1000;
}

void TestUpdater::newerFileIsFetched()
{
    QFETCH(int, fileMsec);
    LauncherFixture f;
    const QDateTime rowTime(QDate(2024, 3, 1), QTime(8, 30, 15));
    CHECKED(f.writeFile(QStringLiteral("a.bin"), "old", rowTime.addMSecs(fileMsec)));
    f.serve(QStringLiteral("a.bin"), "new content", rowTime);
    TUpdater u(f.setup());
    QSignalSpy bars(&u, &TUpdater::barsShown);
    QVERIFY2(u.run(), qPrintable(u.lastError()));
    QCOMPARE(bars.count(), 1);
    QCOMPARE(LauncherFixture::readFile(f.path(QStringLiteral("a.bin"))), QByteArray("new content"));
    QCOMPARE(mtime(f.path(QStringLiteral("a.bin"))), f.now);  // the time of the download
    QVERIFY(u.clientStarted());
}

void TestUpdater::missingFile_data()
{
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<bool>("fetched");
    // A missing local file is fetched only when the row's time is fewer than 1000 days before the
    // fixture clock: 999 and 1 fetch, while 1000 and 1001 do not.
    QTest::newRow("999 days ago") << 999 << true;
    QTest::newRow("yesterday") << 1 << true;
    QTest::newRow("exactly 1000 days ago") << 1000 << false;
    QTest::newRow("1001 days ago") << 1001 << false;
}

void TestUpdater::missingFile()
{
    QFETCH(int, daysAgo);
    QFETCH(bool, fetched);
    LauncherFixture f;
    f.serve(QStringLiteral("a.bin"), "content", f.now.addDays(-daysAgo));
    TUpdater u(f.setup());
    QVERIFY2(u.run(), qPrintable(u.lastError()));
    QCOMPARE(QFileInfo::exists(f.path(QStringLiteral("a.bin"))), fetched);
    // A skipped row makes no request at all, not even a HEAD.
    QCOMPARE(f.http.requests().isEmpty(), !fetched);
    QVERIFY(u.clientStarted());
}

void TestUpdater::emptyModifyTimeIsNeverFetched()
{
    LauncherFixture f;
    // serve stores SQL null for an invalid time, and such a row is skipped even though no local
    // copy exists.
    f.serve(QStringLiteral("a.bin"), "content", QDateTime());
    TUpdater u(f.setup());
    QVERIFY2(u.run(), qPrintable(u.lastError()));
    QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("a.bin"))));
    QVERIFY(f.http.requests().isEmpty());
    QVERIFY(u.clientStarted());
}

void TestUpdater::piecesAndRanges_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<QByteArray>>("ranges");
    QTest::addColumn<QStringList>("remaining");
    // Pieces are 20480 bytes, and the last piece asks for an open-ended range. For example, 20481
    // bytes needs (20481+20479)/20480 = 2 GETs: 0-20479, then 20480-.
    QTest::newRow("one byte") << 1 << QList<QByteArray>{"bytes=0-"} << QStringList{QStringLiteral("0")};
    QTest::newRow("exactly one piece") << 20480 << QList<QByteArray>{"bytes=0-"} << QStringList{QStringLiteral("0")};
    QTest::newRow("one byte over a piece") << 20481 << QList<QByteArray>{"bytes=0-20479", "bytes=20480-"}
                                           << QStringList{QStringLiteral("0"), QStringLiteral("0")};
    QTest::newRow("two megabytes") << 2 * 1048576
                                   << QList<QByteArray>{"bytes=0-20479", "bytes=20480-40959"}  // first two
                                   << QStringList{QStringLiteral("1.98"), QStringLiteral("1.96")};
}

void TestUpdater::piecesAndRanges()
{
    QFETCH(int, size);
    QFETCH(QList<QByteArray>, ranges);
    QFETCH(QStringList, remaining);
    LauncherFixture f;
    const QByteArray body = LauncherFixture::pattern(size);
    // The local copy, dated three days back, is older than the row's one-day-back time, so the
    // file is fetched.
    CHECKED(f.writeFile(QStringLiteral("a.bin"), "old", f.now.addDays(-3)));
    f.serve(QStringLiteral("a.bin"), body, f.now.addDays(-1));
    TUpdater u(f.setup());
    QSignalSpy status(&u, &TUpdater::statusChanged);
    QSignalSpy started(&u, &TUpdater::fileStarted);
    QSignalSpy progress(&u, &TUpdater::fileProgress);
    QVERIFY2(u.run(), qPrintable(u.lastError()));

    QCOMPARE(LauncherFixture::readFile(f.path(QStringLiteral("a.bin"))), body);
    const QList<TestHttpServer::Request> requests = f.http.requests();
    // The download opens with a HEAD that carries no Range, before any ranged GET.
    QCOMPARE(requests.first().method, QByteArray("HEAD"));
    QVERIFY(requests.first().range.isEmpty());
    const QList<QByteArray> seen = f.http.ranges("/files/a.bin");
    // Ceiling division: 2 MiB gives (2097152+20479)/20480 = 103 pieces, the last one holding 8192
    // bytes.
    const int pieces = (size + 20479) / 20480;
    QCOMPARE(seen.size(), pieces);
    QCOMPARE(seen.mid(0, ranges.size()), ranges);
    if (pieces > 1)
        QCOMPARE(seen.last(), QByteArray("bytes=") + QByteArray::number(qint64(pieces - 1) * 20480) + '-');
    for (const TestHttpServer::Request &r : requests) {
        QCOMPARE(r.accept, QByteArray(launcher::HttpSession::acceptHeader()));
        QCOMPARE(r.userAgent, QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    }

    QCOMPARE(started.count(), 1);
    // fileStarted carries the file's full size, the same figure the second bar's maximum shows in
    // the splash test.
    QCOMPARE(started.at(0).at(0).toLongLong(), qint64(size));
    // the end of every piece, in order; a piece slow enough moves the bar in between as well
    QList<qint64> moved;
    for (const QList<QVariant> &p : progress)
        moved << p.at(0).toLongLong();
    QVERIFY(std::is_sorted(moved.begin(), moved.end()));
    for (int i = 0; i < pieces; ++i)
        QVERIFY(moved.contains(std::min(qint64(i + 1) * 20480, qint64(size))));
    QCOMPARE(moved.last(), qint64(size));
    QStringList texts;
    for (const QList<QVariant> &s : status)
        texts << s.at(0).toString();
    // The first status text announces the download. One remaining-MB text follows per finished
    // piece, then a final 0MB text, then the success text.
    QCOMPARE(texts.first(), QStringLiteral("发现新版本,正在下载a.bin,请勿关闭程序....."));
    for (int i = 0; i < remaining.size(); ++i)
        QCOMPARE(texts.at(1 + i), QStringLiteral("正在下载a.bin;剩余") + remaining.at(i) + QStringLiteral("MB"));
    QCOMPARE(texts.at(texts.size() - 2), QStringLiteral("正在下载a.bin;剩余0MB"));
    QCOMPARE(texts.last(), QStringLiteral("a.bin下载成功......"));
    // Only the finished file remains, with no partial or temporary file beside it.
    QCOMPARE(entries(f.dir.path()), QStringList{QStringLiteral("a.bin")});
}

void TestUpdater::serverIgnoringRangeSendsAllAtOnce()
{
    LauncherFixture f;
    const QByteArray body = LauncherFixture::pattern(50000);
    TestHttpServer::Resource r;
    r.body = body;
    r.ignoreRange = true;
    f.http.add("/a.bin", r);
    // The digest is stored in upper case, so digests are matched regardless of hex case.
    f.addRow(QStringLiteral("a.bin"), f.now.addDays(-1), QStringLiteral("a.bin"), f.http.url("/a.bin"),
             QString::fromLatin1(LauncherFixture::sha256(body).toUpper()));
    TUpdater u(f.setup());
    QVERIFY2(u.run(), qPrintable(u.lastError()));
    // Only the first ranged GET is sent: a 200 reply carrying the whole body completes the file at
    // once.
    QCOMPARE(f.http.ranges("/a.bin"), QList<QByteArray>{"bytes=0-20479"});
    QCOMPARE(LauncherFixture::readFile(f.path(QStringLiteral("a.bin"))), body);
}

void TestUpdater::futureModifyTimeIsFetchedAtEveryStart()
{
    LauncherFixture f;
    // The row's time lies two days ahead of the clock.
    f.serve(QStringLiteral("a.bin"), "content", f.now.addDays(2));
    for (int start = 0; start < 2; ++start) {
        f.http.clearRequests();
        TUpdater u(f.setup());
        QVERIFY2(u.run(), qPrintable(u.lastError()));
        QCOMPARE(f.http.ranges("/files/a.bin").size(), 1);
        // Each download stamps the file with the clock's time, which is still before the row's
        // time, so the next start fetches again.
        QCOMPARE(mtime(f.path(QStringLiteral("a.bin"))), f.now);
        f.now = f.now.addSecs(3600);
    }
    // once the clock has passed the row's time, the next download is the last
    f.now = f.now.addDays(3);
    // Worked case: the first of these runs finds the local copy stamped one hour after the old
    // clock, which is before the row, so it fetches and restamps the file with the new clock,
    // which is past the row. The second run therefore fetches nothing.
    for (int fetches : {1, 0}) {
        f.http.clearRequests();
        TUpdater u(f.setup());
        QVERIFY2(u.run(), qPrintable(u.lastError()));
        QCOMPARE(f.http.ranges("/files/a.bin").size(), fetches);
    }
}

void TestUpdater::missingFolderFails()
{
    LauncherFixture f;
    TestHttpServer::Resource r;
    r.body = "content";
    f.http.add("/a.bin", r);
    f.addRow(QStringLiteral("a.bin"), f.now.addDays(-1), QStringLiteral("nosuch/a.bin"), f.http.url("/a.bin"),
             QString::fromLatin1(LauncherFixture::sha256(r.body)));
    TUpdater u(f.setup());
    QVERIFY(!u.run());
    QVERIFY(!u.lastError().isEmpty());
    QVERIFY(!u.clientStarted());
    // A row whose target folder is missing fails the run, and the folder is not created.
    QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("nosuch"))));
}

void TestUpdater::redirectIsFollowedWithCookies()
{
    LauncherFixture f;
    const QByteArray body = LauncherFixture::pattern(30000);
    TestHttpServer::Resource moved;
    // The 302 sets a cookie that the target demands, so the body arrives only if that cookie is
    // sent on every later request.
    moved.location = f.http.url("/final/a.bin");
    moved.setCookie = "sid=42";
    f.http.add("/start/a.bin", moved);
    TestHttpServer::Resource target;
    target.body = body;
    target.requireCookie = "sid=42";
    f.http.add("/final/a.bin", target);
    f.addRow(QStringLiteral("a.bin"), f.now.addDays(-1), QStringLiteral("a.bin"), f.http.url("/start/a.bin"),
             QString::fromLatin1(LauncherFixture::sha256(body)));

    TUpdater u(f.setup());
    QVERIFY2(u.run(), qPrintable(u.lastError()));
    QCOMPARE(LauncherFixture::readFile(f.path(QStringLiteral("a.bin"))), body);
    const QList<TestHttpServer::Request> requests = f.http.requests();
    // There are four requests: a HEAD to the start path, a HEAD to the redirect target, then two
    // ranged GETs for the 30000 bytes, both sent straight to the target.
    QCOMPARE(requests.size(), 4);
    QCOMPARE(requests.at(0).method + ' ' + requests.at(0).path, QByteArray("HEAD /start/a.bin"));
    QCOMPARE(requests.at(1).method + ' ' + requests.at(1).path, QByteArray("HEAD /final/a.bin"));
    for (int i = 1; i < requests.size(); ++i)
        QVERIFY2(requests.at(i).cookie.contains("sid=42"), requests.at(i).path.constData());
    QCOMPARE(f.http.ranges("/final/a.bin"), (QList<QByteArray>{"bytes=0-20479", "bytes=20480-"}));
    // The GETs go to the resolved address and do not pass through the redirect again.
    QVERIFY(f.http.ranges("/start/a.bin").isEmpty());
}

void TestUpdater::refusedDownloadKeepsOldFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("wrong digest") << QStringLiteral("digest");
    QTest::newRow("short body") << QStringLiteral("short");
    QTest::newRow("short body over pieces") << QStringLiteral("short-large");
    QTest::newRow("longer body than announced") << QStringLiteral("long");
    QTest::newRow("no length") << QStringLiteral("nolength");
    QTest::newRow("not found") << QStringLiteral("missing");
    QTest::newRow("server error") << QStringLiteral("status");
    QTest::newRow("nobody listens") << QStringLiteral("refused");
}

void TestUpdater::refusedDownloadKeepsOldFile()
{
    QFETCH(QString, fault);
    LauncherFixture f;
    // a good first row, the faulty second, a third that must not be touched
    f.serve(QStringLiteral("first.bin"), "first new", f.now.addDays(-1));
    const QByteArray old = "old content that stays";
    const QDateTime oldTime = f.now.addDays(-30);
    CHECKED(f.writeFile(QStringLiteral("b.bin"), old, oldTime));
    // The large short-body case uses 50000 bytes, so the missing bytes show up only after several
    // pieces.
    const QByteArray good = LauncherFixture::pattern(fault.endsWith(QLatin1String("large")) ? 50000 : 1000);
    TestHttpServer::Resource r;
    r.body = good;
    QByteArray digest = LauncherFixture::sha256(good);
    QByteArray url = f.http.url("/b.bin");
    if (fault == QLatin1String("digest"))
        r.body[10] = char(r.body[10] ^ 1);
    else if (fault.startsWith(QLatin1String("short")))
        r.announceExtra = 100;
    else if (fault == QLatin1String("long"))
        r.announceExtra = -10;
    else if (fault == QLatin1String("nolength"))
        r.sendLength = false;
    else if (fault == QLatin1String("status"))
        r.status = 500;
    else if (fault == QLatin1String("missing"))
        url = f.http.url("/nothing-here");
    else if (fault == QLatin1String("refused"))
        url = "http://127.0.0.1:1/b.bin";
    f.http.add("/b.bin", r);
    f.addRow(QStringLiteral("b.bin"), f.now.addDays(-1), QStringLiteral("b.bin"), url, QString::fromLatin1(digest));
    f.serve(QStringLiteral("third.bin"), "third", f.now.addDays(-1));

    TUpdater u(f.setup());
    QSignalSpy done(&u, &TUpdater::rowDone);
    QVERIFY(!u.run());
    QVERIFY(!u.lastError().isEmpty());
    QVERIFY2(u.lastError().contains(QLatin1String("b.bin")), qPrintable(u.lastError()));
    QVERIFY(!u.clientStarted());
    // The run stops at the faulty row: rowDone counts only first.bin, third.bin is never
    // requested, and b.bin keeps its content and time.
    QCOMPARE(done.count(), 1);
    QCOMPARE(LauncherFixture::readFile(f.path(QStringLiteral("first.bin"))), QByteArray("first new"));
    QCOMPARE(LauncherFixture::readFile(f.path(QStringLiteral("b.bin"))), old);
    QCOMPARE(mtime(f.path(QStringLiteral("b.bin"))), oldTime);
    // No partial or temporary copy of b.bin is left beside it.
    QCOMPARE(entries(f.dir.path()), (QStringList{QStringLiteral("b.bin"), QStringLiteral("first.bin")}));
    QVERIFY(f.http.ranges("/files/third.bin").isEmpty());
    if (fault == QLatin1String("nolength"))
        QVERIFY(f.http.ranges("/b.bin").isEmpty());
}

void TestUpdater::targetPath_data()
{
    QTest::addColumn<QString>("filepath");
    QTest::addColumn<QString>("inside");  // relative to the program folder; empty: refused
    QTest::newRow("plain") << QStringLiteral("zelvo") << QStringLiteral("zelvo");
    QTest::newRow("sub-folder") << QStringLiteral("lib/libmariadb.so") << QStringLiteral("lib/libmariadb.so");
    // Backslashes are treated as separators, and the result uses forward slashes.
    QTest::newRow("backslashes") << QStringLiteral("report\\a.fr3") << QStringLiteral("report/a.fr3");
    // Climbing back up is accepted while the resolved path stays inside. lib/../../zelvo below
    // ends one level above the folder and is refused.
    QTest::newRow("climbs and returns") << QStringLiteral("lib/../zelvo") << QStringLiteral("zelvo");
    QTest::newRow("parent") << QStringLiteral("../zelvo") << QString();
    QTest::newRow("climbs out deeper") << QStringLiteral("lib/../../zelvo") << QString();
    QTest::newRow("parent with backslash") << QStringLiteral("..\\zelvo") << QString();
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << QString();
    QTest::newRow("absolute with backslash") << QStringLiteral("\\etc\\passwd") << QString();
    // A drive-letter path is refused on this platform too.
    QTest::newRow("drive letter") << QStringLiteral("C:\\zelvo.exe") << QString();
    QTest::newRow("empty") << QString() << QString();
    // A path that resolves to the program folder itself is refused too.
    QTest::newRow("the folder itself") << QStringLiteral("lib/..") << QString();
}

void TestUpdater::targetPath()
{
    QFETCH(QString, filepath);
    QFETCH(QString, inside);
    launcher::UpdaterSetup s;
    s.programFolder = QStringLiteral("/opt/zelvo/");
    TUpdater u(s);
    // targetPath returns the program folder joined with the normalised path, or an empty string
    // when the path is refused.
    QCOMPARE(u.targetPath(filepath), inside.isEmpty() ? QString() : s.programFolder + inside);
}

void TestUpdater::unsafePathStopsRun_data()
{
    QTest::addColumn<QString>("filepath");
    QTest::newRow("parent") << QStringLiteral("../escaped.bin");
    QTest::newRow("climbs out deeper") << QStringLiteral("sub/../../escaped.bin");
    QTest::newRow("absolute") << QStringLiteral("ABSOLUTE");
}

void TestUpdater::unsafePathStopsRun()
{
    QFETCH(QString, filepath);
    QTemporaryDir outer;
    LauncherFixture f;
    if (filepath == QLatin1String("ABSOLUTE"))
        filepath = outer.path() + QStringLiteral("/escaped.bin");
    TestHttpServer::Resource r;
    r.body = "evil";
    f.http.add("/evil", r);
    f.addRow(QStringLiteral("escaped.bin"), f.now.addDays(-1), filepath, f.http.url("/evil"),
             QString::fromLatin1(LauncherFixture::sha256(r.body)));
    TUpdater u(f.setup());
    QVERIFY(!u.run());
    QVERIFY2(u.lastError().contains(filepath), qPrintable(u.lastError()));
    QVERIFY(!u.clientStarted());
    // The path check comes before any request, so not even a HEAD is sent.
    QVERIFY(f.http.requests().isEmpty());
    // Nothing appears beside the program folder, where ../escaped.bin would land, nor in the
    // separate outer folder.
    QVERIFY(!QFileInfo::exists(QFileInfo(f.dir.path()).absolutePath() + QStringLiteral("/escaped.bin")));
    QVERIFY(entries(outer.path()).isEmpty());
    QVERIFY(entries(f.dir.path()).isEmpty());
}

void TestUpdater::linkedTargetIsLeftUntouched_data()
{
    QTest::addColumn<QString>("filepath");
    QTest::addColumn<bool>("linkFile");  // the file itself is the link, else the folder lib
    QTest::newRow("folder is a link") << QStringLiteral("lib/libmariadb.so") << false;
    QTest::newRow("file is a link") << QStringLiteral("zelvo.dat") << true;
}

void TestUpdater::linkedTargetIsLeftUntouched()
{
    QFETCH(QString, filepath);
    QFETCH(bool, linkFile);
    QTemporaryDir outer;
    LauncherFixture f;
    const QString victim = outer.path() + QStringLiteral("/victim");
    if (linkFile) {
        QFile v(victim);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write("keep");
        v.close();
        // Either the file itself or the lib folder links out of the program folder. The run
        // refuses to write through either kind of link, and its error carries the text checked
        // below.
        QVERIFY(QFile::link(victim, f.path(filepath)));
    } else {
        QVERIFY(QDir().mkpath(victim));
        QVERIFY(QFile::link(victim, f.path(QStringLiteral("lib"))));
    }
    TestHttpServer::Resource r;
    r.body = "evil";
    f.http.add("/evil", r);
    // The row is dated a day ahead, so the download is not skipped because of the local copy's
    // time.
    f.addRow(QStringLiteral("x"), f.now.addDays(1), filepath, f.http.url("/evil"),
             QString::fromLatin1(LauncherFixture::sha256(r.body)));
    TUpdater u(f.setup());
    QVERIFY(!u.run());
    QVERIFY2(u.lastError().contains(QStringLiteral("符号链接")), qPrintable(u.lastError()));
    QVERIFY(!u.clientStarted());
    // The link check comes before any request.
    QVERIFY(f.http.requests().isEmpty());
    if (linkFile)
        QCOMPARE(LauncherFixture::readFile(victim), QByteArray("keep"));
    else
        QVERIFY(entries(victim).isEmpty());
}

void TestUpdater::hugeAnnouncedLengthIsRefused()
{
    LauncherFixture f;
    TestHttpServer::Resource r;
    r.body = "a";
    r.announceExtra = 1000000000000000LL;  // 10^15 bytes
    f.http.add("/huge", r);
    f.addRow(QStringLiteral("huge.bin"), f.now.addDays(-1), QStringLiteral("huge.bin"), f.http.url("/huge"),
             QString::fromLatin1(LauncherFixture::sha256(r.body)));
    TUpdater u(f.setup());
    QVERIFY(!u.run());
    QVERIFY2(u.lastError().contains(QStringLiteral("超过上限")), qPrintable(u.lastError()));
    // The size is refused after the HEAD and before any ranged GET, and no file is created.
    QVERIFY(f.http.ranges("/huge").isEmpty());
    QVERIFY(entries(f.dir.path()).isEmpty());
}

void TestUpdater::endlessDownloadStopsAtItsDeadline()
{
    LauncherFixture f;
    const QByteArray old = "old";
    CHECKED(f.writeFile(QStringLiteral("slow.bin"), old, f.now.addDays(-30)));
    TestHttpServer::Resource r;
    r.body = "a";
    r.announceExtra = 100000000;  // announces 100 MB, then sends a byte every 20 ms for ever
    r.endless = true;
    f.http.add("/slow", r);
    f.addRow(QStringLiteral("slow.bin"), f.now.addDays(-1), QStringLiteral("slow.bin"), f.http.url("/slow"),
             QString::fromLatin1(LauncherFixture::sha256(r.body)));
    launcher::UpdaterSetup s = f.setup();
    // A per-file deadline of 1.5 s keeps the test short. The run must fail with the deadline
    // message well within 20 s.
    s.fileDeadlineMs = 1500;
    TUpdater u(s);
    QSignalSpy progress(&u, &TUpdater::fileProgress);
    QElapsedTimer t;
    t.start();
    QVERIFY(!u.run());
    QVERIFY2(u.lastError().contains(QStringLiteral("仍未完成")), qPrintable(u.lastError()));
    QVERIFY(t.elapsed() < 20000);
    QVERIFY(progress.count() >= 2);  // the bar moved during the one transfer
    QCOMPARE(LauncherFixture::readFile(f.path(QStringLiteral("slow.bin"))), old);
    // The half-received download leaves no file beside slow.bin.
    QCOMPARE(entries(f.dir.path()), QStringList{QStringLiteral("slow.bin")});
}

void TestUpdater::redirectFromHttpsMayNotGoDown()
{
    // A start address using https allows only https redirects, whatever the case of the scheme,
    // while http allows both.
    QCOMPARE(QByteArray(launcher::HttpSession::redirectProtocols(QStringLiteral("https://host/a"))),
             QByteArray("https"));
    QCOMPARE(QByteArray(launcher::HttpSession::redirectProtocols(QStringLiteral("HTTPS://host/a"))),
             QByteArray("https"));
    QCOMPARE(QByteArray(launcher::HttpSession::redirectProtocols(QStringLiteral("http://host/a"))),
             QByteArray("http,https"));
}

void TestUpdater::downloadLimitsAreSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QByteArray>("env");
    QTest::addColumn<int>("mb");
    QTest::addColumn<int>("minutes");
    // Without [update] keys, the limits default to 1024 MB and 30 minutes.
    QTest::newRow("defaults") << QByteArray() << QByteArray() << 1024 << 30;
    QTest::newRow("from the file") << QByteArray("[update]\nmax_file_mb=5\nfile_minutes=2\n") << QByteArray() << 5 << 2;
    // A non-numeric value and a negative value each fall back to their own default.
    QTest::newRow("not numbers keep the defaults")
        << QByteArray("[update]\nmax_file_mb=abc\nfile_minutes=-3\n") << QByteArray() << 1024 << 30;
    // The environment variable overrides the file's size, and the minutes keep their default.
    QTest::newRow("environment first") << QByteArray("[update]\nmax_file_mb=5\n") << QByteArray("7") << 7 << 30;
}

void TestUpdater::downloadLimitsAreSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, env);
    QFETCH(int, mb);
    QFETCH(int, minutes);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("config.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ini);
    f.close();
    // Set only for the row that needs it and removed right after load, so the value does not carry
    // over into later rows.
    if (!env.isEmpty())
        qputenv("ZELVO_UPDATE_MAX_FILE_MB", env);
    const InstallSettings s = InstallSettings::load(dir.path());
    qunsetenv("ZELVO_UPDATE_MAX_FILE_MB");
    QCOMPARE(s.updateMaxFileMb, mb);
    QCOMPARE(s.updateFileMinutes, minutes);
}

void TestUpdater::digestMissingOrMalformedStopsRun_data()
{
    QTest::addColumn<QVariant>("digest");
    QTest::newRow("null") << QVariant();
    QTest::newRow("empty") << QVariant(QString());
    // The digest must be 64 hex characters: 63 is too short, and a 64th character that is not hex
    // is refused as well.
    QTest::newRow("too short") << QVariant(QString(63, QLatin1Char('a')));
    QTest::newRow("not hexadecimal") << QVariant(QString(63, QLatin1Char('a')) + QLatin1Char('g'));
}

void TestUpdater::digestMissingOrMalformedStopsRun()
{
    QFETCH(QVariant, digest);
    LauncherFixture f;
    TestHttpServer::Resource r;
    r.body = "content";
    f.http.add("/a.bin", r);
    CHECKED(f.writeFile(QStringLiteral("a.bin"), "old", f.now.addDays(-5)));
    f.addRow(QStringLiteral("a.bin"), f.now.addDays(-1), QStringLiteral("a.bin"), f.http.url("/a.bin"), digest);
    f.serve(QStringLiteral("next.bin"), "next", f.now.addDays(-1));
    TUpdater u(f.setup());
    QVERIFY(!u.run());
    QVERIFY2(u.lastError().contains(QLatin1String("sha256")), qPrintable(u.lastError()));
    QVERIFY(!u.clientStarted());
    // The digest is checked before any request, so next.bin is never reached and a.bin keeps its
    // old content.
    QVERIFY(f.http.requests().isEmpty());
    QCOMPARE(LauncherFixture::readFile(f.path(QStringLiteral("a.bin"))), QByteArray("old"));
}

void TestUpdater::ownProgramIsNotReplaced()
{
    LauncherFixture f;
    // setup() gives selfPath as "start" in the program folder. A row that targets it fails the run
    // and leaves the old content in place.
    CHECKED(f.writeFile(QStringLiteral("start"), "launcher", f.now.addDays(-5)));
    f.serve(QStringLiteral("start"), "new launcher", f.now.addDays(-1));
    TUpdater u(f.setup());
    QVERIFY(!u.run());
    QVERIFY(!u.clientStarted());
    QCOMPARE(LauncherFixture::readFile(f.path(QStringLiteral("start"))), QByteArray("launcher"));
}

void TestUpdater::databaseFailureStopsRun()
{
    LauncherFixture f;
    launcher::UpdaterSetup s = f.setup();
    // Naming a database that does not exist makes the connection inside run fail.
    s.database.database = f.database.name() + QStringLiteral("_missing");
    TUpdater u(s);
    QVERIFY(!u.run());
    QVERIFY(!u.lastError().isEmpty());
    QVERIFY(!u.clientStarted());
}

void TestUpdater::remainingMegabytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << qint64(0) << QStringLiteral("0");
    // Remaining bytes are shown in MB of 1048576 bytes, with at most two decimals and trailing
    // zeros dropped. Worked case: 5242 bytes is 0.0049991 MB and gives 0, while 5243 bytes is
    // 0.0050001 MB and gives 0.01.
    QTest::newRow("under half a hundredth") << qint64(5242) << QStringLiteral("0");
    QTest::newRow("over half a hundredth") << qint64(5243) << QStringLiteral("0.01");
    QTest::newRow("one and a half") << qint64(1572864) << QStringLiteral("1.5");
    QTest::newRow("whole") << qint64(3 * 1048576) << QStringLiteral("3");
    // An exact half rounds to the even hundredth: 0.125 gives 0.12 and 0.375 gives 0.38.
    QTest::newRow("tie to even, down") << qint64(131072) << QStringLiteral("0.12");  // 0.125
    QTest::newRow("tie to even, up") << qint64(393216) << QStringLiteral("0.38");    // 0.375
    // 5 GiB is 5368709120 bytes, beyond 32 bits, and still gives 5120 MB.
    QTest::newRow("beyond 2 GiB") << qint64(5) * 1073741824 << QStringLiteral("5120");
}

void TestUpdater::remainingMegabytes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(TUpdater::remainingMegabytes(bytes), text);
}

void TestUpdater::downloadedProgramsAreExecutable_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("rowSaysSo");
    QTest::addColumn<bool>("executable");
    // A body that starts with a program or script header becomes executable, and so does any file
    // whose row sets executable. Plain data and a lone '#' do not.
    QTest::newRow("ELF") << QByteArray(
        "\x7f"
        "ELF\x02\x01\x01")
                         << false << true;
    QTest::newRow("script") << QByteArray("#!/bin/sh\necho hi\n") << false << true;
    QTest::newRow("Windows program") << QByteArray("MZ\x90\x00") << false << true;
    QTest::newRow("the row says so") << QByteArray("data") << true << true;
    QTest::newRow("data") << QByteArray("ELF is not at the start") << false << false;
    QTest::newRow("one byte") << QByteArray("#") << false << false;
}

void TestUpdater::downloadedProgramsAreExecutable()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, rowSaysSo);
    QFETCH(bool, executable);
    LauncherFixture f;
    f.serve(QStringLiteral("zelvo"), body, f.now.addDays(-1));  // where no copy stood
    // Sets the executable column on every row, of which there is only one here.
    f.connection->exec(QStringLiteral("update update_list set executable=?"), {rowSaysSo});
    TUpdater u(f.setup());
    QVERIFY2(u.run(), qPrintable(u.lastError()));
    const QFileInfo got(f.path(QStringLiteral("zelvo")));
    QCOMPARE(LauncherFixture::readFile(got.filePath()), body);
    QCOMPARE(got.isExecutable(), executable);
    // Whatever the mode, the downloaded file is never writable by others.
    QVERIFY(!(got.permissions() & QFile::WriteOther));
}

void TestUpdater::aClientThatCannotStartStopsTheRunWithAMessage()
{
    LauncherFixture f;
    launcher::UpdaterSetup s = f.setup();
    // A client path with nothing behind it makes the start fail, and the error text names that
    // path.
    s.clientPath = f.path(QStringLiteral("missing-zelvo"));
    TUpdater u(s);
    QVERIFY(!u.run());
    QVERIFY(!u.clientStarted());
    QVERIFY2(u.lastError().contains(QStringLiteral("无法启动客户端程序")), qPrintable(u.lastError()));
    QVERIFY(u.lastError().contains(QStringLiteral("missing-zelvo")));
}

int runUpdaterTests(int argc, char **argv)
{
    TestUpdater t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_updater.moc"
