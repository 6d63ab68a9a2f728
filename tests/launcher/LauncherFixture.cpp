/*
 * Provides the fixture's file helpers: a stub client created on first request, writes that stamp a
 * chosen modification time, reads that return an empty array on failure, and a repeatable byte
 * pattern.
 */
#include "LauncherFixture.h"

#include <QFile>
#include <QTest>

QString LauncherFixture::client() const
{
    const QString path = clientDir.path() + QStringLiteral("/zelvo");
    QFile f(path);
    // Skipped when the file already exists, so a client script that a test wrote at this path
    // stays in place.
    if (!f.exists() && f.open(QIODevice::WriteOnly)) {
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return path;
}

void LauncherFixture::writeFile(const QString &relative, const QByteArray &content, const QDateTime &mtime) const
{
    QFile f(path(relative));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Pushes buffered bytes to disk before the time is set, so a later write on close cannot move
    // the stamped time.
    f.flush();
    QVERIFY(f.setFileTime(mtime, QFileDevice::FileModificationTime));
}

QByteArray LauncherFixture::readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray LauncherFixture::pattern(qint64 size)
{
    QByteArray b(int(size), Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        b[int(i)] = char((i * 7 + i / 251) & 0xff);
    return b;
}
