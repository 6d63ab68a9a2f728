#pragma once
// A program folder, a database with update_list, a fixed clock and a file server for one launcher test.

#include "TestHttpServer.h"
#include "launcher/TUpdater.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QTemporaryDir>
#include <memory>

struct LauncherFixture {
    QTemporaryDir dir;
    QTemporaryDir clientDir;  // the client that the launcher starts, outside the program folder
    testsupport::TestDatabase database;
    std::unique_ptr<db::Connection> connection = database.connect();
    TestHttpServer http;
    QDateTime now = QDateTime(QDate(2024, 5, 10), QTime(12, 0, 0));

    QString folder() const { return dir.path() + QLatin1Char('/'); }
    QString path(const QString &relative) const { return folder() + relative; }

    launcher::UpdaterSetup setup()
    {
        launcher::UpdaterSetup s;
        s.programFolder = folder();
        s.clientPath = client();
        s.selfPath = path(QStringLiteral("start"));
        s.database = database.options();
        s.clock = [this] { return now; };
        return s;
    }

    static QByteArray sha256(const QByteArray &data)
    {
        return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
    }

    void addRow(const QString &filename, const QVariant &modifyTime, const QString &filepath, const QByteArray &url,
                const QVariant &digest)
    {
        connection->exec(QStringLiteral("insert into update_list (filename, modify_time, filepath, downurl, sha256) "
                                        "values (?, ?, ?, ?, ?)"),
                         {filename, modifyTime, filepath, QString::fromLatin1(url), digest});
    }

    // A served file and its row, fetched when modifyTime is newer than the local copy.
    void serve(const QString &name, const QByteArray &body, const QDateTime &modifyTime)
    {
        TestHttpServer::Resource r;
        r.body = body;
        const QByteArray urlPath = "/files/" + name.toUtf8();
        http.add(urlPath, r);
        addRow(name, modifyTime.isValid() ? QVariant(modifyTime) : QVariant(), name, http.url(urlPath),
               QString::fromLatin1(sha256(body)));
    }

    // A client that ends at once (a test may write another in its place).
    QString client() const;
    void writeFile(const QString &relative, const QByteArray &content, const QDateTime &mtime) const;
    static QByteArray readFile(const QString &path);
    static QByteArray pattern(qint64 size);
};
