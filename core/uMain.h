#pragma once
// The main window: menu bar, three toolbars of large buttons, the navigation bar, the page control
// whose first tab "首页" holds the dashboard, and the status bar (user, clock, role). Every window of
// the client is opened through one of its actions, docked in a tab or shown as a dialog.

#include "MainActions.h"
#include "WindowCatalog.h"

#include "platform/ui/LayoutStore.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>

class QAction;
class QLabel;
class QSplitter;
class QTabWidget;
class QUrl;
class TfrmBaseList;
class TfrmDashboard;
namespace ui {
class LargeButtonBar;
class NavBar;
}  // namespace ui

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // one action per window; its caption is the module of its rights
#ifndef Q_MOC_RUN
#define X(name, caption, cls, how, glyph) \
    QAction *name = nullptr;              \
    void name##Execute();
    ZELVO_MAIN_ACTIONS(X)
#undef X
#endif
    QList<QAction *> ActionList1;
    QAction *dxBarLargeButton12;  // "更换用户"
    QAction *dxBarLargeButton13;  // "退出系统"
    QAction *actionByCaption(const QString &caption) const;

    ui::LargeButtonBar *dxBarManager1Bar1;  // documents
    ui::LargeButtonBar *dxBarManager1Bar2;  // reports
    ui::LargeButtonBar *dxBarManager1Bar3;  // about, change of user, exit
    ui::NavBar *dxNavBar1;
    QSplitter *cxSplitter1;
    QTabWidget *cxPageControl1;
    QWidget *tabHome;  // "首页"
    TfrmDashboard *dashboard;
    QStatusBar *sb;
    QTimer Timer1;  // clock, every second
    ui::LayoutStore store;

    // Opens a web address with the desktop; tests replace it.
    static std::function<void(const QUrl &url)> shellOpen;

    // Text of status-bar panel i (0 user, 1 clock, 2 role, 3 rest).
    QString panelText(int i) const;
    QLabel *panel(int i) const { return m_panels[i]; }
    // Refreshes the dashboard of "首页".
    void initData();

    // Docked opening of an action's list window: can_read on the action's caption, then a new tab at
    // the end holding the window that make(owner) returns, or the action's tab when it has one.
    void openDocked(QAction *action, const windows::ListMaker &make);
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
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormDestroy();
    bool FormKeyPress(QWidget *receiver);
    void userLogin();
    void closeUnreadable();
    void Timer1Timer();

    void makeActions();
    void makeMenus();
    void makeToolbars();
    void makeNavBar();
    void makeStatusBar();
    bool checkRead(QAction *action);
    void executeDocked(QAction *action, const QString &windowClass);
    void executeDialog(QAction *action, const QString &windowClass);
    void executeAbout(QAction *action, const QString &windowClass);
    void executeWeb(QAction *action, const QString &windowClass);

    QLabel *m_panels[4];
    QHash<QAction *, QPointer<QWidget>> m_docked;
    bool m_shown = false;
};

extern TfrmMain *frmMain;
