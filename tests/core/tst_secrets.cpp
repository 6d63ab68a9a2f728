// The protected password form of tb_user and the protected secret of login.ini.
#include "core/PasswordHash.h"
#include "platform/os/ProtectedSecret.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

class tst_Secrets : public QObject {
    Q_OBJECT
private slots:
    void hashHasTheMarkedFormAndAFreshSalt()
    {
        // The two calls hash the same text, mixed Chinese and ASCII with an inner blank, so any
        // difference between a and b comes from the salt.
        const QString a = PasswordHash::make(QStringLiteral("密码 pw"));
        const QString b = PasswordHash::make(QStringLiteral("密码 pw"));
        // Pins the stored layout as fields split by '$': the pbkdf2-sha256 tag, the fixed 120000,
        // 22 base64 characters plus '==' (16 bytes of salt) and 43 plus '=' (32 bytes of digest).
        // A mismatch prints the hash.
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^pbkdf2-sha256\\$120000\\$[A-Za-z0-9+/]{22}==\\$[A-Za-z0-9+/]{43}=$"))
                     .match(a)
                     .hasMatch(),
                 qPrintable(a));
        QVERIFY(a != b);
        QVERIFY(PasswordHash::isProtected(a));
        // Each hash verifies on its own although the salts differ, so verify works from what the
        // stored string carries.
        QVERIFY(PasswordHash::verify(QStringLiteral("密码 pw"), a));
        QVERIFY(PasswordHash::verify(QStringLiteral("密码 pw"), b));
        // Letter case counts, and an empty typed password fails. Typing the stored hash itself
        // also fails, so a protected value is not accepted as plain text.
        QVERIFY(!PasswordHash::verify(QStringLiteral("密码 PW"), a));
        QVERIFY(!PasswordHash::verify(QString(), a));
        QVERIFY(!PasswordHash::verify(a, a));
    }

    // Rows for stored values kept as plain text. They are compared with what was typed character
    // for character, with no trimming or case folding, and two empty strings match.
    void clearTextComparedExactly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("match");
        QTest::newRow("same") << QStringLiteral("abc") << QStringLiteral("abc") << true;
        QTest::newRow("letter case") << QStringLiteral("ABC") << QStringLiteral("abc") << false;
        QTest::newRow("stored trailing blank not trimmed") << QStringLiteral("abc") << QStringLiteral("abc ") << false;
        QTest::newRow("empty password") << QString() << QString() << true;
        // A value that starts like the protected form but cannot be read as one is refused even
        // when typed exactly. It is treated neither as a hash nor as clear text.
        QTest::newRow("damaged protected form never clear")
            << QStringLiteral("pbkdf2-sha256$x") << QStringLiteral("pbkdf2-sha256$x") << false;
    }
    void clearTextComparedExactly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, match);
        QCOMPARE(PasswordHash::verify(typed, stored), match);
    }

    // Runs the project's run script with hash-password and feeds it a UTF-8 password on standard
    // input. Checks that the printed value is a protected form that PasswordHash accepts for that
    // password and rejects for one differing in its last character.
    void verifiesTheFormTheRunScriptWrites()
    {
        QProcess p;
        p.start(QStringLiteral("bash"),
                {QStringLiteral(ZELVO_SOURCE_DIR "/scripts/run"), QStringLiteral("hash-password")});
        QVERIFY(p.waitForStarted());
        p.write(QStringLiteral("Ab 测试 9").toUtf8());
        // Closing the write side sends end of file, so the script does not wait for more input
        // until the 60 s limit.
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // trimmed drops the line break and any blanks around the printed value before it is
        // checked.
        const QString stored = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        QVERIFY2(PasswordHash::isProtected(stored), qPrintable(stored));
        QVERIFY(PasswordHash::verify(QStringLiteral("Ab 测试 9"), stored));
        QVERIFY(!PasswordHash::verify(QStringLiteral("Ab 测试 8"), stored));
    }

    void secretRoundTripWithAPrivateKey()
    {
        QTemporaryDir dir;
        // The key path lies under folders that do not exist in the new temporary dir; the stat at
        // the end shows the key file was made there.
        const QString keyFile = dir.filePath(QStringLiteral("cfg/zelvo/login.key"));
        os::ProtectedSecret s(keyFile);
        // The trailing blank must survive the round trip, and two protects of one value give
        // different text.
        const QString a = s.protect(QStringLiteral("口令 x "));
        const QString b = s.protect(QStringLiteral("口令 x "));
        QVERIFY(a.startsWith(QStringLiteral("enc1:")));
        QVERIFY(!a.contains(QStringLiteral("口令")));
        QVERIFY(a != b);
        bool ok = false;
        QCOMPARE(s.unprotect(a, &ok), QStringLiteral("口令 x "));
        QVERIFY(ok);
        // A fresh object on the same key file reads b, so the key is kept in the file and not only
        // in the first object.
        QCOMPARE(os::ProtectedSecret(keyFile).unprotect(b), QStringLiteral("口令 x "));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
        // Only the permission bits are compared: 0600 is read and write for the owner and nothing
        // for group or others.
        QCOMPARE(int(st.st_mode & 0777), 0600);
    }

    void clearTextComesBackUnchanged()
    {
        QTemporaryDir dir;
        os::ProtectedSecret s(dir.filePath(QStringLiteral("k")));
        bool ok = false;
        // A value without the enc1: prefix comes back as it is, with ok set to true.
        QCOMPARE(s.unprotect(QStringLiteral("plain pw"), &ok), QStringLiteral("plain pw"));
        QVERIFY(ok);
        // Reading a plain value does not create the key file.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("k"))));
    }

    void otherKeyOrDamagedValueIsRefused()
    {
        QTemporaryDir dir;
        os::ProtectedSecret mine(dir.filePath(QStringLiteral("a.key"))), other(dir.filePath(QStringLiteral("b.key")));
        const QString v = mine.protect(QStringLiteral("secret"));
        // other protects a value first so that its own key file exists; the refusal then comes
        // from a different key, not a missing one.
        other.protect(QStringLiteral("x"));
        // ok starts true so the check proves that unprotect cleared it.
        bool ok = true;
        QCOMPARE(other.unprotect(v, &ok), QString());
        QVERIFY(!ok);
        QString damaged = v;
        // Swaps one character after the prefix for another letter: anything else becomes A, and A
        // becomes B. The text differs but keeps its length.
        damaged[10] = damaged[10] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        ok = true;
        QCOMPARE(mine.unprotect(damaged, &ok), QString());
        QVERIFY(!ok);
    }
};

// Runs this suite with the given arguments for a main elsewhere and returns qExec's result, 0 when
// every test passed.
int runSecretsTests(int argc, char **argv)
{
    tst_Secrets t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_secrets.moc"
