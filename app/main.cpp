// zelvo: the warehouse client.

#include "core/uMain.h"
#include "core/udm.h"
#include "platform/db/Connection.h"
#include "platform/ui/Prompter.h"

#include <QApplication>

namespace {

// Errors that no window caught reach the application's error box.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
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
};

}  // namespace

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("zelvo"));

    // the main window first (it touches no data before it is shown), then the data module
    frmMain = new TfrmMain;
    frmDM = new TfrmDM;
    frmMain->showMaximized();
    const int rc = app.exec();

    // docked windows still log through the data module: it goes last
    delete frmMain;
    frmMain = nullptr;
    delete frmDM;
    frmDM = nullptr;
    return rc;
}
