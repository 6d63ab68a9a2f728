/*
 * Declares the splash window, which owns a TUpdater, shows its progress on a label and two bars,
 * and runs it once from its timer.
 */
#pragma once
// The launcher's splash window: shows progress of the update run and starts the client.

#include "TUpdater.h"

#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class QTimer;

namespace os {
class WindowTextListener;
}

namespace launcher {

class TfrmStart : public QWidget {
    Q_OBJECT
public:
    explicit TfrmStart(UpdaterSetup setup, QWidget *parent = nullptr);
    ~TfrmStart() override;

    // Gives outside code access to the updater, for example to read lastError or clientStarted
    // after a run.
    TUpdater *updater() const { return m_updater; }

    // These widgets are created in the constructor and belong to the window as its children.
    QFrame *Shape1 = nullptr;
    QLabel *cxImage1 = nullptr;
    QLabel *lblTS = nullptr;
    QProgressBar *pb1 = nullptr;
    QProgressBar *pb2 = nullptr;
    QTimer *Timer1 = nullptr;

    void setDateFormat();
    void Timer1Timer();

private:
    void FormCreate();
    void setFileBar(qint64 value, qint64 maximum);
    static QPixmap productPicture();

    TUpdater *m_updater = nullptr;
    os::WindowTextListener *m_listener = nullptr;
    // The length announced by the last fileStarted; it is pb2's maximum for every fileProgress
    // that follows.
    qint64 m_fileLength = 0;
};

}  // namespace launcher
