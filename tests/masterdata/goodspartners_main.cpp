// Runs the tests of the goods and partner windows in one executable.
#include <QApplication>

int runGoodsPartnersTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    return runGoodsPartnersTests(argc, argv);
}
