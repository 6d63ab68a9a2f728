// Runs the print window tests in their own executable.
#include <QApplication>

int runPrintTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    return runPrintTests(argc, argv);
}
