// The dashboard of the main window's first tab.
#include "MainWindowFixture.h"

#include <QtTest>

class tst_Dashboard : public QObject {
    Q_OBJECT
private slots:
};

int runDashboardTests(int argc, char **argv)
{
    tst_Dashboard t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_dashboard.moc"
