// Runs the record set test classes in one executable.
#include <QCoreApplication>

int runDatasetTests(int argc, char **argv);
int runCachedUpdatesTests(int argc, char **argv);
int runFetchSetsTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failed = runDatasetTests(argc, argv);
    failed += runCachedUpdatesTests(argc, argv);
    failed += runFetchSetsTests(argc, argv);
    return failed;
}
