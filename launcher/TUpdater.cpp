/*
 * Brings program files up to date from the update_list table and then starts the client. run reads
 * the table once and opens one HttpSession for every row. For each row, updateRow checks that the
 * target path stays inside the program folder and that the row is newer than the local file, and
 * it checks the sha256 value. downloadFile then fetches the file in ranges of kPiece bytes into a
 * QSaveFile, checking the length, the deadline and the digest before it replaces the target. A
 * failure throws UpdateError and stops the run, skipping the remaining rows and the client start.
 * The signals report progress along the way.
 */
#include "TUpdater.h"

#include "HttpSession.h"
#include "platform/os/AppPath.h"
#include "core/InstallSettings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QSaveFile>
#include <memory>
#include <stdexcept>

namespace launcher {

namespace {
// Both sides of the time comparison pass through this format, so they compare at whole seconds.
const QString kVersionFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
// Bytes asked for in each range request.
constexpr qint64 kPiece = 20480;

// A failure of the run, carrying the text shown to the user.
struct UpdateError {
    QString text;
};
[[noreturn]] void fail(const QString &text) { throw UpdateError{text}; }

bool isSha256Hex(const QByteArray &d)
{
    // Accepts only lower-case digits; updateRow lower-cases the value before calling this.
    if (d.size() != 64)
        return false;
    for (char ch : d)
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f')))
            return false;
    return true;
}

QString sameFileKey(const QString &path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so the absolute path is used for
    // the comparison instead.
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}
}  // namespace

UpdaterSetup UpdaterSetup::standard()
{
    UpdaterSetup s;
    s.programFolder = os::appPath();
#ifdef Q_OS_WIN
    s.clientPath = s.programFolder + QStringLiteral("zelvo.exe");
#else
    s.clientPath = s.programFolder + QStringLiteral("zelvo");
#endif
    s.selfPath = QCoreApplication::applicationFilePath();
    const InstallSettings settings = InstallSettings::load();
    s.database = settings.connectOptions();
    // Megabytes to bytes; for example, 50 becomes 52428800.
    s.maxFileBytes = qint64(settings.updateMaxFileMb) << 20;
    // Minutes to milliseconds; for example, 10 becomes 600000.
    s.fileDeadlineMs = qint64(settings.updateFileMinutes) * 60 * 1000;
    s.localeFile = shortDateFile();
    return s;
}

TUpdater::TUpdater(UpdaterSetup setup, QObject *parent) : QObject(parent), m_setup(std::move(setup))
{
    // targetPath joins paths onto the folder, and leavesProgramFolder cuts by its length, so both
    // need the trailing slash.
    if (!m_setup.programFolder.endsWith(QLatin1Char('/')))
        m_setup.programFolder += QLatin1Char('/');
}

TUpdater::~TUpdater() = default;

QString TUpdater::getFileModifyTime(const QString &fileName) const
{
    const QFileInfo fi(fileName);
    // A missing file counts as 1000 days older than the setup clock, so any row with a valid time
    // later than that is downloaded.
    const QDateTime t = fi.exists() ? fi.lastModified().toLocalTime() : m_setup.clock().addDays(-1000);
    return t.toString(kVersionFormat);  // seconds cut
}

QString TUpdater::remainingMegabytes(qint64 bytes)
{
    // hundredths of a megabyte, rounded half to even in whole numbers
    const qint64 mb = qint64(1) << 20;
    // For example, 1572864 bytes scale to 157286400, which divided by 1048576 gives q = 150 with
    // no remainder.
    const qint64 scaled = bytes * 100;
    qint64 q = scaled / mb;
    const qint64 rem = scaled % mb;
    if (rem * 2 > mb || (rem * 2 == mb && (q & 1)))
        ++q;
    // q = 150 gives "1" and frac 50. Its "50" loses one trailing zero and becomes "1.5", while
    // frac 5 keeps "05".
    QString text = QString::number(q / 100);
    int frac = int(q % 100);
    if (frac) {
        QString digits = QStringLiteral("%1").arg(frac, 2, 10, QLatin1Char('0'));
        if (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLocale().decimalPoint() + digits;
    }
    return text;
}

QString TUpdater::targetPath(const QString &filePath) const
{
    // Backslashes become slashes. An empty path, a rooted path or a drive path is rejected with an
    // empty result.
    QString p = filePath.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty() || p.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(p)
        || (p.size() >= 2 && p.at(1) == QLatin1Char(':')))
        return QString();
    const QString clean = QDir::cleanPath(p);
    // For example, "bin\..\x.dll" cleans to "x.dll" and is kept, while "..\x.dll" cleans to
    // "../x.dll" and is rejected.
    if (clean == QLatin1String(".") || clean == QLatin1String("..") || clean.startsWith(QLatin1String("../")))
        return QString();
    return m_setup.programFolder + clean;
}

bool TUpdater::leavesProgramFolder(const QString &target) const
{
    const QString root = QFileInfo(m_setup.programFolder).canonicalFilePath();
    // A program folder that cannot be resolved counts as leaving it.
    if (root.isEmpty())
        return true;
    const QString relative = target.mid(m_setup.programFolder.size());
    QString at = m_setup.programFolder;
    // Walks the target one component at a time. A symlink anywhere, or an existing component that
    // resolves outside the root, fails; components that do not exist yet pass.
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at += part;
        const QFileInfo fi(at);
        if (fi.isSymLink())
            return true;
        if (fi.exists()) {
            const QString canonical = fi.canonicalFilePath();
            if (canonical != root && !canonical.startsWith(root + QLatin1Char('/')))
                return true;
        }
        at += QLatin1Char('/');
    }
    return false;
}

