// Runs every test class of the report engine in one executable.

#include <QApplication>
#include <QtTest>

int runTemplateTests(int argc, char **argv);
int runPrepareTests(int argc, char **argv);
int runOutputTests(int argc, char **argv);
int runDesignerTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failed = 0;
    failed += runTemplateTests(argc, argv);
    failed += runPrepareTests(argc, argv);
    failed += runOutputTests(argc, argv);
    failed += runDesignerTests(argc, argv);
    return failed;
}
