#pragma once
// The main window: caption, status bar (user, clock, role), the toolbar's change of user and exit,
// and the tab area where list windows are docked.

#include <QMainWindow>
#include <QTimer>

class QAction;
class QLabel;
class QTabWidget;
class QToolBar;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    QToolBar *toolBar;
    QAction *dxBarLargeButton12;  // "更换用户"
    QAction *dxBarLargeButton13;  // "退出系统"
    QTabWidget *cxPageControl1;
    QWidget *tabHome;             // "首页"
    QStatusBar *sb;
    QTimer Timer1;                // clock, every second

    // Text of status-bar panel i (0 user, 1 clock, 2 role, 3 rest).
    QString panelText(int i) const;
    // Refreshes the dashboard of "首页".
    void initData();

signals:
    void closed();  // the main window was closed: the client ends

public slots:
    void dxBarLargeButton12Click();
    void dxBarLargeButton13Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void userLogin();
    void Timer1Timer();

    QLabel *m_panels[4];
    bool m_shown = false;
};

extern TfrmMain *frmMain;