void TUpdater::processEvents() { QCoreApplication::processEvents(); }

bool TUpdater::run()
{
    m_lastError.clear();
    m_clientStarted = false;
    try {
        db::Connection connection;
        connection.open(m_setup.database);
        const db::Result list = connection.query(QStringLiteral("select * from update_list"));
        // The connection is closed straight after the query; the rows are kept in the result.
        connection.close();
        const int cFile = list.indexOf(QStringLiteral("filename"));
        const int cTime = list.indexOf(QStringLiteral("modify_time"));
        const int cPath = list.indexOf(QStringLiteral("filepath"));
        const int cUrl = list.indexOf(QStringLiteral("downurl"));
        const int cSha = list.indexOf(QStringLiteral("sha256"));
        const int cExec = list.indexOf(QStringLiteral("executable"));
        // A column missing from the table reads as empty text. A missing modify_time column gives
        // an invalid time, which makes updateRow skip the row.
        auto text = [&](int row, int col) { return col < 0 ? QString() : list.value(row, col).toString(); };

        emit rowsStarted(list.rowCount());
        auto http = std::make_unique<HttpSession>();
        // m_http points into the unique_ptr only for the duration of run and is cleared on both
        // the success path and the failure path.
        m_http = http.get();
        for (int row = 0; row < list.rowCount(); ++row) {
            const QDateTime modifyTime = cTime < 0 ? QDateTime() : list.value(row, cTime).toDateTime();
            const bool executable = cExec >= 0 && list.value(row, cExec).toBool();
            updateRow(text(row, cFile), modifyTime, text(row, cPath), text(row, cUrl), text(row, cSha), executable);
            emit rowDone(row + 1);
            processEvents();
        }
        m_http = nullptr;
        // The client is started only after every row has been handled without a failure.
        runMainProgram();
        return true;
    } catch (const UpdateError &e) {
        m_lastError = e.text;
    } catch (const db::Error &e) {
        m_lastError = e.text();
    } catch (const std::exception &e) {
        m_lastError = QString::fromLocal8Bit(e.what());
    }
    m_http = nullptr;
    return false;
}

