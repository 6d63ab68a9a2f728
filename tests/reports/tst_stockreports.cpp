// Stock on hand, stock warnings and borrowed goods.

#include "ReportsFixture.h"

class tst_StockReports : public QObject {
    Q_OBJECT
private slots:
};

int runStockReportTests(int argc, char **argv)
{
    tst_StockReports t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_stockreports.moc"
