#include "Startup.h"

#include "uMain.h"
#include "udm.h"
#include "platform/ui/Prompter.h"

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::Abort &) {
    } catch (const db::Error &e) {
        ui::Prompter::instance().error(nullptr, QStringLiteral("错误"), e.text());
    } catch (const std::exception &e) {
        ui::Prompter::instance().error(nullptr, QStringLiteral("错误"), QString::fromLocal8Bit(e.what()));
    }
    return false;
}

int runClient()
{
    // the main window first (it touches no data before it is shown), then the data module
    frmMain = new TfrmMain;
    frmDM = new TfrmDM;
    QObject::connect(frmMain, &TfrmMain::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    frmMain->showMaximized();
    const int rc = QApplication::exec();

    // docked windows still write their log rows through the data module: it goes last
    delete frmMain;
    frmMain = nullptr;
    delete frmDM;
    frmDM = nullptr;
    return rc;
}
