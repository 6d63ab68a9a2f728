#pragma once
// The main window: caption, status bar (user, clock, role), the toolbar's change of user and exit,
// and the tab area where list windows are docked.

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>

class QAction;
class QLabel;
class QTabWidget;
class QToolBar;
class TfrmBaseList;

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

    // Docked opening of an action's list window: can_read on the action's caption, then a new tab at
    // the end holding the window that make(owner) returns, or the action's tab when it has one.
    void openDocked(QAction *action, const std::function<TfrmBaseList *(QWidget *owner)> &make);
    QWidget *dockedTab(QAction *action) const { return m_docked.value(action); }
    // The action forgets its tab; the tab leaves the page control and goes with its window.
    void closeDocked(QAction *action);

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
    QHash<QAction *, QPointer<QWidget>> m_docked;
    bool m_shown = false;
};

extern TfrmMain *frmMain;
