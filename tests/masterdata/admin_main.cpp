// Runs the tests of the administration windows in one executable.
#include <QApplication>

int runRoleTests(int argc, char **argv);
int runUserTests(int argc, char **argv);
int runCompanyTests(int argc, char **argv);
int runClearDataTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    int failed = runRoleTests(argc, argv);
    failed += runUserTests(argc, argv);
    failed += runCompanyTests(argc, argv);
    failed += runClearDataTests(argc, argv);
    return failed;
}
