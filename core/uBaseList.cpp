/*
 * Base of the list windows: a toolbar over a grid bound to FDQuery1, on the data module's
 * connection when one exists. Dataset hooks check the edit right before edit and insert, fill
 * defaults on new rows, show a set message for duplicate keys and track the navigation buttons.
 * State, reset, insert and remove signals re-enable the toolbar. Creation restores the grid
 * layout, keeps the SQL and logs browsing, and the first showing opens the data. Destruction logs
 * closing, saves the layout and closes the query. In select mode, Select or a double click stores
 * the row's id and accepts.
 */
#include "uBaseList.h"

#include "uBaseEdit.h"
#include "uFrmPrint.h"
#include "uFunction.h"
#include "udm.h"

#include "platform/ui/BusyCursor.h"
#include "platform/ui/DBEditors.h"
#include "platform/ui/Grid.h"
#include "platform/ui/OuterSize.h"
#include "platform/ui/Prompter.h"

#include <QAction>
#include <QDateTime>
#include <QDesktopServices>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

const QString TfrmBaseList::SaveDialog1Filter = QStringLiteral("XLS|*.xls|CSV|*.csv|XLSX|*.xlsx");
const QString TfrmBaseList::SaveDialog1DefaultExt = QStringLiteral("xls");

// A replaceable static function: by default a local path is handed to the desktop service, which
// opens it in its associated program.
std::function<void(const QString &)> TfrmBaseList::shellOpen = [](const QString &path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
};

