// start: brings the client's files up to date and starts the client.
#include "TfrmStart.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("start"));
    launcher::TfrmStart frmStart(launcher::UpdaterSetup::standard());
    frmStart.show();
    return app.exec();
}
