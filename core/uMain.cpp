/*
 * Builds and runs the client's main window. The constructor assembles the actions, menus, toolbars
 * and navigation bar, a splitter holding the tab control whose first tab carries the dashboard, a
 * four-panel status bar and a one-second clock. Once the window is first shown, FormShow restores
 * the saved layout and runs the sign-in through frmDM, and fills the dashboard only when a user
 * results. List windows are docked in tabs tracked by m_docked and keyed by their action, so
 * choosing an action again switches to its tab, and closeDocked is the only way a tab leaves. An
 * application-wide event filter turns Enter into a move to the next focusable control.
 */
#include "uMain.h"

#include "InstallSettings.h"
#include "uAbout.h"
#include "uBaseEdit.h"
#include "uBaseList.h"
#include "uDashboard.h"
#include "uFunction.h"
#include "udm.h"

#include "platform/os/ShortDateFormat.h"
#include "platform/ui/LargeButtonBar.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/Texts.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

// The first TfrmMain constructed registers itself here. The destructor clears it only while it
// still points at that window, so a second instance neither replaces nor erases the first.
TfrmMain *frmMain = nullptr;

// This default hands the address to the desktop. Because it is a static std::function, replacing
// it changes what executeWeb does for every main window.
std::function<void(const QUrl &)> TfrmMain::shellOpen = [](const QUrl &url) { QDesktopServices::openUrl(url); };

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    if (!frmMain)
        frmMain = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quelm库管"));
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(15);
    setFont(f);

    makeActions();
    makeMenus();
    makeToolbars();
    makeNavBar();

    cxPageControl1 = new QTabWidget;
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    cxPageControl1->setDocumentMode(true);
    tabHome = new QWidget(cxPageControl1);
    tabHome->setObjectName(QStringLiteral("tabHome"));
    dashboard = new TfrmDashboard(tabHome);
    auto *home = new QVBoxLayout(tabHome);
    home->setContentsMargins(0, 0, 0, 0);
    home->addWidget(dashboard);
    cxPageControl1->addTab(tabHome, QStringLiteral("首页"));

    cxSplitter1 = new QSplitter(Qt::Horizontal, this);
    cxSplitter1->setObjectName(QStringLiteral("cxSplitter1"));
    cxSplitter1->addWidget(dxNavBar1);
    cxSplitter1->addWidget(cxPageControl1);
    cxSplitter1->setStretchFactor(0, 0);
    cxSplitter1->setStretchFactor(1, 1);
    cxSplitter1->setChildrenCollapsible(false);
    cxSplitter1->setHandleWidth(5);
    // The split starts at 161 for the navigation bar against 1000 for the tab control. Stretch
    // factors 0 and 1 let only the tab control grow with the window, and non-collapsible children
    // with the 120 minimum keep the bar visible.
    cxSplitter1->setSizes({161, 1000});
    dxNavBar1->setMinimumWidth(120);
    setCentralWidget(cxSplitter1);

    makeStatusBar();
    // The navigation bar's active group is registered with the layout store, so the restore in
    // FormShow and the save in FormDestroy carry it from one session to the next.
    store.addProperty(QStringLiteral("dxNavBar1"), dxNavBar1, "activeGroupIndex");

    // Enter moves the focus, here and in every docked window
    qApp->installEventFilter(this);

    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    Timer1.start();
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    qApp->removeEventFilter(this);
    Timer1.stop();
    // The layout is saved only when the window was shown, so a window that never restored its
    // layout never overwrites the stored one.
    FormDestroy();
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::makeStatusBar()
{
    sb = new QStatusBar(this);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setSizeGripEnabled(false);
    // A width of 0 marks the stretching panel. Panels 0 to 2 get minimums of 200, 120 and 200 with
    // stretch 0, and panel 3 gets no minimum and stretch 1, so it takes whatever room is left.
    const int widths[4] = {200, 120, 200, 0};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(sb);
        m_panels[i]->setObjectName(QStringLiteral("sbPanel%1").arg(i));
        m_panels[i]->setContentsMargins(4, 0, 4, 0);
        // a panel is at least as wide as its design and always wide enough for its text
        if (widths[i])
            m_panels[i]->setMinimumWidth(widths[i]);
        sb->addWidget(m_panels[i], widths[i] ? 0 : 1);
    }
    const QFontMetrics fm(m_panels[1]->font());
    // The clock panel is widened to the measured width of a full timestamp plus 12 pixels, never
    // below 120, so a wider font does not clip the time.
    m_panels[1]->setMinimumWidth(qMax(120, fm.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 12));
    setStatusBar(sb);
}

void TfrmMain::FormCreate()
{
    // the widgets' own texts in Chinese
    ui::loadWidgetTexts(getAppPath() + QStringLiteral("DevChs.ini"));
    // the dates shown in the user's short date format, which the launcher sets
    os::setShortDateFormat(os::userShortDateFormat(shortDateFile()));
    // The clock panel is filled at once instead of staying empty until the timer's first tick a
    // second later.
    Timer1Timer();
}

