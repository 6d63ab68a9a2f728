/*
 * Turns the list base into a read-only report window and supplies the pieces each report assembles
 * in its constructor. The strip helpers place captioned controls into a grid layout row by row and
 * wire the pickers and the category tree, whose picks land in storeID, classNo and goodsId. A run
 * checks the dates and builds the period texts, then goes through callAndRead for a stored
 * procedure or openQuery for a built statement. Both end in afterRead and bestFitAfterRun.
 * callAndRead keeps its call and the connection's session so that btnRefreshClick can repeat the
 * call on a new session.
 */
#include "uBaseReport.h"

#include "core/CataloguePicker.h"
#include "core/uBaseEdit.h"
#include "core/uFunction.h"
#include "core/udm.h"

#include "platform/ui/BusyCursor.h"
#include "platform/os/ShortDateFormat.h"
#include "platform/ui/DBTreeView.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

TfrmBaseReport::TfrmBaseReport(QWidget *parent) : TfrmBaseList(parent)
{
    setObjectName(QStringLiteral("frmBaseReport"));
    FDQuery1.readOnly = true;

    // the toolbar without the editing buttons, the separator between them and the one after the
    // navigation buttons
    const QList<QAction *> acts = dxBarManager1Bar1->actions();
    // Separators are counted in toolbar order: the first two are hidden and any later one stays.
    // Editing buttons are recognised by the widget behind each action, since only those widgets
    // are known as btnNew and the rest.
    int separators = 0;
    for (QAction *a : acts) {
        if (a->isSeparator()) {
            if (separators == 0 || separators == 1)
                a->setVisible(false);
            ++separators;
            continue;
        }
        QWidget *w = dxBarManager1Bar1->widgetForAction(a);
        if (w == btnNew || w == btnEdit || w == btnDel || w == btnSave || w == btnCancel)
            a->setVisible(false);
    }

    cxGrid1->setEditable(false);
    cxGrid1->setAllowAppend(false);
    cxGrid1->setFindPanelVisible(false);
    cxGrid1->setColumnAutoWidth(false);
    store.addGrid(QStringLiteral("cxGrid1DBBandedTableView1"), cxGrid1);

    dxLayoutControl1 = new QWidget(this);
    dxLayoutControl1->setObjectName(QStringLiteral("dxLayoutControl1"));
    m_strip = new QGridLayout(dxLayoutControl1);
    m_strip->setContentsMargins(8, 6, 8, 6);
    m_strip->setHorizontalSpacing(6);
    m_strip->setVerticalSpacing(4);
    // Column 99 takes all spare width, so the items keep their own widths and stay at the left
    // however wide the window is.
    m_strip->setColumnStretch(99, 1);
    // The strip goes to index 1 of the window's vertical layout, after its first item. If the
    // layout is of another kind, the strip is never placed.
    if (auto *l = qobject_cast<QVBoxLayout *>(layout()))
        l->insertWidget(1, dxLayoutControl1);
    dxLayoutControl1->hide();  // shown once it holds an item

    fdGoodsClass.setObjectName(QStringLiteral("fdGoodsClass"));
    if (frmDM)
        fdGoodsClass.setConnection(&frmDM->FDConnection1);
    fdGoodsClass.setSql(QStringLiteral("select * from tb_goods_class"));
    fdGoodsClass.readOnly = true;

    dxDBTreeView1 = new ui::DBTreeView(this);
    dxDBTreeView1->setObjectName(QStringLiteral("dxDBTreeView1"));
    dxDBTreeView1->setDataset(&fdGoodsClass);
    dxDBTreeView1->hide();
    connect(dxDBTreeView1, &ui::DBTreeView::nodeDoubleClicked, this, [this] { dxDBTreeView1DblClick(); });
    connect(dxDBTreeView1, &ui::DBTreeView::exited, this, [this] { dxDBTreeView1Exit(); });
}

// the tree may still report its lost focus while the window's children go
TfrmBaseReport::~TfrmBaseReport() { disconnect(dxDBTreeView1, nullptr, this, nullptr); }

void TfrmBaseReport::FormCreate()
{
    const ui::BusyCursor busy;
    TfrmBaseList::FormCreate();
    // The ids go back to their "none picked" values and the dates to today, whatever the
    // constructor set, before the refresh button's state is decided.
    storeID = 0;
    classNo = QStringLiteral("0");
    goodsId = 0;
    if (cxDateEdit1)
        cxDateEdit1->setDate(QDate::currentDate());
    if (cxDateEdit2)
        cxDateEdit2->setDate(QDate::currentDate());
    DataSource1StateChange();
}

void TfrmBaseReport::FormShow()
{
    const ui::BusyCursor busy;
    TfrmBaseList::FormShow();
}