void TUpdater::updateRow(const QString &fileName, const QDateTime &modifyTime, const QString &filePath,
                         const QString &url, const QString &sha256, bool executable)
{
    const QString target = targetPath(filePath);
    if (target.isEmpty())
        fail(QStringLiteral("%1 的目标路径“%2”不在程序目录内，更新已停止。").arg(fileName, filePath));
    if (leavesProgramFolder(target))
        fail(QStringLiteral("%1 的目标路径“%2”是符号链接或经过符号链接离开程序目录，更新已停止。")
                 .arg(fileName, filePath));
    // The local time goes through the same text format, so equal whole seconds do not count as
    // newer; only a strictly later row time downloads.
    const QDateTime local = QDateTime::fromString(getFileModifyTime(target), kVersionFormat);
    if (!modifyTime.isValid() || !(modifyTime > local))
        return;

    // A missing or malformed digest stops the whole run, not just this row.
    const QByteArray digest = sha256.trimmed().toLower().toLatin1();
    if (digest.isEmpty())
        fail(QStringLiteral("%1 没有登记校验值(sha256)，不能下载，更新已停止。").arg(fileName));
    if (!isSha256Hex(digest))
        fail(QStringLiteral("%1 登记的校验值(sha256)不是64位十六进制数，更新已停止。").arg(fileName));
    // The running launcher cannot be overwritten, so a row that targets it stops the run.
    if (!m_setup.selfPath.isEmpty() && sameFileKey(target) == sameFileKey(m_setup.selfPath))
        fail(QStringLiteral("%1 是正在运行的启动程序，运行时不能替换，更新已停止。").arg(fileName));

    emit barsShown();
    emit statusChanged(QStringLiteral("发现新版本,正在下载") + fileName + QStringLiteral(",请勿关闭程序....."));
    processEvents();
    downloadFile(fileName, target, url, digest, executable);
    emit statusChanged(fileName + QStringLiteral("下载成功......"));
}