void TfrmMain::FormDestroy()
{
    if (m_shown)
        store.save(ui::LayoutStore::pathFor(objectName()));
}

// An index outside 0 to 3 gives an empty string; the inline panel(i) in the header has no such
// check.
QString TfrmMain::panelText(int i) const { return i >= 0 && i < 4 ? m_panels[i]->text() : QString(); }

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // m_shown makes FormShow run once in the window's life, not again after a hide or minimise. It
    // is also the flag FormDestroy checks before saving the layout.
    if (!m_shown) {
        m_shown = true;
        // after the window is up, as the message loop's next step
        QMetaObject::invokeMethod(this, &TfrmMain::FormShow, Qt::QueuedConnection);
    }
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // closed is emitted only when the base handler left the event accepted, so a refused close
    // does not end the client.
    if (event->isAccepted())
        emit closed();
}

void TfrmMain::FormShow()
{
    // The layout is restored before the sign-in, so the saved arrangement already stands behind
    // the modal login dialog.
    store.restore(ui::LayoutStore::pathFor(objectName()));
    userLogin();
    // The dashboard reads the database, so it is filled only once a user exists. Without one,
    // userLogin has already asked the window to close.
    if (frmDM && frmDM->user)
        initData();
}

void TfrmMain::userLogin()
{
    // The window's fate depends on frmDM->user and not on the dialog's result. If the dialog is
    // refused while a user is still set, the panels are rewritten, the window stays open and the
    // open tabs are left untouched.
    const bool signedIn = frmDM && frmDM->doLogin();
    if (frmDM && frmDM->user) {
        m_panels[0]->setText(QStringLiteral("当前用户:") + frmDM->user->name);
        m_panels[2]->setText(QStringLiteral("用户角色:") + frmDM->user->role_name);
        if (signedIn)
            closeUnreadable();
    } else {
        // With no user, because no data module exists or the sign-in gave none, the window closes.
        // Through closeEvent that emits closed and ends the client.
        close();
    }
}

void TfrmMain::closeUnreadable()
{
    // the windows open stay, but not those the new role may not read (asked first, as their 关闭 asks)
    QList<QAction *> actions = m_docked.keys();
    // The tabs are visited in the page control's left-to-right order, so questions come in the
    // order the tabs appear; a hash has no such order. A tab already deleted has a null pointer,
    // gives index -1 and sorts first.
    std::sort(actions.begin(), actions.end(), [this](QAction *a, QAction *b) {
        return cxPageControl1->indexOf(m_docked.value(a)) < cxPageControl1->indexOf(m_docked.value(b));
    });
    for (QAction *action : std::as_const(actions)) {
        // The action's caption is the module name in the rights table, as in checkRead.
        if (frmDM->checkUserRight(action->text(), QStringLiteral("can_read")))
            continue;
        QWidget *tab = m_docked.value(action);
        // Only a list window sitting directly in the tab is asked. A tab without one is closed
        // without a question.
        auto *w = tab ? tab->findChild<TfrmBaseList *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        if (w) {
            cxPageControl1->setCurrentWidget(tab);
            // A window whose closeQuery refuses stays open, even though the new role may not read
            // it.
            if (!w->closeQuery())
                continue;
        }
        // closeDocked removes the entry from m_docked; the loop walks the copy of the keys taken
        // above, so it stays valid.
        closeDocked(action);
    }
}

void TfrmMain::initData() { dashboard->initData(); }

void TfrmMain::Timer1Timer()
{
    m_panels[1]->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void TfrmMain::dxBarLargeButton12Click() { userLogin(); }

void TfrmMain::dxBarLargeButton13Click()
{
    // Closing only after a yes goes through closeEvent, which emits closed.
    if (askYesNo(this, QStringLiteral("退出"), QStringLiteral("确定要退出系统吗？")))
        close();
}

// ---- Enter

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on qApp and sees key presses for every object in the application. Objects
    // that are not widgets are skipped, because FormKeyPress needs a QWidget.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // Only a bare Return or keypad Enter counts. With Ctrl, Alt or Shift held, the key is left
        // entirely to the control.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)))
            FormKeyPress(static_cast<QWidget *>(watched));
    }
    return QMainWindow::eventFilter(watched, event);  // the key goes on to the control
}