void TfrmBaseReport::DataSource1StateChange()
{
    // The base runs first, then the grid is forced back to read-only. The refresh button is set
    // last, so this setting is the one that holds.
    TfrmBaseList::DataSource1StateChange();
    cxGrid1->setEditable(false);
    // before a first run the designed statement can still be read again
    if (!FDQuery1.active() && !FDQuery1.sql().isEmpty())
        btnRefresh->setEnabled(refreshBeforeRun);
}

// ---- the strip

void TfrmBaseReport::addStripItem(int row, const QString &caption, QWidget *w)
{
    // Each row counts its items, so item n of a row (from 0) takes column 2n for its label and
    // 2n+1 for its control. For example, the third item of row 0 lands in columns 4 and 5. Rows
    // grow on demand.
    if (m_rowItems.size() <= row)
        m_rowItems.resize(row + 1);
    const int col = m_rowItems[row] * 2;
    ++m_rowItems[row];
    w->setParent(dxLayoutControl1);
    // With an empty caption no label is made and column col stays empty, as for the search button.
    if (!caption.isEmpty()) {
        auto *label = new QLabel(caption, dxLayoutControl1);
        label->setBuddy(w);
        m_strip->addWidget(label, row, col, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_strip->addWidget(w, row, col + 1);
    // The strip was hidden at construction and appears with its first item; a window that adds
    // none never shows it.
    dxLayoutControl1->show();
}

void TfrmBaseReport::addDatePair(int row)
{
    auto make = [this](const char *name) {
        auto *d = new QDateEdit(dxLayoutControl1);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(os::shortDateFormat());
        d->setDate(QDate::currentDate());
        d->setMinimumWidth(130);
        return d;
    };
    cxDateEdit1 = make("cxDateEdit1");
    cxDateEdit2 = make("cxDateEdit2");
    addStripItem(row, QStringLiteral("起始日期"), cxDateEdit1);
    addStripItem(row, QStringLiteral("截止日期"), cxDateEdit2);
}

ui::ButtonEdit *TfrmBaseReport::addPickerEdit(int row, const QString &caption, const char *name)
{
    auto *e = new ui::ButtonEdit(dxLayoutControl1);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(160);
    addStripItem(row, caption, e);
    return e;
}

ui::ButtonEdit *TfrmBaseReport::addStoreItem(int row, const QString &caption, const QString &className,
                                             const QString &nameField)
{
    // A later call replaces both storePicker and the edStore member, so a window has one first
    // picker.
    storePicker = Picker{className, nameField, QSize()};
    edStore = addPickerEdit(row, caption, "edStore");
    connect(edStore, &ui::ButtonEdit::buttonClicked, this, [this] { cxButtonEdit2PropertiesButtonClick(); });
    return edStore;
}

ui::ButtonEdit *TfrmBaseReport::addClassItem(int row, const char *name)
{
    ui::ButtonEdit *e = addPickerEdit(row, QStringLiteral("分类"), name);
    // The name chooses both the member and the handler. Only "edClass" becomes edClass with the
    // tree as it stands; any other name, the default included, becomes edGoodsClass with the
    // tb_goods_class tree.
    if (qstrcmp(name, "edClass") == 0) {
        edClass = e;
        connect(e, &ui::ButtonEdit::buttonClicked, this, [this] { edClassPropertiesButtonClick(); });
    } else {
        edGoodsClass = e;
        connect(e, &ui::ButtonEdit::buttonClicked, this, [this] { edGoodsClassPropertiesButtonClick(); });
    }
    return e;
}

void TfrmBaseReport::addCategoryTree(db::Dataset &ds, const QString &table)
{
    addClassItem(1, "edClass");
    ds.setObjectName(QStringLiteral("FDQuery2"));
    if (frmDM)
        ds.setConnection(&frmDM->FDConnection1);
    ds.setSql(QStringLiteral("select * from ") + table);
    ds.readOnly = true;
    // The tree now shows ds. Neither this method nor edClassPropertiesButtonClick opens ds; the
    // tree is dropped over ds as it is.
    dxDBTreeView1->setDataset(&ds);
}

ui::ButtonEdit *TfrmBaseReport::addGoodsItem(int row, const QString &caption)
{
    edGoodsName = addPickerEdit(row, caption, "edGoodsName");
    connect(edGoodsName, &ui::ButtonEdit::buttonClicked, this, [this] { cxButtonEdit1PropertiesButtonClick(); });
    return edGoodsName;
}

void TfrmBaseReport::addSearchButton(int row)
{
    cxButton1 = new QPushButton(dxLayoutControl1);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    QIcon glyph = QIcon::fromTheme(QStringLiteral("edit-find"));
    if (glyph.isNull())
        glyph = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    cxButton1->setIcon(glyph);
    cxButton1->setText(QStringLiteral("查询"));
    cxButton1->setToolTip(QStringLiteral("查询"));
    cxButton1->setMinimumWidth(48);
    cxButton1->setAutoDefault(false);
    // The search runs through runStep, like the picker and tree handlers.
    connect(cxButton1, &QPushButton::clicked, this, [this] { runStep(this, [this] { cxButton1Click(); }); });
    addStripItem(row, QString(), cxButton1);
    m_strip->setAlignment(cxButton1, Qt::AlignLeft | Qt::AlignVCenter);  // its own width under a wider box
}

void TfrmBaseReport::addStockStrip()
{
    addStoreItem(0, QStringLiteral("仓库"), QStringLiteral("TfrmListStore"), QStringLiteral("store_name"));
    addClassItem(0);
    addGoodsItem(0);
    addSearchButton(0);
}

// ---- columns

int TfrmBaseReport::addReportColumn(const QString &caption, const QString &field, int width, int band, bool number,
                                    std::function<QString(const QVariant &)> getText)
{
    ui::GridColumn c;
    c.name = field;
    c.caption = caption;
    c.fieldName = field;
    c.width = width;
    c.band = band;
    c.readOnly = true;
    if (number)
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    c.OnGetText = std::move(getText);
    return cxGrid1->addColumn(c);
}

void TfrmBaseReport::addGoodsColumns(int band)
{
    addReportColumn(QStringLiteral("货号"), QStringLiteral("goods_no"), 90, band);
    addReportColumn(QStringLiteral("品名"), QStringLiteral("goods_name"), 140, band);
    addReportColumn(QStringLiteral("型号"), QStringLiteral("model"), 80, band);
    addReportColumn(QStringLiteral("规格"), QStringLiteral("specs"), 80, band);
    addReportColumn(QStringLiteral("单位"), QStringLiteral("unit"), 50, band);
}

// ---- pickers

bool TfrmBaseReport::pickInto(ui::ButtonEdit *edit, const Picker &from, int &id)
{
    std::unique_ptr<TfrmBaseList> w = picker::make(this, from.className);
    if (!w || !picker::choose(*w, from.size))
        return false;  // not in this build, or cancelled; the picker is freed in every case
    // The id is taken first. If the picker's dataset has no nameField column, id already holds the
    // new pick while the edit keeps its old text.
    id = w->selectId;
    if (const db::Field *f = w->FDQuery1.findField(from.nameField))
        edit->setText(f->asString());
    return true;
}

void TfrmBaseReport::cxButtonEdit2PropertiesButtonClick()
{
    // The handler runs only when the window built a store item.
    if (edStore)
        runStep(this, [this] { pickInto(edStore, storePicker, storeID); });
}

void TfrmBaseReport::cxButtonEdit1PropertiesButtonClick()
{
    if (edGoodsName)
        runStep(this, [this] { pickInto(edGoodsName, goodsPicker, goodsId); });
}

// ---- category tree

void TfrmBaseReport::dropTree(ui::ButtonEdit *edit, db::Dataset *classes, int gap)
{
    if (!edit || !classes)
        return;
    // One tree serves both category edits, so it is switched to the requested dataset before it
    // drops.
    if (dxDBTreeView1->dataset() != classes)
        dxDBTreeView1->setDataset(classes);
    // m_treeEdit records the edit into which a later double click writes the class name.
    m_treeEdit = edit;
    dxDBTreeView1->dropDownBelow(edit, gap, 260);
}

void TfrmBaseReport::edGoodsClassPropertiesButtonClick()
{
    runStep(this, [this] {
        // Closing before opening makes every drop read tb_goods_class anew, so categories added
        // since the last drop appear.
        fdGoodsClass.close();
        fdGoodsClass.open();
        dropTree(edGoodsClass, &fdGoodsClass, 1);
    });
}

void TfrmBaseReport::edClassPropertiesButtonClick() { dropTree(edClass, dxDBTreeView1->dataset(), 0); }

void TfrmBaseReport::dxDBTreeView1DblClick()
{
    db::Dataset *ds = dxDBTreeView1->dataset();
    // classNo and the edit change only for a row inside the open dataset's records, e.g. row 3 of
    // 10. Any other case just hides the tree.
    const int row = dxDBTreeView1->rowOf(dxDBTreeView1->currentItem());
    if (ds && ds->active() && row >= 0 && row < ds->recordCount()) {
        classNo = ds->valueAt(row, ds->field(QStringLiteral("class_no")).index()).toString();
        if (m_treeEdit)
            m_treeEdit->setText(ds->valueAt(row, ds->field(QStringLiteral("class_name")).index()).toString());
    }
    dxDBTreeView1->hide();
}

void TfrmBaseReport::dxDBTreeView1Exit() { dxDBTreeView1->hide(); }

// ---- the run

bool TfrmBaseReport::checkDates()
{
    if (!cxDateEdit1 || !cxDateEdit2)
        return true;
    // Equal dates pass, so a one-day period is allowed.
    if (cxDateEdit2->date() < cxDateEdit1->date()) {
        showWarning(this, QStringLiteral("提示"), QStringLiteral("截止日期不能小于起始日期!"));
        cxDateEdit2->setFocus();
        return false;
    }
    return true;
}

QString TfrmBaseReport::firstDayText() const
{
    return cxDateEdit1 ? cxDateEdit1->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString TfrmBaseReport::dayAfterText() const
{
    // This is one day past the end date, meant for an exclusive bound (create_date < it): an end
    // date E then covers everything on E, times later in that day included.
    return cxDateEdit2 ? cxDateEdit2->date().addDays(1).toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

void TfrmBaseReport::resetEmptyFilters()
{
    // A cleared edit keeps no stale id from an earlier pick. Typed text never sets an id.
    if (edStore && edStore->text().isEmpty())
        storeID = 0;
    // classNo is shared by both category edits, so an empty edit of either kind resets it.
    for (ui::ButtonEdit *e : {edGoodsClass, edClass})
        if (e && e->text().isEmpty())
            classNo = QStringLiteral("0");
    if (edGoodsName && edGoodsName->text().isEmpty())
        goodsId = 0;
}

void TfrmBaseReport::callAndRead(const QString &call, const QVariantList &args)
{
    const ui::BusyCursor busy;
    frmDM->execSQL(call, args);  // a failing call leaves the grid as it was
    // The call, its arguments and the session it ran in are kept for btnRefreshClick.
    m_lastCall = call;
    m_lastArgs = args;
    m_callSession = frmDM->FDConnection1.sessionCount();
    FDQuery1.close();
    // The result table is read with the designed statement mainSql, not with the call itself.
    FDQuery1.open(mainSql);
    afterRead();
    bestFitAfterRun(true);
}

void TfrmBaseReport::openQuery(const QString &sql, const QVariantList &params, bool fit)
{
    const ui::BusyCursor busy;
    FDQuery1.close();
    FDQuery1.open(sql, params);
    afterRead();
    bestFitAfterRun(fit);
}

// With auto width on every run fits the columns to their content; off, the widths stay, but for
// the first run of a window whose user has stored no layout yet, so that no designed width cuts a value.
void TfrmBaseReport::bestFitAfterRun(bool fit)
{
    // first holds only on the first run of a window without a restored layout. m_fitDone is set
    // even when fit is false, so an openQuery without fit uses up that first-run fit. For example,
    // with auto width off and no stored layout, the first run fits and the second keeps the
    // widths.
    const bool first = !m_fitDone && !layoutRestored();
    m_fitDone = true;
    if (fit && (cxGrid1->columnAutoWidth() || first))
        cxGrid1->bestFit();
}

void TfrmBaseReport::btnRefreshClick()
{
    runStep(this, [this] {
        const ui::BusyCursor busy;
        // An open result is read again with its own statement. A window that has not run yet opens
        // its designed statement only when refreshBeforeRun allows it.
        if (FDQuery1.active()) {
            FDQuery1.refresh();
            // the result table of the last call went with its session
            if (!m_lastCall.isEmpty() && frmDM->FDConnection1.sessionCount() != m_callSession) {
                frmDM->execSQL(m_lastCall, m_lastArgs);
                m_callSession = frmDM->FDConnection1.sessionCount();
                FDQuery1.refresh();
            }
        } else if (refreshBeforeRun && !FDQuery1.sql().isEmpty())
            FDQuery1.open();
    });
}

// ---- display

QString TfrmBaseReport::generalNumber(double v)
{
    // -0.0 compares equal to 0, so this assignment turns it into +0.
    if (v == 0)
        v = 0;  // no "-0"
    return ui::GridModel::formatValue(QVariant(v), -1);
}

QString TfrmBaseReport::FDQuery1quantityGetText(const QVariant &v)
{
    // Null or invalid values give an empty cell, not 0.
    if (v.isNull() || !v.isValid())
        return {};
    // Rounded by the data module when there is one; without it the raw value is formatted. Amounts
    // below pass the data module a different argument.
    return generalNumber(frmDM ? frmDM->formatFloat(v.toDouble(), 1) : v.toDouble());
}

QString TfrmBaseReport::FDQuery1amountGetText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    return generalNumber(frmDM ? frmDM->formatFloat(v.toDouble(), 3) : v.toDouble());
}
