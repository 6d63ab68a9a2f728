// Runs the tests of the queries in one executable, over one database.
#include "QueriesFixture.h"

#include <QApplication>

int runMovementQueryTests(int argc, char **argv);

namespace {
QueriesFixture *shared = nullptr;
}

QueriesFixture &freshFixture()
{
    shared->wipe();
    return *shared;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QueriesFixture f;
    shared = &f;
    int failed = runMovementQueryTests(argc, argv);
    shared = nullptr;
    return failed;
}
