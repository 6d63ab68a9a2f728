// Runs every test class of the widget layer in one executable.

#include <QApplication>
#include <QtTest>

int runGridTests(int argc, char **argv);
int runEditTests(int argc, char **argv);
int runExportTests(int argc, char **argv);
int runLayoutTests(int argc, char **argv);
int runEditorTests(int argc, char **argv);

int main(int argc, char **argv)
{
    // One application object serves every test class and exists before any widget is made.
    QApplication app(argc, argv);
    // Keeps the pixel sizes the tests compare independent of the screen's DPI.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Every class runs even after one fails, and the exit code is the sum of their failures.
    int failed = 0;
    failed += runGridTests(argc, argv);
    failed += runEditTests(argc, argv);
    failed += runExportTests(argc, argv);
    failed += runLayoutTests(argc, argv);
    failed += runEditorTests(argc, argv);
    return failed;
}
