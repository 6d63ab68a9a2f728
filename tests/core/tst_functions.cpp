// Shared routines: rounding, pinyin initials, identifiers, message boxes.
#include "core/UnitConverionPy.h"
#include "core/uFunction.h"
#include "support/ScriptedPrompter.h"

#include <QRegularExpression>
#include <QtTest>
#include <cmath>

class tst_Functions : public QObject {
    Q_OBJECT
private slots:
    // Rounds half away from zero, and a value stored just below a half, such as 2.675, still
    // rounds up.
    void roundDecimals_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("v");
        QTest::addColumn<double>("expected");
        QTest::newRow("2.675 held below the half") << 2 << 2.675 << 2.68;
        QTest::newRow("1.005") << 2 << 1.005 << 1.01;
        // The half rounds away from zero on the negative side as well, giving -1.01.
        QTest::newRow("-1.005 away from zero") << 2 << -1.005 << -1.01;
        QTest::newRow("2.5 whole") << 0 << 2.5 << 3.0;
        QTest::newRow("-2.5 whole") << 0 << -2.5 << -3.0;
        QTest::newRow("0.3 whole") << 0 << 0.3 << 0.0;
        QTest::newRow("-0.3 whole") << 0 << -0.3 << 0.0;
        QTest::newRow("0.004") << 2 << 0.004 << 0.0;
        QTest::newRow("0.005") << 2 << 0.005 << 0.01;
        // 0.1 + 0.2 is held as 0.30000000000000004, which gives 0.3 at one digit.
        QTest::newRow("0.1+0.2") << 1 << 0.1 + 0.2 << 0.3;
        QTest::newRow("1234.5678") << 2 << 1234.5678 << 1234.57;
        // A negative digit count rounds whole, so 7.6 gives 8.
        QTest::newRow("negative digits round whole") << -1 << 7.6 << 8.0;
        QTest::newRow("zero") << 4 << 0.0 << 0.0;
        QTest::newRow("carry into a new digit") << 2 << 9.995 << 10.0;
        // Asking for 20 digits keeps only 15 significant ones.
        QTest::newRow("more digits than held") << 20 << 1.2345678901234567 << 1.23456789012346;
        QTest::newRow("tiny value to zero") << 6 << 1.5e-7 << 0.0;
        QTest::newRow("tiny value up") << 7 << 1.5e-7 << 2e-7;
        // With zero digits the result is still cut to 15 significant digits, so 123456789012345678
        // gives 123456789012346000.
        QTest::newRow("large value at 15 digits") << 0 << 123456789012345678.0 << 123456789012346000.0;
        // Values above 1e18 come back unchanged.
        QTest::newRow("beyond 1e18 untouched") << 2 << 1.5e20 << 1.5e20;
    }
    // The comparison is exact, with no tolerance; on failure the message prints 17 significant
    // digits so a one-step difference shows.
    void roundDecimals()
    {
        QFETCH(int, n);
        QFETCH(double, v);
        QFETCH(double, expected);
        const double r = ::roundDecimals(n, v);
        QVERIFY2(r == expected, qPrintable(QStringLiteral("got %1").arg(r, 0, 'g', 17)));
        // -0.0 compares equal to 0, so the sign is checked on its own: -0.3 must give +0, not -0.
        if (expected == 0)
            QVERIFY2(!std::signbit(r), "a result of zero has no sign");
    }

    // Surrounding blanks and control characters are trimmed, ASCII letters and digits are kept,
    // Chinese characters become initials or a blank, symbols and full-width letters are dropped,
    // and a character the code page cannot hold becomes '?'.
    void getPym_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trimmed, letters and digits kept") << QStringLiteral(" 仓库A1 ") << QStringLiteral("CKA1");
        QTest::newRow("control characters trimmed") << QStringLiteral("\t张三\n") << QStringLiteral("ZS");
        QTest::newRow("B2CE is S") << QStringLiteral("参数") << QStringLiteral("SS");
        QTest::newRow("second level") << QStringLiteral("亍齄") << QStringLiteral("CZ");
        QTest::newRow("three blanks of the second level") << QStringLiteral("饣礻虍") << QStringLiteral("   ");
        QTest::newRow("symbols and full-width letters dropped") << QStringLiteral("x　Ａy") << QStringLiteral("xy");
        QTest::newRow("GBK-only character dropped") << QStringLiteral("盃子") << QStringLiteral("Z");
        QTest::newRow("outside the code page") << QStringLiteral("a😀b") << QStringLiteral("a?b");
        QTest::newRow("empty") << QString() << QString();
    }
    void getPym()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(::getPym(text), expected);
    }

    // Each row gives a lead byte, a trail byte, and the letter expected, or 0 for none; a lead
    // byte whose whole row maps to one letter gives that letter for any trail, while split rows
    // need a trail in range.
    void getPinyinLetter_data()
    {
        QTest::addColumn<int>("lead");
        QTest::addColumn<int>("trail");
        QTest::addColumn<int>("letter");
        QTest::newRow("first code") << 0xB0 << 0xA1 << int('A');
        QTest::newRow("range border A|B") << 0xB0 << 0xC5 << int('B');
        QTest::newRow("B2C0 B") << 0xB2 << 0xC0 << int('B');
        QTest::newRow("B2CD C") << 0xB2 << 0xCD << int('C');
        QTest::newRow("B2CE S") << 0xB2 << 0xCE << int('S');
        QTest::newRow("B2CF C") << 0xB2 << 0xCF << int('C');
        QTest::newRow("whole row, any trail") << 0xB1 << 0x40 << int('B');
        QTest::newRow("whole row D7, trail FF") << 0xD7 << 0xFF << int('Z');
        QTest::newRow("split row, trail outside") << 0xB0 << 0xA0 << 0;
        QTest::newRow("last first-level") << 0xD7 << 0xFE << int('Z');
        QTest::newRow("second level first") << 0xD8 << 0xA1 << int('C');
        QTest::newRow("second level last") << 0xF7 << 0xFE << int('Z');
        QTest::newRow("second level blank E2BB") << 0xE2 << 0xBB << int(' ');
        QTest::newRow("second level blank ECEA") << 0xEC << 0xEA << int(' ');
        QTest::newRow("second level blank F2AE") << 0xF2 << 0xAE << int(' ');
        QTest::newRow("second level trail outside") << 0xD8 << 0xA0 << 0;
        QTest::newRow("lead below B0") << 0xAF << 0xA1 << 0;
        QTest::newRow("lead above F7") << 0xF8 << 0xA1 << 0;
    }
    void getPinyinLetter()
    {
        QFETCH(int, lead);
        QFETCH(int, trail);
        QFETCH(int, letter);
        // The table holds ints, so each byte is narrowed to unsigned char for the call, and the
        // char result is widened back to int to compare with 0 or a letter.
        QCOMPARE(int(::getPinyinLetter(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))), letter);
    }

    // Works on bytes: a pair that maps to a letter becomes that letter, a lone lead byte at the
    // end is kept, a lead byte below A0 is copied unchanged, and a pair with no letter is dropped.
    void getPinyinInitials_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("cut character at the end kept") << QByteArray("A\xB0") << QByteArray("A\xB0");
        QTest::newRow("letter then cut byte") << QByteArray("\xB0\xA1\xB1") << QByteArray("A\xB1");
        QTest::newRow("lead below A0 copied byte by byte") << QByteArray("\x81\x40") << QByteArray("\x81\x40");
        QTest::newRow("dropped pair") << QByteArray("\xA1\xA1z") << QByteArray("z");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void getPinyinInitials()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        QCOMPARE(::getPinyinInitials(in), out);
    }

    void newGuidIsUpperHexAndFresh()
    {
        // Two calls in a row must differ, and each must be exactly 32 upper-case hex digits.
        const QString a = newGuid(), b = newGuid();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(a).hasMatch());
        QVERIFY(a != b);
    }

    void boxesGoThroughThePrompter()
    {
        testsupport::ScriptedPrompter p;
        // Only the questions use up answers, in order: the warning and the info box take none, so
        // q1 gets true and q2 gets false.
        p.answers = {true, false};
        showWarning(nullptr, QStringLiteral("保存"), QStringLiteral("w"));
        showInfo(nullptr, QStringLiteral("提示"), QStringLiteral("i"));
        QVERIFY(askYesNo(nullptr, QStringLiteral("退出"), QStringLiteral("q1")));
        QVERIFY(!askYesNo(nullptr, QStringLiteral("退出"), QStringLiteral("q2")));
        // All four calls are recorded in call order, each with its kind.
        QCOMPARE(p.shown.size(), 4);
        QCOMPARE(p.shown[0].kind, QStringLiteral("warning"));
        QCOMPARE(p.shown[0].title, QStringLiteral("保存"));
        QCOMPARE(p.shown[1].kind, QStringLiteral("info"));
        QCOMPARE(p.shown[2].kind, QStringLiteral("question"));
    }

    // The path ends in a slash, so a file name can be appended directly.
    void appPathEndsWithSeparator() { QVERIFY(getAppPath().endsWith(QLatin1Char('/'))); }
};

int runFunctionsTests(int argc, char **argv)
{
    tst_Functions t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_functions.moc"
