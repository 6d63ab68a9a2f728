// Runs the tests of the report base and the stock, movement and loan reports, also under faults, in one executable.
#include <QApplication>

int runReportBaseTests(int argc, char **argv);
int runStockReportTests(int argc, char **argv);
int runMovementReportTests(int argc, char **argv);
int runReportFaultsTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    int failed = runReportBaseTests(argc, argv);
    failed += runStockReportTests(argc, argv);
    failed += runMovementReportTests(argc, argv);
    failed += runReportFaultsTests(argc, argv);
    return failed;
}