bool TfrmMain::FormKeyPress(QWidget *receiver)
{
    // once per key press: at the control that has the focus, in this window
    if (receiver != QApplication::focusWidget() || receiver->window() != this)
        return false;
    // grids and multi-line texts take Enter themselves (next cell, new line)
    for (QWidget *w = receiver; w && w != this; w = w->parentWidget())
        if (qobject_cast<QAbstractItemView *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w))
            return false;
    // a focused push button ("确定" of a document's entry strip) is pressed, as Enter presses it
    if (auto *button = qobject_cast<QPushButton *>(receiver);
        button && !button->autoDefault() && !button->isDefault()) {
        // Buttons that are default or autoDefault are left alone here and keep their own handling
        // of Enter.
        button->click();
        return true;
    }
    // a docked window keeps the focus among its own controls: from its last one it goes round to its
    // first, never on to the main window's buttons, where a second Enter would open another window
    QWidget *scope = this;
    // Each later match overwrites scope, so it ends as the outermost TfrmBaseForm between the
    // receiver and this window. Without one, the whole main window is the scope.
    for (QWidget *w = receiver->parentWidget(); w && w != this; w = w->parentWidget())
        if (qobject_cast<TfrmBaseForm *>(w))
            scope = w;
    QWidget *next = receiver->nextInFocusChain();
    // The walk stops when it comes back round to the receiver. A scope with a single focusable
    // control therefore returns false, and the focus stays where it is.
    while (next && next != receiver) {
        // A candidate must be in this window and inside the scope, visible, enabled, reachable by
        // Tab and without a focus proxy, so a compound control is entered through the widget that
        // takes its focus.
        if (next->window() == this && scope->isAncestorOf(next) && next->isVisible() && next->isEnabled()
            && (next->focusPolicy() & Qt::TabFocus) && !next->focusProxy())
            break;
        next = next->nextInFocusChain();
    }
    if (!next || next == receiver)
        return false;
    // Tab as the reason makes the target react as if it were reached by Tab; a line edit, for
    // example, selects its text.
    next->setFocus(Qt::TabFocusReason);
    return true;
}

// ---- opening windows

bool TfrmMain::checkRead(QAction *action)
{
    // With no data module, every action is refused with the same warning as a missing right.
    if (frmDM && frmDM->checkUserRight(action->text(), QStringLiteral("can_read")))
        return true;
    showWarning(this, QStringLiteral("权限验证失败"), QStringLiteral("您没有操作此项目的权限！"));
    return false;
}

void TfrmMain::executeDocked(QAction *action, const QString &windowClass)
{
    // An unregistered window class gives an empty maker, and nothing happens without a message;
    // makeActions already disables such actions.
    const windows::ListMaker make = windows::listMaker(windowClass);
    if (make)
        openDocked(action, make);
}

void TfrmMain::executeDialog(QAction *action, const QString &windowClass)
{
    const windows::DialogMaker make = windows::dialogMaker(windowClass);
    // The class is checked before the right, so an unregistered dialog raises no rights warning.
    if (!make || !checkRead(action))
        return;
    QDialog *d = nullptr;
    runStep(this, [&] { d = make(this); });
    // If make returned nothing, or the step did not set d, nothing is shown.
    if (!d)
        return;
    runStep(this, [&] { d->exec(); });
    // The dialog is owned here and deleted right after exec, whatever exec returned.
    delete d;
}

void TfrmMain::executeAbout(QAction *, const QString &)
{
    TfrmAbout about(this);
    about.exec();
}

void TfrmMain::executeWeb(QAction *, const QString &)
{
    // Trimming makes an address of only spaces count as unset. fromUserInput gives a bare host
    // name a scheme.
    const QString url = frmDM ? frmDM->settings().productUrl.trimmed() : QString();
    if (url.isEmpty()) {
        showInfo(this, QStringLiteral("提示"), QStringLiteral("没有设置作者网站的地址。"));
        return;
    }
    shellOpen(QUrl::fromUserInput(url));
}

void TfrmMain::openDocked(QAction *action, const windows::ListMaker &make)
{
    if (!checkRead(action))
        return;
    // A QPointer value turns null once its tab is deleted, so a tab destroyed elsewhere is rebuilt
    // here instead of being shown dead; insert then replaces the stale entry.
    QWidget *tab = m_docked.value(action);
    if (!tab) {
        tab = new QWidget;
        tab->setObjectName(action->objectName() + QStringLiteral("Tab"));
        // The tab is added and registered before the window is made, so closeDocked can take it
        // away again if making fails.
        cxPageControl1->addTab(tab, action->icon(), action->text());
        m_docked.insert(action, tab);
        auto *l = new QVBoxLayout(tab);
        l->setContentsMargins(0, 0, 0, 0);
        TfrmBaseList *w = nullptr;
        runStep(this, [&] { w = make(this); });
        if (!w) {
            // no window to close it: the tab goes, a new choice tries again
            closeDocked(action);
            return;
        }
        // Passing Qt::Widget makes the window a plain child of the tab. It is then created, set to
        // non-select mode and given its action before it is shown.
        w->setParent(tab, Qt::Widget);
        l->addWidget(w);
        w->created();
        w->setSelectmode(false);
        w->dockAction = action;
        // A window's close request goes through closeDocked with the captured action, so the
        // window never removes its tab by itself.
        connect(w, &TfrmBaseList::closeRequested, this, [this, action] { closeDocked(action); });
        w->show();
    }
    cxPageControl1->setCurrentWidget(tab);
}

void TfrmMain::closeDocked(QAction *action)
{
    // take removes the entry first. A second call, or a call for an action never opened, returns
    // without touching the page control.
    QWidget *tab = m_docked.take(action);
    if (!tab)
        return;
    cxPageControl1->removeTab(cxPageControl1->indexOf(tab));
    tab->hide();
    // The tab is deleted later from the event loop, and its window with it as its child. This
    // matters because closeDocked can run inside that window's own closeRequested signal.
    tab->deleteLater();
}
