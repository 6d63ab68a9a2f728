// Runs the record set test classes in one executable.
#include <QCoreApplication>

int runDatasetTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runDatasetTests(argc, argv);
}