TfrmBaseList::TfrmBaseList(QWidget *parent) : TfrmBaseForm(parent)
{
    setObjectName(QStringLiteral("frmBaseList"));
    resize(1037, 652);
    if (frmDM)
        FDQuery1.setConnection(&frmDM->FDConnection1);
    FDQuery1.setObjectName(QStringLiteral("FDQuery1"));

    dxBarManager1Bar1 = new QToolBar(this);
    dxBarManager1Bar1->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    dxBarManager1Bar1->setMovable(false);
    using SP = QStyle::StandardPixmap;
    btnFirst = addButton("btnFirst", QString(), SP::SP_MediaSkipBackward, false);
    btnForward = addButton("btnForward", QString(), SP::SP_MediaSeekBackward, false);
    btnNext = addButton("btnNext", QString(), SP::SP_MediaSeekForward, false);
    btnLast = addButton("btnLast", QString(), SP::SP_MediaSkipForward, false);
    dxBarManager1Bar1->addSeparator();
    btnNew = addButton("btnNew", QStringLiteral("新增"), SP::SP_FileIcon);
    btnEdit = addButton("btnEdit", QStringLiteral("修改"), SP::SP_FileDialogDetailedView);
    btnDel = addButton("btnDel", QStringLiteral("删除"), SP::SP_TrashIcon);
    dxBarManager1Bar1->addSeparator();
    btnSave = addButton("btnSave", QStringLiteral("保存"), SP::SP_DialogSaveButton);
    btnCancel = addButton("btnCancel", QStringLiteral("取消"), SP::SP_DialogCancelButton);
    dxBarManager1Bar1->addSeparator();
    btnexport = addButton("btnexport", QStringLiteral("导出"), SP::SP_ArrowDown);
    btnPrint = addButton("btnPrint", QStringLiteral("打印"), SP::SP_FileDialogContentsView);
    dxBarManager1Bar1->addSeparator();
    btnRefresh = addButton("btnRefresh", QStringLiteral("刷新"), SP::SP_BrowserReload);
    btnAutoWidth = addButton("btnAutoWidth", QStringLiteral("自动宽度"), SP::SP_ToolBarHorizontalExtensionButton);
    dxBarManager1Bar1->addSeparator();
    btnSelect = addButton("btnSelect", QStringLiteral("选择"), SP::SP_DialogApplyButton);
    // addWidget creates a toolbar action for each button, so the last action belongs to Select.
    // Hiding that action, not the button, is what takes a widget off a QToolBar.
    m_selectAction = dxBarManager1Bar1->actions().constLast();
    m_selectAction->setVisible(false);
    btnclose = addButton("btnclose", QStringLiteral("关闭"), SP::SP_DialogCloseButton);

    cxGrid1 = new ui::Grid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // Both names refer to one grid widget.
    cxGrid1DBBandedTableView1 = cxGrid1;
    cxGrid1->setFindPanelVisible(true);
    cxGrid1->setFindPrompt(QStringLiteral("请输入要搜索的内容......"));
    cxGrid1->setFindDelay(500);
    cxGrid1->setBandHeadersVisible(false);
    cxGrid1->setIndicatorVisible(true);
    cxGrid1->setIndicatorWidth(30);
    cxGrid1->setOddRowColor(QColor(255, 240, 245));
    cxGrid1->setEmptyText(QStringLiteral("<空空如也>"));
    cxGrid1->setAllowAppend(true);
    cxGrid1->setEditable(true);
    cxGrid1->setDataset(&FDQuery1);
    cxGrid1->setCustomDrawCell([this](ui::CellDrawArgs &a) { cxGrid1DBBandedTableView1CustomDrawCell(a); });
    connect(cxGrid1, &ui::Grid::cellDoubleClicked, this,
            [this](int dsRow, int column) { cxGrid1DBBandedTableView1CellDblClick(dsRow, column); });

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(dxBarManager1Bar1);
    l->addWidget(cxGrid1, 1);

    FDQuery1.BeforeEdit = [this](db::Dataset &) { FDQuery1BeforeEdit(); };
    FDQuery1.BeforeInsert = [this](db::Dataset &) { FDQuery1BeforeInsert(); };
    FDQuery1.AfterScroll = [this](db::Dataset &) { FDQuery1AfterScroll(); };
    FDQuery1.OnNewRecord = [this](db::Dataset &) { FDQuery1NewRecord(); };
    FDQuery1.OnPostError = [this](db::Dataset &, const db::Error &e) { FDQuery1PostError(e); };
    // the enabling follows the state and, in browsing, whether there are rows
    auto enable = [this] { DataSource1StateChange(); };
    connect(&FDQuery1, &db::Dataset::stateChanged, this, enable);
    connect(&FDQuery1, &db::Dataset::reset, this, enable);
    connect(&FDQuery1, &db::Dataset::rowInserted, this, enable);
    connect(&FDQuery1, &db::Dataset::rowRemoved, this, enable);

    connect(btnFirst, &QToolButton::clicked, this, [this] { btnFirstClick(); });
    connect(btnForward, &QToolButton::clicked, this, [this] { btnForwardClick(); });
    connect(btnNext, &QToolButton::clicked, this, [this] { btnNextClick(); });
    connect(btnLast, &QToolButton::clicked, this, [this] { btnLastClick(); });
    connect(btnNew, &QToolButton::clicked, this, [this] { btnNewClick(); });
    connect(btnEdit, &QToolButton::clicked, this, [this] { btnEditClick(); });
    connect(btnDel, &QToolButton::clicked, this, [this] { btnDelClick(); });
    connect(btnSave, &QToolButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnCancel, &QToolButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnexport, &QToolButton::clicked, this, [this] { btnexportClick(); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnRefresh, &QToolButton::clicked, this, [this] { btnRefreshClick(); });
    connect(btnAutoWidth, &QToolButton::clicked, this, [this] { btnAutoWidthClick(); });
    connect(btnSelect, &QToolButton::clicked, this, [this] { btnSelectClick(); });
    connect(btnclose, &QToolButton::clicked, this, [this] { btncloseClick(); });

    // Before creation and first showing, a dataset that is neither browsing nor editing counts as
    // an empty list. Row-dependent buttons start off, and New and Close start on.
    DataSource1StateChange();
}

TfrmBaseList::~TfrmBaseList()
{
    FormDestroy();
    // The hooks and connections capture this. Clearing them keeps FDQuery1, a member destroyed
    // after this body, from calling back into the window.
    FDQuery1.BeforeEdit = nullptr;
    FDQuery1.BeforeInsert = nullptr;
    FDQuery1.AfterScroll = nullptr;
    FDQuery1.OnNewRecord = nullptr;
    FDQuery1.OnPostError = nullptr;
    disconnect(&FDQuery1, nullptr, this, nullptr);
}

QToolButton *TfrmBaseList::addButton(const char *name, const QString &caption, int picture, bool textToo)
{
    auto *b = new QToolButton(dxBarManager1Bar1);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(style()->standardIcon(QStyle::StandardPixmap(picture)));
    b->setText(caption);
    b->setToolButtonStyle(textToo ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);  // a bar button: Tab and Enter pass it by, as a key never presses it
    dxBarManager1Bar1->addWidget(b);
    return b;
}

// ---- lifecycle

void TfrmBaseList::creationStep()
{
    runStep(this, [this] { FormCreate(); });
}

void TfrmBaseList::FormCreate()
{
    // The layout file's path comes from objectName, so a subclass with its own object name has its
    // own file. mainSql keeps the query text as it stands when creation runs.
    m_layoutRestored = store.restore(ui::LayoutStore::pathFor(objectName()));
    mainSql = FDQuery1.sql();
    writeLog(QStringLiteral("浏览"));
}

void TfrmBaseList::showEvent(QShowEvent *e)
{
    created();
    TfrmBaseForm::showEvent(e);
    // Only the first showing centres the window and opens the data.
    if (m_shown)
        return;
    m_shown = true;
    if (isWindow())
        if (QScreen *s = screen())
            move(s->availableGeometry().center() - frameGeometry().center() + pos());
    runStep(this, [this] { FormShow(); });
}

void TfrmBaseList::FormShow()
{
    // the auto width sizing and caption come also when the records failed
    auto sizing = [this] {
        if (cxGrid1->columnAutoWidth())
            cxGrid1->bestFit();
        setAutoWidthCaption();
    };
    // BusyCursor ends with the try block. The error is rethrown after sizing, so runStep in
    // showEvent still shows it.
    try {
        ui::BusyCursor busy;
        opendata();
    } catch (...) {
        sizing();
        throw;
    }
    sizing();
}

void TfrmBaseList::FormDestroy()
{
    // The close is logged only when creation ran, matching the browse entry written by FormCreate.
    // Each of the three steps runs on its own, so one failing does not skip the others.
    if (wasCreated())
        runStep(this, [this] { writeLog(QStringLiteral("关闭")); });
    runStep(this, [this] {
        if (!store.save(ui::LayoutStore::pathFor(objectName())))
            throw std::runtime_error("布局文件无法写入");
    });
    runStep(this, [this] { FDQuery1.close(); });
}

void TfrmBaseList::setSelectmode(bool on)
{
    m_selectmode = on;
    m_selectAction->setVisible(on);
    cxGrid1->setEditable(on ? FDQuery1.editing() : true);
    if (on)
        ui::setOuterSize(this, QSize(800, 600));
}

// ---- rights and log

bool TfrmBaseList::checkRight(const QString &right)
{
    // The right is looked up under the window title. Without a data module every right is refused
    // with the same warning.
    if (frmDM && frmDM->checkUserRight(windowTitle(), right))
        return true;
    showWarning(this, QStringLiteral("权限验证失败"), QStringLiteral("您没有操作此项目的权限！"));
    return false;
}

void TfrmBaseList::writeLog(const QString &action)
{
    if (frmDM)
        frmDM->writeLog(windowTitle(), action);
}

void TfrmBaseList::setTick(int row, const QString &field, bool on) { FDQuery1.setInMemoryValue(row, field, on); }

void TfrmBaseList::flipTick(int row, const QString &field)
{
    const db::Field &f = FDQuery1.field(field);
    // Reads the stored value by row and field index. A null reads as false, so flipping it sets
    // the tick.
    setTick(row, field, !FDQuery1.valueAt(row, f.index()).toBool());
}

void TfrmBaseList::hideButton(QToolButton *b)
{
    for (QAction *a : dxBarManager1Bar1->actions())
        if (dxBarManager1Bar1->widgetForAction(a) == b)
            a->setVisible(false);
}

// ---- dataset handlers

void TfrmBaseList::FDQuery1BeforeEdit()
{
    // m_noEditCheck lets btnDelClick edit a row for its soft delete without the edit right or a
    // modify log; the delete right was checked instead.
    if (m_noEditCheck)
        return;
    // db::Abort carries no message: checkRight has already warned, and runStep shows nothing for
    // it.
    if (!checkRight(QStringLiteral("can_edit")))
        throw db::Abort();
    writeLog(QStringLiteral("修改"));
}

// A row appended from the grid needs the right of "新增" too.
void TfrmBaseList::FDQuery1BeforeInsert()
{
    if (!checkRight(QStringLiteral("can_edit")))
        throw db::Abort();
}

void TfrmBaseList::FDQuery1AfterScroll()
{
    // With no open rows, the navigation buttons stay as DataSource1StateChange set them.
    if (!FDQuery1.active() || FDQuery1.isEmpty())
        return;
    bool back = true, forward = true;
    // bof is tested before eof, so when both hold only the backward buttons go off.
    if (FDQuery1.state() != db::Dataset::Browse)
        back = forward = false;
    else if (FDQuery1.bof())
        back = false;
    else if (FDQuery1.eof())
        forward = false;
    btnFirst->setEnabled(back);
    btnForward->setEnabled(back);
    btnNext->setEnabled(forward);
    btnLast->setEnabled(forward);
}

void TfrmBaseList::FDQuery1NewRecord()
{
    // Each default is set only when the query has that column.
    if (db::Field *f = FDQuery1.findField(QStringLiteral("create_date")))
        f->setValue(QDateTime::currentDateTime());
    if (db::Field *f = FDQuery1.findField(QStringLiteral("del")))
        f->setValue(false);
    if (db::Field *f = FDQuery1.findField(QStringLiteral("is_stop")))
        f->setValue(false);
}

void TfrmBaseList::FDQuery1PostError(const db::Error &e)
{
    // Only a duplicate-key failure with duplicateMessage set is handled here: the warning is
    // shown, then db::Abort is thrown.
    if (!e.duplicateKey() || duplicateMessage.isEmpty())
        return;
    showWarning(this, QStringLiteral("保存"), duplicateMessage);
    throw db::Abort();
}

void TfrmBaseList::DataSource1StateChange()
{
    const db::Dataset::State s = FDQuery1.state();
    const bool editing = FDQuery1.editing();
    // Example: an open, browsing query with no rows turns off navigation, Edit, Delete, Export,
    // Print, Select and Refresh but keeps New and Close on. While editing, only Save, Cancel and
    // the grid are active.
    bool rows;
    if (editing)
        rows = false;
    else if (s == db::Dataset::Browse)
        rows = !FDQuery1.isEmpty();
    else if (wasCreated() || m_shown)
        return;  // other states leave the buttons as they are
    else
        rows = false;  // a window not yet opened: as an empty list
    for (QToolButton *b :
         {btnFirst, btnForward, btnNext, btnLast, btnEdit, btnDel, btnexport, btnPrint, btnSelect, btnRefresh})
        b->setEnabled(rows);
    btnNew->setEnabled(!editing);
    btnclose->setEnabled(!editing);
    btnSave->setEnabled(editing);
    btnCancel->setEnabled(editing);
    cxGrid1->setEditable(editing || !m_selectmode);
}

// ---- grid

void TfrmBaseList::cxGrid1DBBandedTableView1CellDblClick(int dsRow, int column)
{
    if (m_selectmode && dsRow >= 0)
        btnSelectClick();
}

void TfrmBaseList::cxGrid1DBBandedTableView1CustomDrawCell(ui::CellDrawArgs &a)
{
    if (!FDQuery1.findField(QStringLiteral("is_stop")))
        return;
    const QVariant v = a.value(QStringLiteral("is_stop"));
    // A null is_stop counts as not stopped.
    if (!v.isNull() && v.toBool())
        a.textColor = QColor(255, 0, 0);
}

void TfrmBaseList::setAutoWidthCaption()
{
    const bool on = cxGrid1->columnAutoWidth();
    btnAutoWidth->setText(on ? QStringLiteral("取消自动宽度") : QStringLiteral("自动宽度"));
    btnAutoWidth->setIcon(style()->standardIcon(on ? QStyle::SP_ToolBarVerticalExtensionButton
                                                   : QStyle::SP_ToolBarHorizontalExtensionButton));
}

// ---- toolbar

void TfrmBaseList::btnFirstClick()
{
    runStep(this, [this] { FDQuery1.first(); });
}
void TfrmBaseList::btnForwardClick()
{
    runStep(this, [this] { FDQuery1.prior(); });
}
void TfrmBaseList::btnNextClick()
{
    runStep(this, [this] { FDQuery1.next(); });
}
void TfrmBaseList::btnLastClick()
{
    runStep(this, [this] { FDQuery1.last(); });
}

void TfrmBaseList::btnNewClick()
{
    if (!checkRight(QStringLiteral("can_edit")))
        return;
    // Append and its log share one step, so the entry is written only when the append succeeded.
    runStep(this, [this] {
        FDQuery1.append();
        writeLog(QStringLiteral("新增"));
    });
    // typing goes into the new row at once
    if (FDQuery1.state() == db::Dataset::Insert)
        cxGrid1->editFirstCell();
}

void TfrmBaseList::btnEditClick()
{
    if (!checkRight(QStringLiteral("can_edit")))
        return;
    runStep(this, [this] { FDQuery1.edit(); });
}

void TfrmBaseList::btnDelClick()
{
    // Deleting is a soft delete: the row is edited, del is set to true, the row is posted, and the
    // query is then refreshed.
    if (!checkRight(QStringLiteral("can_del")))
        return;
    if (!FDQuery1.active() || FDQuery1.isEmpty())
        return;
    if (!askYesNo(this, QStringLiteral("删除"), QStringLiteral("确定要删除吗？")))
        return;
    const bool posted = runStep(this, [this] {
        // The flag is cleared right after edit, so only the edit's own right check and log are
        // skipped. Any failure resets it and cancels the half-made edit before rethrowing into
        // runStep.
        m_noEditCheck = true;
        try {
            FDQuery1.edit();
            m_noEditCheck = false;
            FDQuery1.setValue(QStringLiteral("del"), true);
            FDQuery1.post();
        } catch (...) {
            m_noEditCheck = false;
            FDQuery1.cancel();
            throw;
        }
    });
    // Refresh and log only after a posted delete; a refused or failed one was already cancelled.
    if (posted)
        runStep(this, [this] {
            FDQuery1.refresh();
            writeLog(QStringLiteral("删除"));
        });
}

void TfrmBaseList::btnSaveClick()
{
    if (!checkRight(QStringLiteral("can_edit")))
        return;
    // A value still in an open editor is committed first; if that fails, nothing is posted.
    if (!ui::commitEditors(this))
        return;
    if (!runStep(this, [this] { FDQuery1.post(); }))
        return;
    // nameField picks the column shown in the notice, and when the query has no such field the
    // brackets stay empty. Example: title T and name A01 give T【A01】保存成功!
    const db::Field *name = FDQuery1.findField(nameField);
    ui::Prompter::instance().notice(this, QStringLiteral("提示"),
                                    windowTitle() + QStringLiteral("【") + (name ? name->asString() : QString())
                                        + QStringLiteral("】保存成功!"));
    runStep(this, [this] { writeLog(QStringLiteral("保存")); });
}

void TfrmBaseList::btnCancelClick()
{
    if (!askYesNo(this, QStringLiteral("取消编辑"), QStringLiteral("数据已经修改过，确定要取消吗？")))
        return;
    cxGrid1->commitEditor();
    runStep(this, [this] { FDQuery1.cancel(); });
}

void TfrmBaseList::btnPrintClick()
{
    runStep(this, [this] { TfrmPrint::printFrom(this, windowTitle(), &FDQuery1, cxGrid1); });
}

void TfrmBaseList::btnRefreshClick()
{
    runStep(this, [this] {
        ui::BusyCursor busy;
        FDQuery1.refresh();
    });
}

void TfrmBaseList::btnAutoWidthClick()
{
    cxGrid1->setColumnAutoWidth(!cxGrid1->columnAutoWidth());
    cxGrid1->bestFit();
    setAutoWidthCaption();
}

void TfrmBaseList::btnSelectClick()
{
    // With nothing to pick, selectId becomes 0 and the window stays open.
    if (!FDQuery1.active() || FDQuery1.isEmpty()) {
        selectId = 0;
        return;
    }
    selectId = FDQuery1.field(QStringLiteral("id")).asInteger();
    done(QDialog::Accepted);
}

bool TfrmBaseList::closeQuery()
{
    if (!FDQuery1.editing())
        return true;
    if (!askYesNo(this, QStringLiteral("关闭确认"), QStringLiteral("数据已修改，尚未保存，确定要退出吗？")))
        return false;
    runStep(this, [this] { FDQuery1.cancel(); });
    return true;
}

void TfrmBaseList::btncloseClick()
{
    if (!closeQuery())
        return;
    // A docked window is not closed by done; the main window removes it on closeRequested. Select
    // mode, or a window without dockAction, closes as a dialog.
    if (!m_selectmode && dockAction) {
        emit closeRequested();  // the main window takes the tab away, and this window with it
        return;
    }
    done(QDialog::Rejected);
}
