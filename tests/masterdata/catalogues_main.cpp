// Runs the tests of the catalogue windows in one executable.
#include <QApplication>

int runSimpleListsTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    int failed = runSimpleListsTests(argc, argv);
    return failed;
}
