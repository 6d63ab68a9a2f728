// The main window: its frame, its actions and how they open windows.
#include "LoginDriver.h"
#include "MainWindowFixture.h"

#include "core/InstallSettings.h"
#include "core/uAbout.h"
#include "platform/os/ShortDateFormat.h"
#include "platform/ui/DBEditors.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/LargeButtonBar.h"
#include "platform/ui/NavBar.h"

#include <QDate>
#include <QTemporaryDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTableView>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

using testsupport::child;

namespace {

// Menu captions, sub-menus as "name: [a, b]", separators as "-".
QStringList menuTexts(const QMenu *m)
{
    // Walks the menu's actions in order, turning each into one entry of the result.
    QStringList out;
    for (QAction *a : m->actions()) {
        // A separator becomes "-", and an action with a sub-menu becomes its caption followed by
        // its own entries in brackets, gathered by calling menuTexts recursively; for example a
        // sub-menu A with items b and c gives "A: [b, c]".
        if (a->isSeparator())
            out << QStringLiteral("-");
        else if (a->menu())
            out << a->text() + QStringLiteral(": [") + menuTexts(a->menu()).join(QStringLiteral(", "))
                       + QStringLiteral("]");
        else
            out << a->text();
    }
    return out;
}

QStringList buttonTexts(const QToolBar *bar)
{
    QStringList out;
    // Only direct children are taken, so buttons nested deeper are not counted.
    for (QToolButton *b : bar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        if (b->objectName() != QLatin1String("qt_toolbar_ext_button"))
            out << b->text();
    return out;
}

QToolButton *toolButton(const QToolBar *bar, const QString &text)
{
    // Searches all descendants and returns the first button with exactly that caption, or nullptr
    // when there is none.
    for (QToolButton *b : bar->findChildren<QToolButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

QToolButton *navItem(TfrmMain &m, const QString &caption)
{
    // Searches every group in order and stops at the first item whose caption matches.
    for (int g = 0; g < m.dxNavBar1->groupCount(); ++g) {
        const QList<QAction *> items = m.dxNavBar1->items(g);
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->text() == caption) {
                // Makes that group the active one so the item's button is on the shown page before
                // a caller clicks it or checks it.
                m.dxNavBar1->setActiveGroupIndex(g);
                return m.dxNavBar1->itemButton(g, i);
            }
    }
    return nullptr;
}

QStringList tabTexts(TfrmMain &m)
{
    QStringList out;
    // Lists the tab captions in their order, starting with the home tab.
    for (int i = 0; i < m.cxPageControl1->count(); ++i)
        out << m.cxPageControl1->tabText(i);
    return out;
}

}  // namespace

class tst_MainWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all slots; the windows registered here decide which actions are enabled in
    // the slots that follow.
    void initTestCase() { addStandIns(); }

    void menusInTheirOrder()
    {
        BaseWindowsFixture f;
        TfrmMain m;
        QCOMPARE(m.windowTitle(), QStringLiteral("Quelm库管"));
        QStringList tops;
        for (QAction *a : m.menuBar()->actions())
            tops << a->text();
        // The help menu's caption ends in a blank, and the comparison is exact.
        QCOMPARE(tops, (QStringList{QStringLiteral("系统设置"), QStringLiteral("基础资料"), QStringLiteral("入库登记"),
                                    QStringLiteral("出库登记"), QStringLiteral("仓库管理"), QStringLiteral("报表查询"),
                                    QStringLiteral("帮助 ")}));
        const QList<QAction *> menus = m.menuBar()->actions();
        // Each menu is flattened by menuTexts and joined with |, so sub-menus show up in the
        // "name: [a, b]" form with "-" for separators.
        QCOMPARE(menuTexts(menus[0]->menu()).join(QLatin1Char('|')), QStringLiteral("公司信息|用户角色|用户|清除数据"));
        QCOMPARE(menuTexts(menus[1]->menu()).join(QLatin1Char('|')),
                 QStringLiteral("仓库|部门|职员|计量单位|往来单位|货品|期初库存"));
        QCOMPARE(menuTexts(menus[2]->menu()).join(QLatin1Char('|')),
                 QStringLiteral("采购入库|销售退货|生产入库|退料入库|借货入库|借出还入"));
        QCOMPARE(menuTexts(menus[3]->menu()).join(QLatin1Char('|')),
                 QStringLiteral("采购退货|销售出库|生产出库|领料出库|借入还出|借货出库"));
        QCOMPARE(menuTexts(menus[4]->menu()).join(QLatin1Char('|')), QStringLiteral("库存盘点|仓库调拨"));
        QCOMPARE(menuTexts(menus[5]->menu()).join(QLatin1Char('|')),
                 QStringLiteral("查找单据|借进借出: [借进货品查询, 借出货品查询]|"
                                "仓库报表: [货品库存表, 货品收发汇总表, 货品收发明细表, 货品库存报警表]|"
                                "采购报表: [供应商采购汇总表, 供应商采购明细表, -, 货品采购汇总表, 货品采购明细表]|"
                                "销售报表: [客户销售汇总表, 客户销售明细表, -, 货品销售汇总表, 货品销售明细表]|"
                                "产品报表: [部门生产汇总表, 部门生产明细表, -, 产品入库汇总表, 产品入库明细表]|"
                                "领料报表: [部门领料汇总表, 部门领料明细表, -, 货品领用汇总表, 货品领用明细表]"));
        QCOMPARE(menuTexts(menus[6]->menu()).join(QLatin1Char('|')), QStringLiteral("关于本系统|访问作者网站"));
    }

    void toolbarsNavigationAndStatusBar()
    {
        BaseWindowsFixture f;
        TfrmMain m;
        QCOMPARE(buttonTexts(m.dxBarManager1Bar1).join(QLatin1Char('|')),
                 QStringLiteral("采购入库|生产入库|销售出库|领料出库|库存盘点|仓库调拨"));
        QCOMPARE(buttonTexts(m.dxBarManager1Bar2).join(QLatin1Char('|')),
                 QStringLiteral("查找单据|货品库存表|货品收发汇总表|货品收发明细表|库存报警"));
        QCOMPARE(buttonTexts(m.dxBarManager1Bar3).join(QLatin1Char('|')),
                 QStringLiteral("关于本系统|更换用户|退出系统"));
        // the three bars share the second row, under the menu bar
        QCOMPARE(m.toolBarArea(m.dxBarManager1Bar1), Qt::TopToolBarArea);
        // Neither the second nor the third bar starts a new row, so all three sit on the row under
        // the menu bar.
        QVERIFY(!m.toolBarBreak(m.dxBarManager1Bar2) && !m.toolBarBreak(m.dxBarManager1Bar3));

        QStringList groups;
        for (int g = 0; g < m.dxNavBar1->groupCount(); ++g) {
            QStringList items;
            for (QAction *a : m.dxNavBar1->items(g))
                items << a->text();
            groups << m.dxNavBar1->groupCaption(g) + QStringLiteral(":") + items.join(QLatin1Char(','));
        }
        // Six groups, each checked as its caption, a colon and its item captions joined with
        // commas.
        QCOMPARE(groups.size(), 6);
        QCOMPARE(groups[0], QStringLiteral("入库登记:采购入库,销售退货,生产入库,退料入库,借货入库,借出还入"));
        QCOMPARE(groups[1], QStringLiteral("出库登记:采购退货,销售出库,生产出库,领料出库,借入还出,借货出库"));
        QCOMPARE(groups[2], QStringLiteral("仓库管理:库存盘点,仓库调拨"));
        QCOMPARE(groups[3],
                 QStringLiteral("报表查询:查找单据,借进货品查询,借出货品查询,货品库存表,货品收发汇总表,货品收发明细表,"
                                "供应商采购汇总表,供应商采购明细表,货品采购汇总表,货品采购明细表,客户销售汇总表,"
                                "客户销售明细表,货品销售汇总表,货品销售明细表,部门生产汇总表,部门生产明细表,"
                                "产品入库汇总表,产品入库明细表,部门领料汇总表,部门领料明细表,货品领用汇总表,"
                                "货品领用明细表,货品库存报警表"));
        QCOMPARE(groups[4], QStringLiteral("基础资料:仓库,部门,职员,计量单位,往来单位,货品,期初库存"));
        QCOMPARE(groups[5], QStringLiteral("系统设置:公司信息,用户角色,用户,操作日志,清除数据"));

        CHECKED(showSignedIn(m, f));
        // The navigation bar has a fixed width of 161 once the window is shown.
        QCOMPARE(m.dxNavBar1->width(), 161);
        QCOMPARE(tabTexts(m), QStringList{QStringLiteral("首页")});
        // The home tab cannot be closed and has no close button.
        QVERIFY(!m.cxPageControl1->tabsClosable());
        QVERIFY(!m.cxPageControl1->tabBar()->tabButton(0, QTabBar::RightSide));
        // every panel at least its designed width and wide enough for its text
        const int widths[3] = {200, 120, 200};
        for (int i = 0; i < 3; ++i) {
            QLabel *p = m.panel(i);
            QVERIFY(p->width() >= widths[i]);
            QVERIFY2(p->contentsRect().width() >= p->fontMetrics().horizontalAdvance(p->text()), qPrintable(p->text()));
        }
        QVERIFY(QDateTime::fromString(m.panelText(1), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
        // no caption cut: the toolbar buttons, and the items of the longest group beside its scroll bar
        for (QToolBar *bar : {m.dxBarManager1Bar1, m.dxBarManager1Bar2, m.dxBarManager1Bar3})
            for (QToolButton *b : bar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
                if (b->isVisible())
                    QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
        // Group 3 has the most items; processing events lets its page be laid out before the
        // button geometry is read.
        m.dxNavBar1->setActiveGroupIndex(3);
        QCoreApplication::processEvents();
        for (int i = 0; i < m.dxNavBar1->items(3).size(); ++i) {
            QToolButton *b = m.dxNavBar1->itemButton(3, i);
            // The button sits on the group's page, and the page scrolls inside this viewport.
            QWidget *viewport = b->parentWidget()->parentWidget();  // the page scrolls in it
            // Maps the button's right edge at its hinted width into the viewport; it must not pass
            // the viewport's width, or the caption would be cut.
            QVERIFY2(b->mapTo(viewport, QPoint(b->sizeHint().width(), 0)).x() <= viewport->width(),
                     qPrintable(b->text()));
        }
        m.hide();
    }

    void everyActionIsOfferedAndOffWithoutItsWindow()
    {
        BaseWindowsFixture f;
        TfrmMain m;
        // The whole list of 51 actions is walked below.
        QCOMPARE(m.ActionList1.size(), 51);
        QSet<QAction *> offered;
        for (int g = 0; g < m.dxNavBar1->groupCount(); ++g)
            for (QAction *a : m.dxNavBar1->items(g))
                offered << a;
        // Collects the leaf actions of every menu recursively; actions that only open a sub-menu
        // are not added.
        std::function<void(QMenu *)> walk = [&](QMenu *menu) {
            for (QAction *a : menu->actions())
                a->menu() ? walk(a->menu()) : void(offered << a);
        };
        for (QAction *a : m.menuBar()->actions())
            walk(a->menu());
        // Every action in the list must be reachable from the navigation bar or a menu and carry
        // an object name that starts with act.
        for (QAction *a : m.ActionList1) {
            QVERIFY2(offered.contains(a), qPrintable(a->text()));
            QVERIFY(a->objectName().startsWith(QLatin1String("act")));
        }
        QCOMPARE(m.actCGYK->objectName(), QStringLiteral("actCGYK"));
        QCOMPARE(m.act货品库存报警->text(), QStringLiteral("货品库存报警表"));
        // registered stand-ins are on, the rest off
        QVERIFY(m.actCGYK->isEnabled() && m.actStore->isEnabled() && m.act查找单据->isEnabled());
        QVERIFY(m.actCompany->isEnabled() && m.act清除数据->isEnabled());
        QVERIFY(m.act关于->isEnabled() && m.act作者网站->isEnabled());
        // Actions with no registered window are disabled, and so are the navigation item and
        // toolbar button bound to them.
        QVERIFY(!m.actGoods->isEnabled() && !m.act货品库存报警->isEnabled() && !m.actXSCK->isEnabled());
        QVERIFY(!navItem(m, QStringLiteral("货品"))->isEnabled());
        QVERIFY(!toolButton(m.dxBarManager1Bar2, QStringLiteral("库存报警"))->isEnabled());
        QVERIFY(toolButton(m.dxBarManager1Bar1, QStringLiteral("采购入库"))->isEnabled());
        // Triggering a disabled action must open no tab.
        m.actGoods->trigger();  // off: nothing happens
        QCOMPARE(m.cxPageControl1->count(), 1);
    }

    void choosingTwiceGivesOneTabOneWindowOneBrowse()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        TfrmMain m;
        m.actCGYK->trigger();
        m.actCGYK->trigger();
        QCOMPARE(tabTexts(m), (QStringList{QStringLiteral("首页"), QStringLiteral("采购入库")}));
        // dockedTab finds the tab that belongs to an action, or nullptr when none is open.
        QWidget *tab = m.dockedTab(m.actCGYK);
        QCOMPARE(m.cxPageControl1->currentWidget(), tab);
        // The second trigger reuses the window rather than adding a second one to the tab.
        QCOMPARE(tab->findChildren<TfrmStandIn *>().size(), 1);
        TfrmStandIn *w = tab->findChild<TfrmStandIn *>();
        // The window is in browse mode, sits inside the tab rather than being a window of its own,
        // and remembers the action that opened it.
        QVERIFY(!w->selectmode());
        QVERIFY(!w->isWindow());
        QCOMPARE(w->dockAction, m.actCGYK);
        QCOMPARE(w->windowTitle(), QStringLiteral("采购入库"));
        // Only the first trigger writes a browse row to the log.
        QCOMPARE(f.log(QStringLiteral("采购入库")), QStringList{QStringLiteral("浏览")});
        // the home tab again, then the entry: back to the same tab
        m.cxPageControl1->setCurrentIndex(0);
        m.actCGYK->trigger();
        QCOMPARE(m.cxPageControl1->currentWidget(), tab);
    }

    void navigationMenuAndToolbarReachTheSameTab()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        TfrmMain m;
        navItem(m, QStringLiteral("采购入库"))->click();
        QWidget *tab = m.dockedTab(m.actCGYK);
        QVERIFY(tab);
        m.cxPageControl1->setCurrentIndex(0);
        // The third menu holds the inbound entries, and its first item is the purchase entry.
        QAction *menuItem = m.menuBar()->actions()[2]->menu()->actions()[0];
        QCOMPARE(menuItem->text(), QStringLiteral("采购入库"));
        menuItem->trigger();
        QCOMPARE(m.cxPageControl1->currentWidget(), tab);
        m.cxPageControl1->setCurrentIndex(0);
        toolButton(m.dxBarManager1Bar1, QStringLiteral("采购入库"))->click();
        QCOMPARE(m.cxPageControl1->currentWidget(), tab);
        // All three routes end in one tab and one log row.
        QCOMPARE(m.cxPageControl1->count(), 2);
        QCOMPARE(f.log(QStringLiteral("采购入库")).size(), 1);
    }

    void readRightOnOpening_data()
    {
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<bool>("row");  // a rights row for "仓库"
        QTest::addColumn<bool>("canRead");
        QTest::addColumn<bool>("refused");
        QTest::newRow("no row") << false << false << false << true;
        QTest::newRow("row without can_read") << false << true << false << true;
        QTest::newRow("row with can_read") << false << true << true << false;
        // Role 1 needs no rights rows to open a window.
        QTest::newRow("role 1 without rows") << true << false << false << false;
    }
    void readRightOnOpening()
    {
        QFETCH(bool, administrator);
        QFETCH(bool, row);
        QFETCH(bool, canRead);
        QFETCH(bool, refused);
        BaseWindowsFixture f;
        int role = 1;
        if (!administrator) {
            role = f.addRole(QStringLiteral("库管"));
            if (row)
                f.addRight(role, QStringLiteral("仓库"), canRead);
        }
        f.signIn(role);
        TfrmMain m;
        m.actStore->trigger();
        // A refused opening leaves no tab, while an allowed one adds a second tab.
        QCOMPARE(m.dockedTab(m.actStore) == nullptr, refused);
        QCOMPARE(m.cxPageControl1->count(), refused ? 1 : 2);
        if (refused) {
            QCOMPARE(f.p.count(QStringLiteral("warning")), 1);
            QCOMPARE(f.p.last().title, QStringLiteral("权限验证失败"));
            QCOMPARE(f.p.last().text, QStringLiteral("您没有操作此项目的权限！"));
            // A refused opening writes no log row.
            QCOMPARE(f.log(), QStringList{});
        } else {
            QCOMPARE(f.p.shown.size(), 0);
            QCOMPARE(f.log(), QStringList{QStringLiteral("浏览")});
        }
    }

    void escapeLeavesADockedWindowInItsTab()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        TfrmMain m;
        m.actCGYK->trigger();
        TfrmStandIn *w = m.dockedTab(m.actCGYK)->findChild<TfrmStandIn *>();
        QVERIFY(!w->isHidden());
        // Esc is sent both to the window and to its grid's view, and neither may hide a docked
        // window.
        QTest::keyClick(w, Qt::Key_Escape);
        QTest::keyClick(w->cxGrid1->view(), Qt::Key_Escape);
        QVERIFY(!w->isHidden());
        // result() stays 0, so Esc did not end the window as a dialog either.
        QCOMPARE(w->result(), 0);
        QCOMPARE(tabTexts(m), (QStringList{QStringLiteral("首页"), QStringLiteral("采购入库")}));
        m.cxPageControl1->setCurrentIndex(0);
        m.actCGYK->trigger();
        QVERIFY(!w->isHidden());
    }

    void closedWindowReopensInANewTabAtTheEnd()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        TfrmMain m;
        m.actStore->trigger();
        m.actCGYK->trigger();
        QPointer<TfrmStandIn> first = m.dockedTab(m.actStore)->findChild<TfrmStandIn *>();
        // Closing the window removes its tab while the other tab stays.
        first->btnclose->click();
        QCOMPARE(tabTexts(m), (QStringList{QStringLiteral("首页"), QStringLiteral("采购入库")}));
        // The window is deleted later, so the queued deletion is run now to let the QPointer
        // become null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        m.actStore->trigger();
        QCOMPARE(tabTexts(m),
                 (QStringList{QStringLiteral("首页"), QStringLiteral("采购入库"), QStringLiteral("仓库")}));
        // The reopened window gets a new tab at the end, not its former place, and that tab
        // becomes current.
        QCOMPARE(m.cxPageControl1->currentIndex(), 2);
        TfrmStandIn *second = m.dockedTab(m.actStore)->findChild<TfrmStandIn *>();
        QVERIFY(second && second != first);
        // Log rows in order: the first opening, the close and the reopening.
        QCOMPARE(f.log(), (QStringList{QStringLiteral("浏览"), QStringLiteral("关闭"), QStringLiteral("浏览")}));
    }

