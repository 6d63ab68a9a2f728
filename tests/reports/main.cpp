// Runs the tests of the queries in one executable, over one database.
#include "QueriesFixture.h"

#include <QApplication>

int runMovementQueryTests(int argc, char **argv);
int runMovementWindowTests(int argc, char **argv);
int runFindBillTests(int argc, char **argv);
int runLogTests(int argc, char **argv);

namespace {
QueriesFixture *shared = nullptr;
}

// Wipes the one shared database before handing it out, so each test starts empty. Valid only while
// main holds the fixture, between setting and clearing shared.
QueriesFixture &freshFixture()
{
    shared->wipe();
    return *shared;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Tests open and close windows of their own; without this, closing the last one would make the
    // application quit while later tests still run.
    app.setQuitOnLastWindowClosed(false);
    QueriesFixture f;
    shared = &f;
    // The exit code is the sum of the failure counts the runners return.
    int failed = runMovementQueryTests(argc, argv);
    failed += runMovementWindowTests(argc, argv);
    failed += runFindBillTests(argc, argv);
    failed += runLogTests(argc, argv);
    shared = nullptr;
    return failed;
}
