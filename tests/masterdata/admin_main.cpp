// Runs the tests of the administration windows in one executable.
#include <QApplication>

int runRoleTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    int failed = runRoleTests(argc, argv);
    return failed;
}