    void failedOpeningIsShown_data()
    {
        QTest::addColumn<bool>("made");  // the window was made; its log row failed
        QTest::newRow("window not made") << false;
        QTest::newRow("log row failed") << true;
    }
    void failedOpeningIsShown()
    {
        QFETCH(bool, made);
        BaseWindowsFixture f;
        f.signIn(1);
        // The factory reads a property of its owner to decide whether to throw, so each row can
        // choose between a failed build and a working one.
        windows::addList(QStringLiteral("TfrmListDepart"), [](QWidget *owner) -> TfrmBaseList * {
            if (!owner->property("makeDepart").toBool())
                throw db::Error(QStringLiteral("窗口打开失败"));
            return TfrmBaseForm::create<TfrmStandIn>(owner, QStringLiteral("部门"));
        });
        TfrmMain m;
        m.setProperty("makeDepart", made);
        // Dropping the log table lets the window be built but makes its log row fail.
        if (made)
            f.c->exec(QStringLiteral("drop table tb_user_log"));
        m.actDepart->trigger();
        // Either failure raises exactly one error prompt.
        QCOMPARE(f.p.count(QStringLiteral("error")), 1);
        if (made) {
            // the window stays docked, without its log row
            QVERIFY(m.dockedTab(m.actDepart)->findChild<TfrmStandIn *>());
            QCOMPARE(tabTexts(m), (QStringList{QStringLiteral("首页"), QStringLiteral("部门")}));
        } else {
            // no empty tab is left behind; a new choice tries again
            QVERIFY(!m.dockedTab(m.actDepart));
            QCOMPARE(tabTexts(m), QStringList{QStringLiteral("首页")});
            m.setProperty("makeDepart", true);
            m.actDepart->trigger();
            QCOMPARE(tabTexts(m), (QStringList{QStringLiteral("首页"), QStringLiteral("部门")}));
        }
    }

