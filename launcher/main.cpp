// start: brings the client's files up to date and starts the client.
#include "uStart.h"

#include "platform/ui/Texts.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("start"));
    ui::loadQtChineseTexts();  // Qt's own boxes in Chinese
    launcher::TfrmStart frmStart(launcher::UpdaterSetup::standard());
    frmStart.show();
    return app.exec();
}
