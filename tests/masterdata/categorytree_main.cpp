// Runs the tests of the category trees in one executable.
#include <QApplication>

int runCategoryTreeTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    return runCategoryTreeTests(argc, argv);
}
