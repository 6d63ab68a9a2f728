// Runs the tests of the main window and of its dashboard in one executable.
#include <QApplication>

int runMainWindowTests(int argc, char **argv);
int runDashboardTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    int failed = runMainWindowTests(argc, argv);
    failed += runDashboardTests(argc, argv);
    return failed;
}
