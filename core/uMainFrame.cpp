// The main window's frame: its actions, the menu bar, the toolbars and the navigation bar.
#include "uMain.h"

#include "DocumentTypes.h"

#include "platform/ui/GlyphIcon.h"
#include "platform/ui/LargeButtonBar.h"
#include "platform/ui/NavBar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// How chooses which execute method an action's generated slot calls, through execute##how. In
// makeActions it also decides which catalog lookup sets the action's enabled state.
enum class How { Docked, Dialog, About, Web };

// The glyph colour of an action is picked by window class, in this order. The system windows, an
// empty class and the about box share one colour. A class registered as a document type takes that
// type's colour, other classes starting with TfrmReport take the report colour, and the rest take
// a last colour. TfrmReportLog is in the system list, so it gets the system colour and not the
// report one.
QColor pictureColor(const QString &cls)
{
    static const QStringList system{QStringLiteral("TfrmCompany"), QStringLiteral("TfrmListRole"),
                                    QStringLiteral("TfrmListUser"), QStringLiteral("TfrmReportLog"),
                                    QStringLiteral("TfrmClearData")};
    if (system.contains(cls) || cls.isEmpty() || cls == QLatin1String("TfrmAbout"))
        return QColor(58, 84, 120);
    if (const doctypes::DocumentType *t = doctypes::byWindowClass(cls))
        return QColor(QRgb(t->colour));
    if (cls.startsWith(QLatin1String("TfrmReport")))
        return QColor(36, 118, 196);
    return QColor(22, 150, 136);
}

}  // namespace

void TfrmMain::makeActions()
{
    // add builds one action per entry of ZELVO_MAIN_ACTIONS. The caption is its text, which
    // checkRead also uses as the rights module; the entry's name becomes its objectName and its
    // window class goes into the windowClass property. The action is then appended to ActionList1,
    // the list actionByCaption searches.
    auto add = [this](QAction *&member, const char *name, const char *caption, const char *cls, How how,
                      const char *glyph, void (TfrmMain::*handler)()) {
        const QString windowClass = QString::fromUtf8(cls);
        member = new QAction(QString::fromUtf8(caption), this);
        member->setObjectName(QString::fromUtf8(name));
        member->setIcon(ui::glyphIcon(QString::fromUtf8(glyph), pictureColor(windowClass)));
        member->setProperty("windowClass", windowClass);
        // a window that no folder added yet opens nothing: its action stays off
        bool enabled = true;
        // Only Docked and Dialog actions depend on the window catalog; About and Web actions
        // always stay enabled.
        if (how == How::Docked)
            enabled = bool(windows::listMaker(windowClass));
        else if (how == How::Dialog)
            enabled = bool(windows::dialogMaker(windowClass));
        member->setEnabled(enabled);
        connect(member, &QAction::triggered, this, handler);
        ActionList1.append(member);
    };
// Each list entry expands to one add call that pairs the member with its generated Execute slot.
// The same list declares both of them in the header.
#define X(name, caption, cls, how, glyph) add(name, #name, caption, cls, How::how, glyph, &TfrmMain::name##Execute);
    ZELVO_MAIN_ACTIONS(X)
#undef X

    dxBarLargeButton12 = new QAction(QStringLiteral("更换用户"), this);
    dxBarLargeButton12->setObjectName(QStringLiteral("dxBarLargeButton12"));
    dxBarLargeButton12->setIcon(ui::glyphIcon(QStringLiteral("换"), QColor(58, 84, 120)));
    dxBarLargeButton13 = new QAction(QStringLiteral("退出系统"), this);
    dxBarLargeButton13->setObjectName(QStringLiteral("dxBarLargeButton13"));
    dxBarLargeButton13->setIcon(ui::glyphIcon(QStringLiteral("退"), QColor(192, 57, 43)));
    connect(dxBarLargeButton12, &QAction::triggered, this, &TfrmMain::dxBarLargeButton12Click);
    connect(dxBarLargeButton13, &QAction::triggered, this, &TfrmMain::dxBarLargeButton13Click);
}

// Each generated slot forwards its own action and window class to execute##how. An entry whose how
// is Docked, for example, calls executeDocked(name, cls).
#define X(name, caption, cls, how, glyph) \
    void TfrmMain::name##Execute() { execute##how(name, QStringLiteral(cls)); }
ZELVO_MAIN_ACTIONS(X)
#undef X

