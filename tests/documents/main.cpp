// Runs the tests of the document windows in one executable.
#include <QApplication>

int runBillWindowTests(int argc, char **argv);
int runBillLinesTests(int argc, char **argv);
int runBillSaveTests(int argc, char **argv);
int runBillPickersTests(int argc, char **argv);
int runStockCountTests(int argc, char **argv);
int runBillFaultsTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // One QApplication serves all six suites, so closing the last window of one test must not make
    // it quit before the later suites run.
    app.setQuitOnLastWindowClosed(false);
    // QTest::qExec returns the number of failed tests, so the exit code is the sum over the suites
    // and is 0 only when all passed.
    int failed = runBillWindowTests(argc, argv);
    failed += runBillLinesTests(argc, argv);
    failed += runBillSaveTests(argc, argv);
    failed += runBillPickersTests(argc, argv);
    failed += runStockCountTests(argc, argv);
    failed += runBillFaultsTests(argc, argv);
    return failed;
}
