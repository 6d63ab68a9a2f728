// Runs the core test classes in one executable.
#include <QApplication>

// Each run function hands back what QTest::qExec returns for its class, which is zero when every
// test passed and nonzero otherwise.
int runFunctionsTests(int argc, char **argv);
int runSecretsTests(int argc, char **argv);
int runDataModuleTests(int argc, char **argv);
int runNumberingTests(int argc, char **argv);
int runDocumentTypesTests(int argc, char **argv);
int runLoginTests(int argc, char **argv);
int runStartupTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Closing a test's last window must not make the application quit while later classes still
    // run.
    app.setQuitOnLastWindowClosed(false);
    int failed = runFunctionsTests(argc, argv);
    failed += runSecretsTests(argc, argv);
    failed += runDataModuleTests(argc, argv);
    failed += runNumberingTests(argc, argv);
    failed += runDocumentTypesTests(argc, argv);
    failed += runLoginTests(argc, argv);
    failed += runStartupTests(argc, argv);
    // Nonzero when any class had a failure.
    return failed;
}