QAction *TfrmMain::actionByCaption(const QString &caption) const
{
    // The search is linear over the visible text and the first match wins. A caption not in the
    // list gives nullptr.
    for (QAction *a : ActionList1)
        if (a->text() == caption)
            return a;
    return nullptr;
}

void TfrmMain::makeMenus()
{
    // "-" is a separator
    auto fill = [this](QMenu *menu, const QStringList &captions) {
        for (const QString &c : captions) {
            if (c == QLatin1String("-"))
                menu->addSeparator();
            else
                menu->addAction(actionByCaption(c));
        }
    };
    // a menu is a window of its own: it takes the main window's font only when given it
    auto top = [this, &fill](const QString &title, const QStringList &captions) {
        // top returns its menu, so the report submenus below can hang from it.
        QMenu *m = menuBar()->addMenu(title);
        m->setFont(font());
        fill(m, captions);
        return m;
    };
    auto sub = [this, &fill](QMenu *parent, const QString &title, const QStringList &captions) {
        QMenu *m = parent->addMenu(title);
        m->setFont(font());
        fill(m, captions);
    };
    // A dash in a caption list becomes a separator in fill.
    const QString dash = QStringLiteral("-");
    top(QStringLiteral("系统设置"),
        {QStringLiteral("公司信息"), QStringLiteral("用户角色"), QStringLiteral("用户"), QStringLiteral("清除数据")});
    top(QStringLiteral("基础资料"),
        {QStringLiteral("仓库"), QStringLiteral("部门"), QStringLiteral("职员"), QStringLiteral("计量单位"),
         QStringLiteral("往来单位"), QStringLiteral("货品"), QStringLiteral("期初库存")});
    top(QStringLiteral("入库登记"),
        {QStringLiteral("采购入库"), QStringLiteral("销售退货"), QStringLiteral("生产入库"), QStringLiteral("退料入库"),
         QStringLiteral("借货入库"), QStringLiteral("借出还入")});
    top(QStringLiteral("出库登记"),
        {QStringLiteral("采购退货"), QStringLiteral("销售出库"), QStringLiteral("生产出库"), QStringLiteral("领料出库"),
         QStringLiteral("借入还出"), QStringLiteral("借货出库")});
    top(QStringLiteral("仓库管理"), {QStringLiteral("库存盘点"), QStringLiteral("仓库调拨")});
    QMenu *reports = top(QStringLiteral("报表查询"), {QStringLiteral("查找单据")});
    sub(reports, QStringLiteral("借进借出"), {QStringLiteral("借进货品查询"), QStringLiteral("借出货品查询")});
    sub(reports, QStringLiteral("仓库报表"),
        {QStringLiteral("货品库存表"), QStringLiteral("货品收发汇总表"), QStringLiteral("货品收发明细表"),
         QStringLiteral("货品库存报警表")});
    sub(reports, QStringLiteral("采购报表"),
        {QStringLiteral("供应商采购汇总表"), QStringLiteral("供应商采购明细表"), dash, QStringLiteral("货品采购汇总表"),
         QStringLiteral("货品采购明细表")});
    sub(reports, QStringLiteral("销售报表"),
        {QStringLiteral("客户销售汇总表"), QStringLiteral("客户销售明细表"), dash, QStringLiteral("货品销售汇总表"),
         QStringLiteral("货品销售明细表")});
    sub(reports, QStringLiteral("产品报表"),
        {QStringLiteral("部门生产汇总表"), QStringLiteral("部门生产明细表"), dash, QStringLiteral("产品入库汇总表"),
         QStringLiteral("产品入库明细表")});
    sub(reports, QStringLiteral("领料报表"),
        {QStringLiteral("部门领料汇总表"), QStringLiteral("部门领料明细表"), dash, QStringLiteral("货品领用汇总表"),
         QStringLiteral("货品领用明细表")});
    top(QStringLiteral("帮助 "), {QStringLiteral("关于本系统"), QStringLiteral("访问作者网站")});
}

