// The goods receipt and issue summary and detail.

#include "ReportsFixture.h"

class tst_MovementReports : public QObject {
    Q_OBJECT
private slots:
};

int runMovementReportTests(int argc, char **argv)
{
    tst_MovementReports t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_movementreports.moc"
