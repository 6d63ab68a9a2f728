// Runs the launcher's test classes in one executable.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

int runUpdaterTests(int argc, char **argv);
int runFrmStartTests(int argc, char **argv);

int main(int argc, char **argv)
{
    // local sockets by window text live under the temporary folder: keep this run's apart
    QTemporaryDir sockets;
    qputenv("TMPDIR", sockets.path().toUtf8());
    QApplication app(argc, argv);
    int failed = runUpdaterTests(argc, argv);
    failed += runFrmStartTests(argc, argv);
    return failed;
}