void TfrmMain::makeToolbars()
{
    auto bar = [this](const char *name, const QString &title) {
        auto *b = new ui::LargeButtonBar(title, this);
        b->setObjectName(QString::fromLatin1(name));
        addToolBar(Qt::TopToolBarArea, b);
        return b;
    };
    // The bars are added to the top area one after another in this order: documents, reports,
    // system.
    dxBarManager1Bar1 = bar("dxBarManager1Bar1", QStringLiteral("单据"));
    for (QAction *a : {actCGYK, actSCYK, actXSCK, actLLCK, actKCPD, actCKDB})
        dxBarManager1Bar1->addLargeButton(a);
    dxBarManager1Bar2 = bar("dxBarManager1Bar2", QStringLiteral("报表"));
    for (QAction *a : {act查找单据, act货品库存, actRPStoreHZ, actRPStoreMX})
        dxBarManager1Bar2->addLargeButton(a);
    // The stock-alarm action gets a shorter button label than its own caption.
    dxBarManager1Bar2->addLargeButton(act货品库存报警, QStringLiteral("库存报警"));
    dxBarManager1Bar3 = bar("dxBarManager1Bar3", QStringLiteral("系统"));
    for (QAction *a : {act关于, dxBarLargeButton12, dxBarLargeButton13})
        dxBarManager1Bar3->addLargeButton(a);
}

void TfrmMain::makeNavBar()
{
    // The navigation bar gets its own font of 14 pixels, one less than the main window's 15.
    dxNavBar1 = new ui::NavBar;
    dxNavBar1->setObjectName(QStringLiteral("dxNavBar1"));
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(14);
    dxNavBar1->setFont(f);
    auto group = [this](const QString &caption, const QString &glyph, const QColor &color,
                        const QStringList &captions) {
        // Each item is the action found by caption, the same object the menus and toolbars use, so
        // enabled state and triggering are shared everywhere.
        const int g = dxNavBar1->addGroup(caption, ui::glyphIcon(glyph, color));
        for (const QString &c : captions)
            dxNavBar1->addItem(g, actionByCaption(c));
    };
    // Each group's glyph colour is borrowed from a representative window class through
    // pictureColor, so it matches the colour of that group's actions.
    group(QStringLiteral("入库登记"), QStringLiteral("入"), pictureColor(QStringLiteral("TfrmBill_CGYK")),
          {QStringLiteral("采购入库"), QStringLiteral("销售退货"), QStringLiteral("生产入库"),
           QStringLiteral("退料入库"), QStringLiteral("借货入库"), QStringLiteral("借出还入")});
    group(QStringLiteral("出库登记"), QStringLiteral("出"), pictureColor(QStringLiteral("TfrmBill_XSCK")),
          {QStringLiteral("采购退货"), QStringLiteral("销售出库"), QStringLiteral("生产出库"),
           QStringLiteral("领料出库"), QStringLiteral("借入还出"), QStringLiteral("借货出库")});
    group(QStringLiteral("仓库管理"), QStringLiteral("库"), pictureColor(QStringLiteral("TfrmBill_KCPD")),
          {QStringLiteral("库存盘点"), QStringLiteral("仓库调拨")});
    group(QStringLiteral("报表查询"), QStringLiteral("表"), pictureColor(QStringLiteral("TfrmReport")),
          {QStringLiteral("查找单据"),         QStringLiteral("借进货品查询"),     QStringLiteral("借出货品查询"),
           QStringLiteral("货品库存表"),       QStringLiteral("货品收发汇总表"),   QStringLiteral("货品收发明细表"),
           QStringLiteral("供应商采购汇总表"), QStringLiteral("供应商采购明细表"), QStringLiteral("货品采购汇总表"),
           QStringLiteral("货品采购明细表"),   QStringLiteral("客户销售汇总表"),   QStringLiteral("客户销售明细表"),
           QStringLiteral("货品销售汇总表"),   QStringLiteral("货品销售明细表"),   QStringLiteral("部门生产汇总表"),
           QStringLiteral("部门生产明细表"),   QStringLiteral("产品入库汇总表"),   QStringLiteral("产品入库明细表"),
           QStringLiteral("部门领料汇总表"),   QStringLiteral("部门领料明细表"),   QStringLiteral("货品领用汇总表"),
           QStringLiteral("货品领用明细表"),   QStringLiteral("货品库存报警表")});
    group(QStringLiteral("基础资料"), QStringLiteral("基"), pictureColor(QStringLiteral("TfrmListStore")),
          {QStringLiteral("仓库"), QStringLiteral("部门"), QStringLiteral("职员"), QStringLiteral("计量单位"),
           QStringLiteral("往来单位"), QStringLiteral("货品"), QStringLiteral("期初库存")});
    // An empty class hits pictureColor's first branch and gives the system colour.
    group(QStringLiteral("系统设置"), QStringLiteral("系"), pictureColor(QString()),
          {QStringLiteral("公司信息"), QStringLiteral("用户角色"), QStringLiteral("用户"), QStringLiteral("操作日志"),
           QStringLiteral("清除数据")});
}