    void aChangeOfUserClosesTheWindowsTheNewRoleMayNotRead_data()
    {
        QTest::addColumn<bool>("answer");  // to the question of the window with unsaved changes
        QTest::newRow("closed when dropped") << true;
        QTest::newRow("kept when kept") << false;
    }
    void aChangeOfUserClosesTheWindowsTheNewRoleMayNotRead()
    {
        QFETCH(bool, answer);
        BaseWindowsFixture f;
        TfrmMain m;
        CHECKED(showSignedIn(m, f));  // the administrator
        m.actStore->trigger();
        m.actCGYK->trigger();
        m.act查找单据->trigger();
        auto *store = m.dockedTab(m.actStore)->findChild<TfrmStandIn *>();
        // A new record in the store window leaves its dataset in Insert state, which is the
        // unsaved change the later question asks about.
        store->btnNew->click();  // unsaved changes in "仓库"
        QCOMPARE(store->FDQuery1.state(), db::Dataset::Insert);
        // Earlier prompts are cleared so only those raised by the change of user are counted.
        f.p.clear();

        const int clerk = f.addRole(QStringLiteral("采购员"));
        f.addRight(clerk, QStringLiteral("采购入库"), true);
        f.addRight(clerk, QStringLiteral("查找单据"), true);  // the module of the window "单据查询"
        f.addUser(QStringLiteral("王五"), QStringLiteral("pw"), clerk);
        // The sign-in window needs its files for this change of user; they are cleared again right
        // after the trigger.
        TfrmLogin::setFiles(f.dir.filePath(QStringLiteral("login.ini")), f.dir.filePath(QStringLiteral("key")));
        testsupport::onNextModal([](QWidget *w) {
            Attempt a;
            typeAndOk(w, QStringLiteral("王五"), QStringLiteral("pw"), false, &a);
        });
        // The single scripted answer goes to the question about the unsaved store window: yes
        // drops it, no keeps it.
        f.p.answers = {answer};
        m.dxBarLargeButton12->trigger();
        TfrmLogin::setFiles(QString(), QString());
        QCOMPARE(m.panelText(0), QStringLiteral("当前用户:王五"));
        QCOMPARE(f.p.texts(QStringLiteral("question")),
                 QStringList{QStringLiteral("数据已修改，尚未保存，确定要退出吗？")});
        QCOMPARE(f.p.last().title, QStringLiteral("关闭确认"));
        QStringList kept{QStringLiteral("首页")};
        // The new role may not read 仓库, so that tab survives only when the question was answered
        // no; the tabs it may read always stay.
        if (!answer)
            kept << QStringLiteral("仓库");
        kept << QStringLiteral("采购入库") << QStringLiteral("查找单据");
        QCOMPARE(tabTexts(m), kept);
        QCOMPARE(m.dockedTab(m.actStore) == nullptr, answer);
        // a cancelled change leaves every window as it is
        testsupport::onNextModal([](QWidget *w) { QMetaObject::invokeMethod(w, "reject"); });
        m.dxBarLargeButton12->trigger();
        QCOMPARE(tabTexts(m), kept);
    }

