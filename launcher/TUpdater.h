#pragma once
// The update run of the launcher: brings every file of update_list up to date, then starts the client.

#include "platform/db/Connection.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

namespace launcher {

class HttpSession;

struct UpdaterSetup {
    QString programFolder;  // ends with a separator
    QString clientPath;     // the client program, started without arguments
    QString selfPath;       // the launcher's own file, which a download may not replace
    db::ConnectOptions database;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    qint64 maxFileBytes = qint64(1) << 30;   // an announced length beyond this is refused
    qint64 fileDeadlineMs = 30 * 60 * 1000;  // each file's whole download, besides the stall timeout
    QString localeFile;                      // the user's short date format goes there; empty: nowhere

    // The running launcher's folder, the client beside it and the installation's database settings.
    static UpdaterSetup standard();
};

class TUpdater : public QObject {
    Q_OBJECT
public:
    explicit TUpdater(UpdaterSetup setup, QObject *parent = nullptr);
    ~TUpdater() override;

    // Handles the rows of update_list in order and starts the client; on the first failure stops,
    // keeps lastError() and returns false without starting the client.
    bool run();
    QString lastError() const { return m_lastError; }
    bool clientStarted() const { return m_clientStarted; }
    const UpdaterSetup &setup() const { return m_setup; }

    // Local version of a file as "yyyy-MM-dd hh:mm:ss"; a missing file counts as now minus 1000 days.
    QString getFileModifyTime(const QString &fileName) const;
    // Remaining megabytes of a download, two decimals at most, ties to the even hundredth.
    static QString remainingMegabytes(qint64 bytes);
    // The full path of filepath inside the program folder; empty when it names no file there.
    QString targetPath(const QString &filePath) const;
    // Whether the target, or a folder on its way down from the program folder, is a symbolic link
    // or resolves outside the program folder.
    bool leavesProgramFolder(const QString &target) const;
    // Whether a file that begins with these bytes is a program: ELF, a script ("#!"), a PE ("MZ").
    static bool isProgram(const QByteArray &firstBytes);

signals:
    void rowsStarted(int count);
    void rowDone(int position);
    void barsShown();
    void statusChanged(const QString &text);
    void fileStarted(qint64 length);
    void fileProgress(qint64 received);
    void fileFinished();

private:
    void updateRow(const QString &fileName, const QDateTime &modifyTime, const QString &filePath, const QString &url,
                   const QString &sha256, bool executable);
    void downloadFile(const QString &fileName, const QString &target, const QString &url, const QByteArray &digest,
                      bool executable);
    void runMainProgram();
    void processEvents();

    UpdaterSetup m_setup;
    HttpSession *m_http = nullptr;
    QString m_lastError;
    bool m_clientStarted = false;
};

}  // namespace launcher
