#pragma once
// A failed QVERIFY/QCOMPARE inside a helper (a function, a fixture method, a lambda run by the code
// under test or by onNextModal) leaves only that helper. CHECKED(step) runs the step and leaves the
// calling test function too when the step made the test fail. Use it on every call of such a helper
// and on the call that runs a checking lambda.

#include <QTest>

#define CHECKED(step)                   \
    do {                                \
        step;                           \
        if (QTest::currentTestFailed()) \
            return;                     \
    } while (false)