    void documentSearchOpensUnderItsModule()
    {
        BaseWindowsFixture f;
        const int role = f.addRole(QStringLiteral("查询员"));
        f.addRight(role, QStringLiteral("查找单据"), true);
        f.signIn(role);
        TfrmMain m;
        m.act查找单据->trigger();
        QCOMPARE(tabTexts(m).value(1), QStringLiteral("查找单据"));
        TfrmStandIn *w = m.dockedTab(m.act查找单据)->findChild<TfrmStandIn *>();
        // The document search window is titled 单据查询 yet opens under the 查找单据 right and writes its
        // log row under its own title.
        QCOMPARE(w->windowTitle(), QStringLiteral("单据查询"));
        QCOMPARE(f.log(QStringLiteral("单据查询")), QStringList{QStringLiteral("浏览")});
        QCOMPARE(f.p.shown.size(), 0);
    }

    void dialogsNeedTheirReadRight_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("title");
        QTest::newRow("company") << QStringLiteral("公司信息") << QStringLiteral("公司信息");
        QTest::newRow("clearing") << QStringLiteral("清除数据") << QStringLiteral("系统初始化");
    }
    void dialogsNeedTheirReadRight()
    {
        QFETCH(QString, module);
        QFETCH(QString, title);
        BaseWindowsFixture f;
        const int role = f.addRole(QStringLiteral("库管"));
        f.signIn(role);
        TfrmMain m;
        // The action is looked up by its caption, so one row covers each module.
        QAction *act = m.actionByCaption(module);
        // Without the right only a warning is shown and no dialog opens.
        act->trigger();  // refused: no dialog
        QCOMPARE(f.p.texts(QStringLiteral("warning")), QStringList{QStringLiteral("您没有操作此项目的权限！")});

        f.addRight(role, module, true);
        // Signing in again reloads the role's rights, including the one just added.
        f.signIn(role);
        QString shownTitle;
        QPointer<QWidget> dialog;
        testsupport::onNextModal([&](QWidget *w) {
            shownTitle = w->windowTitle();
            dialog = w;
            // Rejecting the dialog ends its modal run so trigger returns.
            static_cast<QDialog *>(w)->reject();
        });
        act->trigger();
        QCOMPARE(shownTitle, title);
        // The dialog is deleted once it closes, so the QPointer is null and no tab was added.
        QVERIFY(!dialog);  // freed when it closed
        QCOMPARE(m.cxPageControl1->count(), 1);
    }

    void aboutBoxAndWebPageForEveryUser()
    {
        // The address is read while the fixture is built, so it can be unset right after.
        qputenv("ZELVO_PRODUCT_URL", "https://quelm.example/kuguan");
        BaseWindowsFixture f;
        qunsetenv("ZELVO_PRODUCT_URL");
        // The about box and the web page need no rights.
        f.signIn(f.addRole(QStringLiteral("访客")));  // a role without any rights
        TfrmMain m;
        QString title, version, notice;
        QSize size;
        bool bold = false;
        int titlePx = 0, versionPx = 0;
        testsupport::onNextModal([&](QWidget *w) {
            title = w->windowTitle();
            size = w->size();
            auto *t = child<QLabel>(w, "lblTitle");
            bold = t->font().bold();
            titlePx = t->font().pixelSize();
            version = child<QLabel>(w, "lblVersion")->text();
            versionPx = child<QLabel>(w, "lblVersion")->font().pixelSize();
            notice = child<QLabel>(w, "lblNotice")->text();
            child<QPushButton>(w, "btnOk")->click();
        });
        m.act关于->trigger();
        QCOMPARE(title, QStringLiteral("关于"));
        QCOMPARE(size, QSize(491, 297));
        QVERIFY(bold);
        QCOMPARE(titlePx, 19);
        QCOMPARE(version, QStringLiteral("Version:20220501"));
        QCOMPARE(versionPx, 16);
        // The notice must contain the current year.
        QVERIFY(notice.contains(QString::number(QDate::currentDate().year())));

        QUrl opened;
        // shellOpen is replaced so no browser is started; the address is only recorded, and the
        // old function is restored at once.
        const auto old = TfrmMain::shellOpen;
        TfrmMain::shellOpen = [&](const QUrl &u) { opened = u; };
        m.act作者网站->trigger();
        TfrmMain::shellOpen = old;
        QCOMPARE(opened, QUrl(QStringLiteral("https://quelm.example/kuguan")));
        QCOMPARE(f.p.shown.size(), 0);
    }

    void enterMovesTheFocusInDockedWindows()
    {
        BaseWindowsFixture f;
        TfrmMain m;
        CHECKED(showSignedIn(m, f));
        // The main window is made active so that focus changes take effect; the polled comparison
        // waits for focus to arrive.
        QApplication::setActiveWindow(&m);
        m.actStore->trigger();
        TfrmStandIn *w = m.dockedTab(m.actStore)->findChild<TfrmStandIn *>();
        w->edtA->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), w->edtA);
        bool returned = false;
        connect(w->edtA, &QLineEdit::returnPressed, this, [&] { returned = true; });
        // Enter moves the focus to the next box and still reaches the line edit, which emits
        // returnPressed.
        QTest::keyClick(w->edtA, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->edtB);
        QVERIFY(returned);  // the key went on to the control
        // the grid keeps Enter for its cells
        w->cxGrid1->setFocus();
        // The grid's focused widget keeps Enter, so the focus does not move.
        QWidget *inGrid = QApplication::focusWidget();
        QTest::keyClick(inGrid, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), inGrid);
        // from the window's last control Enter goes round within the window, not on to the toolbar
        auto *last = new QLineEdit(w);  // made last: the end of the window's focus chain
        last->show();
        last->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), last);
        QTest::keyClick(last, Qt::Key_Return);
        // After the last control the focus must stay inside the window.
        QVERIFY2(w->isAncestorOf(QApplication::focusWidget()), qPrintable(QApplication::focusWidget()->objectName()));
        // Enter on a focused push button presses it, once
        auto *ok = new QPushButton(QStringLiteral("确定"), w);
        ok->show();
        int presses = 0;
        connect(ok, &QPushButton::clicked, this, [&] { ++presses; });
        ok->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ok));
        QTest::keyClick(ok, Qt::Key_Return);
        // Enter on the focused button must produce exactly one click.
        QCOMPARE(presses, 1);
        m.hide();
    }

    void exitAsksWithChineseButtons()
    {
        BaseWindowsFixture f;
        TfrmMain m;
        bool closed = false;
        connect(&m, &TfrmMain::closed, this, [&] { closed = true; });
        // With nullptr installed a real message box appears, so its text and buttons can be read.
        ui::Prompter::install(nullptr);  // the real message box
        auto answer = [&](const QString &button) {
            QString text;
            QStringList buttons;
            testsupport::onNextModal([&](QWidget *w) {
                auto *box = qobject_cast<QMessageBox *>(w);
                QVERIFY(box);
                text = box->text();
                for (QAbstractButton *b : box->buttons())
                    buttons << b->text();
                // Clicks the button whose caption matches the answer asked for.
                for (QAbstractButton *b : box->buttons())
                    if (b->text() == button)
                        b->click();
            });
            CHECKED(m.dxBarLargeButton13->trigger());
            QCOMPARE(text, QStringLiteral("确定要退出系统吗？"));
            // Sorted so that the order of the box's buttons does not matter.
            buttons.sort();
            QCOMPARE(buttons, (QStringList{QStringLiteral("否"), QStringLiteral("是")}));
        };
        CHECKED(answer(QStringLiteral("否")));
        QVERIFY(!closed);
        CHECKED(answer(QStringLiteral("是")));
        // The scripted prompter is put back before the last check, so a failed check does not
        // leave the real box installed.
        ui::Prompter::install(&f.p);
        QVERIFY(closed);
    }

    void navigationLayoutIsSavedAndRestored()
    {
        BaseWindowsFixture f;
        f.addUser(QStringLiteral("张三"), QStringLiteral("pw"));
        TfrmLogin::setFiles(f.dir.filePath(QStringLiteral("login.ini")), f.dir.filePath(QStringLiteral("key")));
        auto signInAs = [&] {
            testsupport::onNextModal([](QWidget *w) {
                Attempt a;
                typeAndOk(w, QStringLiteral("张三"), QStringLiteral("pw"), false, &a);
            });
        };
        {
            TfrmMain m;
            signInAs();
            m.show();
            QTRY_COMPARE(m.panelText(0), QStringLiteral("当前用户:张三"));
            QCOMPARE(m.dxNavBar1->activeGroupIndex(), 0);
            // Opens group 3 so there is a choice other than the default group 0 to save.
            m.dxNavBar1->groupButton(3)->click();
            QCOMPARE(m.dxNavBar1->activeGroupIndex(), 3);
            m.hide();
        }
        // The layout file under store exists after the first main window is gone.
        QVERIFY(QFile::exists(f.dir.filePath(QStringLiteral("store/frmMain"))));
        {
            TfrmMain m;
            signInAs();
            m.show();
            QTRY_COMPARE(m.panelText(0), QStringLiteral("当前用户:张三"));
            // The second main window opens the group saved by the first.
            QCOMPARE(m.dxNavBar1->activeGroupIndex(), 3);
            m.hide();
        }
        TfrmLogin::setFiles(QString(), QString());
    }

    void datesFollowTheUsersShortDateFormat()
    {
        BaseWindowsFixture f;
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("XDG_CONFIG_HOME");
        // XDG_CONFIG_HOME is redirected before shortDateFile() is used, so the setting is written
        // under the temporary home.
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        os::setUserShortDateFormat(shortDateFile(), QStringLiteral("dd.MM.yyyy"));
        {
            // The format is set before TfrmMain is built, and both the grid's date and date-time
            // text and the date edit follow it.
            TfrmMain m;
            QCOMPARE(ui::GridModel::formatValue(QDate(2024, 3, 5), -1), QStringLiteral("05.03.2024"));
            QCOMPARE(ui::GridModel::formatValue(QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10)), -1),
                     QStringLiteral("05.03.2024 08:09:10"));
            ui::DBDateEdit edit;
            QCOMPARE(edit.displayFormat(), QStringLiteral("dd.MM.yyyy"));
        }
        // With the file removed, the next main window falls back to the year-month-day form.
        QFile::remove(shortDateFile());
        {
            TfrmMain m;  // nothing set: the launcher's form
            QCOMPARE(ui::GridModel::formatValue(QDate(2024, 3, 5), -1), QStringLiteral("2024-03-05"));
        }
        // Restores the old value, unsetting the variable when it was not set before.
        qputenv("XDG_CONFIG_HOME", oldHome);
        if (oldHome.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
    }
};

// Runs every slot of tst_MainWindow and returns QTest's exit code, which is nonzero when any check
// failed.
int runMainWindowTests(int argc, char **argv)
{
    tst_MainWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_mainwindow.moc"
