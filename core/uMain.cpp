#include "uMain.h"

#include "uBaseEdit.h"
#include "uBaseList.h"
#include "uFunction.h"
#include "udm.h"

#include "platform/ui/Texts.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QToolBar>

TfrmMain *frmMain = nullptr;

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    if (!frmMain)
        frmMain = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quelm库管"));
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(15);
    setFont(f);

    toolBar = addToolBar(QStringLiteral("工具栏"));
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setMovable(false);
    dxBarLargeButton12 = toolBar->addAction(QStringLiteral("更换用户"));
    dxBarLargeButton12->setObjectName(QStringLiteral("dxBarLargeButton12"));
    dxBarLargeButton13 = toolBar->addAction(QStringLiteral("退出系统"));
    dxBarLargeButton13->setObjectName(QStringLiteral("dxBarLargeButton13"));
    connect(dxBarLargeButton12, &QAction::triggered, this, &TfrmMain::dxBarLargeButton12Click);
    connect(dxBarLargeButton13, &QAction::triggered, this, &TfrmMain::dxBarLargeButton13Click);

    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    tabHome = new QWidget(cxPageControl1);
    tabHome->setObjectName(QStringLiteral("tabHome"));
    cxPageControl1->addTab(tabHome, QStringLiteral("首页"));
    setCentralWidget(cxPageControl1);

    sb = new QStatusBar(this);
    sb->setObjectName(QStringLiteral("sb"));
    const int widths[4] = {200, 120, 200, 0};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(sb);
        m_panels[i]->setObjectName(QStringLiteral("sbPanel%1").arg(i));
        if (widths[i])
            m_panels[i]->setFixedWidth(widths[i]);
        sb->addWidget(m_panels[i], widths[i] ? 0 : 1);
    }
    setStatusBar(sb);

    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    Timer1.start();
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    Timer1.stop();
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::FormCreate()
{
    // the widgets' own texts in Chinese
    ui::loadWidgetTexts(getAppPath() + QStringLiteral("DevChs.ini"));
    Timer1Timer();
}

QString TfrmMain::panelText(int i) const { return i >= 0 && i < 4 ? m_panels[i]->text() : QString(); }

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        // after the window is up, as the message loop's next step
        QMetaObject::invokeMethod(this, &TfrmMain::FormShow, Qt::QueuedConnection);
    }
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

void TfrmMain::FormShow()
{
    userLogin();
    if (frmDM && frmDM->user)
        initData();
}

void TfrmMain::userLogin()
{
    if (frmDM)
        frmDM->doLogin();
    if (frmDM && frmDM->user) {
        m_panels[0]->setText(QStringLiteral("当前用户:") + frmDM->user->name);
        m_panels[2]->setText(QStringLiteral("用户角色:") + frmDM->user->role_name);
    } else {
        close();
    }
}

void TfrmMain::initData() {}

void TfrmMain::Timer1Timer()
{
    m_panels[1]->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void TfrmMain::dxBarLargeButton12Click() { userLogin(); }

void TfrmMain::dxBarLargeButton13Click()
{
    if (askYesNo(this, QStringLiteral("退出"), QStringLiteral("确定要退出系统吗？")))
        close();
}

void TfrmMain::openDocked(QAction *action, const std::function<TfrmBaseList *(QWidget *)> &make)
{
    const QString caption = action->text();
    if (!frmDM || !frmDM->checkUserRight(caption, QStringLiteral("can_read"))) {
        showWarning(this, QStringLiteral("权限验证失败"), QStringLiteral("您没有操作此项目的权限！"));
        return;
    }
    QWidget *tab = m_docked.value(action);
    if (!tab) {
        tab = new QWidget;
        cxPageControl1->addTab(tab, caption);
        m_docked.insert(action, tab);
        auto *l = new QVBoxLayout(tab);
        l->setContentsMargins(0, 0, 0, 0);
        TfrmBaseList *w = nullptr;
        runStep(this, [&] { w = make(this); });
        if (w) {
            w->setParent(tab, Qt::Widget);
            l->addWidget(w);
            w->created();
            w->setSelectmode(false);
            w->dockAction = action;
            w->show();
        }
    }
    cxPageControl1->setCurrentWidget(tab);
}

void TfrmMain::closeDocked(QAction *action)
{
    QWidget *tab = m_docked.take(action);
    if (!tab)
        return;
    cxPageControl1->removeTab(cxPageControl1->indexOf(tab));
    tab->hide();
    tab->deleteLater();
}