void TUpdater::downloadFile(const QString &fileName, const QString &target, const QString &url,
                            const QByteArray &digest, bool executable)
{
    HeadReply head;
    try {
        head = m_http->head(url);
    } catch (const std::runtime_error &e) {
        fail(QStringLiteral("下载 %1 失败：%2").arg(fileName, QString::fromLocal8Bit(e.what())));
    }
    if (head.status < 200 || head.status >= 300)
        fail(QStringLiteral("下载 %1 失败：服务器返回 HTTP %2。").arg(fileName).arg(head.status));
    // The loop and the size check need the announced length, so a response without one stops
    // before anything is written.
    if (head.contentLength < 0)
        fail(QStringLiteral("下载 %1 失败：服务器没有告知文件长度，文件未下载。").arg(fileName));
    if (head.contentLength > m_setup.maxFileBytes)
        fail(QStringLiteral("下载 %1 失败：服务器告知的长度 %2 字节超过上限 %3 字节，文件未下载。")
                 .arg(fileName)
                 .arg(head.contentLength)
                 .arg(m_setup.maxFileBytes));
    const qint64 length = head.contentLength;
    emit fileStarted(length);
    QElapsedTimer clock;
    clock.start();
    const QString lateText = QStringLiteral("下载 %1 失败：超过 %2 秒仍未完成，本地文件未替换。")
                                 .arg(fileName)
                                 .arg(m_setup.fileDeadlineMs / 1000.0);
    QElapsedTimer shown;
    shown.start();

    // the download goes to a file of its own beside the target and replaces it by a rename
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        fail(QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(target), out.errorString()));
    QCryptographicHash sha(QCryptographicHash::Sha256);
    QByteArray start;  // the first bytes tell a program
    qint64 received = 0;
    QString sinkError;
    const HttpSession::Sink sink = [&](const char *data, size_t size) {
        // Bytes past the announced length are refused before anything is written.
        if (received + qint64(size) > length) {
            sinkError = QStringLiteral("下载 %1 失败：收到的数据超过服务器告知的长度 %2 字节，本地文件未替换。")
                            .arg(fileName)
                            .arg(length);
            return false;
        }
        if (out.write(data, qint64(size)) != qint64(size)) {
            sinkError = QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(target), out.errorString());
            return false;
        }
        sha.addData(QByteArrayView(data, qsizetype(size)));
        // Gathers up to four leading bytes across blocks; for example, blocks of 2 and then 3
        // bytes contribute 2 and then 2.
        if (start.size() < 4)
            start.append(data, qsizetype(qMin<size_t>(size, size_t(4 - start.size()))));
        received += qint64(size);
        // The deadline is checked after each block, so a long transfer that keeps moving still
        // ends on time.
        if (clock.elapsed() > m_setup.fileDeadlineMs) {
            sinkError = lateText;
            return false;
        }
        // the bar moves during one long transfer too
        if (shown.elapsed() >= 200) {
            shown.restart();
            emit fileProgress(received);
            processEvents();
        }
        return true;
    };

    while (received < length) {
        const qint64 first = received;
        // For a length of 50000, the ranges are "0-20479", then "20480-40959", then the open-ended
        // "40960-".
        const QString range = first + kPiece < length ? QStringLiteral("%1-%2").arg(first).arg(first + kPiece - 1)
                                                      : QStringLiteral("%1-").arg(first);
        long status = 0;
        // Each request gets only the time left. A value of 0 or less fails before the request, so
        // get never receives 0, which would mean no limit.
        const qint64 left = m_setup.fileDeadlineMs - clock.elapsed();
        if (left <= 0)
            fail(lateText);
        try {
            status = m_http->get(head.finalUrl, range, sink, left);
        } catch (const HttpTimeout &e) {
            // curl's clock may end the transfer a few milliseconds before ours reaches the deadline;
            // a connect or stall timeout comes well before it and keeps curl's text
            if (sinkError.isEmpty() && clock.elapsed() + 250 >= m_setup.fileDeadlineMs)
                sinkError = lateText;
            fail(sinkError.isEmpty()
                     ? QStringLiteral("下载 %1 失败：%2").arg(fileName, QString::fromLocal8Bit(e.what()))
                     : sinkError);
        } catch (const std::runtime_error &e) {
            // A sink refusal comes back as a transport error, so its own text is preferred.
            // Failing that, the deadline text is used once the deadline has passed, and otherwise
            // curl's text.
            if (sinkError.isEmpty() && clock.elapsed() >= m_setup.fileDeadlineMs)
                sinkError = lateText;
            fail(sinkError.isEmpty()
                     ? QStringLiteral("下载 %1 失败：%2").arg(fileName, QString::fromLocal8Bit(e.what()))
                     : sinkError);
        }
        // writeBody drops the body of a non-2xx reply, so nothing of it reached the file.
        if (status < 200 || status >= 300)
            fail(QStringLiteral("下载 %1 失败：服务器返回 HTTP %2。").arg(fileName).arg(status));
        // A piece that adds no bytes stops the loop instead of requesting the same range forever.
        if (received == first)
            fail(QStringLiteral("下载 %1 失败：收到 %2 字节，服务器告知 %3 字节，本地文件未替换。")
                     .arg(fileName)
                     .arg(received)
                     .arg(length));
        emit fileProgress(received);
        emit statusChanged(QStringLiteral("正在下载") + fileName + QStringLiteral(";剩余")
                           + remainingMegabytes(length - received) + QStringLiteral("MB"));
        processEvents();
    }
    emit fileFinished();

    // On a digest mismatch the file is never committed, so QSaveFile discards it and the target
    // stays as it was.
    if (sha.result().toHex() != digest)
        fail(QStringLiteral("%1 的下载未通过校验(sha256不符)，本地文件未替换。").arg(fileName));
    // The file's time is set to the setup clock, so the next run compares the row's modify_time
    // against the moment of this download.
    if (!out.flush() || !out.setFileTime(m_setup.clock(), QFileDevice::FileModificationTime) || !out.commit())
        fail(QStringLiteral("无法替换文件 %1：%2").arg(QDir::toNativeSeparators(target), out.errorString()));
    // a program (its row says so, or its first bytes) may be run by whoever may read it; a file that
    // stood there before keeps its own permissions besides
    if (executable || isProgram(start)) {
        QFile::Permissions p = QFile::permissions(target);
        // An execute bit is added only where the matching read bit is present; for the owner, both
        // owner and user execute are set.
        if (p & QFile::ReadOwner)
            p |= QFile::ExeOwner | QFile::ExeUser;
        if (p & QFile::ReadGroup)
            p |= QFile::ExeGroup;
        if (p & QFile::ReadOther)
            p |= QFile::ExeOther;
        if (!QFile::setPermissions(target, p))
            fail(QStringLiteral("无法将 %1 设为可执行。").arg(QDir::toNativeSeparators(target)));
    }
}

bool TUpdater::isProgram(const QByteArray &firstBytes)
{
    // A file counts as a program when it begins with an ELF header, a "#!" line or "MZ".
    return firstBytes.startsWith(
               "\x7f"
               "ELF")
           || firstBytes.startsWith("#!") || firstBytes.startsWith("MZ");
}

void TUpdater::runMainProgram()
{
    // no arguments and no working folder: the client runs in the launcher's current folder
    if (!QProcess::startDetached(m_setup.clientPath, QStringList()))
        fail(QStringLiteral("无法启动客户端程序 %1，请检查该文件是否存在并且可以执行。")
                 .arg(QDir::toNativeSeparators(m_setup.clientPath)));
    // Set only after the start succeeded; run cleared it at the beginning.
    m_clientStarted = true;
}

}  // namespace launcher
