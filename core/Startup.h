#pragma once
// The client's run: main window, then data module, the message loop, and the shut-down order.

#include <QApplication>

// Errors that no window caught reach the application's error box.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};

// Creates frmMain and then frmDM, shows the main window and runs the message loop until it closes;
// then destroys the main window with its docked windows, and the data module last.
int runClient();
