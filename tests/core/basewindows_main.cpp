// Runs the tests of the editor and list window bases, also under faults, in one executable.
#include <QApplication>

int runBaseEditTests(int argc, char **argv);
int runBaseListTests(int argc, char **argv);
int runBaseFaultsTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    int failed = runBaseEditTests(argc, argv);
    failed += runBaseListTests(argc, argv);
    failed += runBaseFaultsTests(argc, argv);
    return failed;
}
