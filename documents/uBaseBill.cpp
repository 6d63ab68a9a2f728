// The document window's form: header editors, entry strip, line grid, creation and showing, and the
// toolbar by the window's state.
#include "uBaseBill.h"

#include "core/uFunction.h"
#include "core/udm.h"

#include "platform/ui/DBEditors.h"
#include "platform/ui/Editors.h"
#include "platform/ui/Grid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Header of one document with display names joined in under the aliases the header editors bind to
// (制单, 进仓, 出仓, 往来单位, 部门, 经办人). Left joins keep a header whose id is unset, with a null name. The
// trailing where 1=1 lets callers append " and …" conditions, as openBill does.
const char kHeaderSql[] =
    "select m.*, e.emp_name as `制单`, si.store_name as `进仓`, so.store_name as `出仓`, "
    "c.customer_name as `往来单位`, dp.depart_name as `部门`, p.emp_name as `经办人` "
    "from tb_in_out_main m "
    "left join tb_employee e on e.id = m.crater_id "
    "left join tb_store si on si.id = m.in_store_id "
    "left join tb_store so on so.id = m.out_store_id "
    "left join tb_customer c on c.id = m.customer_id "
    "left join tb_depart dp on dp.id = m.depart_id "
    "left join tb_employee p on p.id = m.emp_id "
    "where 1=1";

// Lines of a document with the goods' number, name, model, specs and unit joined for the grid.
// FormCreate copies this into detailSql, to which openBill appends " and d.guid=? order by d.id".
const char kDetailSql[] =
    "select d.*, g.goods_no, g.goods_name, g.model, g.specs, g.unit "
    "from tb_in_out_detail d left join tb_goods g on g.id = d.goods_id "
    "where 1=1";

QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

template <class T>
T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

}  // namespace

TfrmBaseBill::TfrmBaseBill(QWidget *parent) : TfrmBaseList(parent)
{
    setObjectName(QStringLiteral("frmBaseBill"));
    // Without a data module the four datasets get no connection, and nothing here can be opened.
    if (frmDM) {
        for (db::Dataset *ds : {&fdDetail, &fdMain, &fdgoods, &fdtmp})
            ds->setConnection(&frmDM->FDConnection1);
    }
    FDQuery1.setSql(QString::fromUtf8(kHeaderSql));
    // Header and lines keep their changes cached in the dataset rather than writing each one at
    // once.
    FDQuery1.setCachedUpdates(true);
    fdDetail.setObjectName(QStringLiteral("fdDetail"));
    fdDetail.setSql(QString::fromUtf8(kDetailSql));
    fdDetail.setCachedUpdates(true);
    // Ties the lines to the header by guid. openBill opens the lines without passing a value for
    // their guid parameter, so the value comes through this link.
    fdDetail.setMaster(&FDQuery1, QStringLiteral("guid"), QStringLiteral("guid"));

    // Validation handlers are attached here. getCompanyInfo later adds decimals and OnNormalize to
    // quantity, price and amount through addField calls on the same names.
    FDQuery1.addField(QStringLiteral("create_date")).OnValidate = [this](db::Field &, const QVariant &) {
        FDQuery1create_dateValidate();
    };
    fdDetail.OnNewRecord = [this](db::Dataset &) { fdDetailNewRecord(); };
    // A change to quantity or price goes to fdDetailquantityValidate, and a change to amount goes
    // to fdDetailamountValidate.
    auto quantityOrPrice = [this](db::Field &, const QVariant &) { fdDetailquantityValidate(); };
    fdDetail.addField(QStringLiteral("quantity")).OnValidate = quantityOrPrice;
    fdDetail.addField(QStringLiteral("price")).OnValidate = quantityOrPrice;
    fdDetail.addField(QStringLiteral("amount")).OnValidate = [this](db::Field &, const QVariant &) {
        fdDetailamountValidate();
    };
    // Every state change of the lines reaches DataSource2StateChange, which sets Fediting while
    // the lines are being edited and refreshes the toolbar.
    connect(&fdDetail, &db::Dataset::stateChanged, this, [this] { DataSource2StateChange(); });
    // the line index follows appended lines itself
    auto lineIndexGone = [this] { m_lineIndexValid = false; };
    // Resetting the lines or removing a row always makes the line index stale.
    connect(&fdDetail, &db::Dataset::reset, this, lineIndexGone);
    connect(&fdDetail, &db::Dataset::rowRemoved, this, lineIndexGone);
    // An insert at the last loaded row keeps the index; any other position clears it. With 5
    // loaded rows, an insert at row 4 keeps it and one at row 2 clears it.
    connect(&fdDetail, &db::Dataset::rowInserted, this, [this](int row) {
        if (row < fdDetail.loadedCount() - 1)
            m_lineIndexValid = false;
    });
    // one goods at a time, many times over: read whole in one round trip, without a cursor
    fdgoods.fetchWhole = true;
    fdtmp.fetchWhole = true;

    // The header is inserted into the base layout at position 1 and the strip at 2, so this order
    // puts the strip below the header. buildGrid only configures cxGrid1, which is not created
    // here.
    buildHeader();
    buildStrip();
    buildGrid();
    // The cast takes the base window's layout to be a QVBoxLayout; buildHeader and buildStrip make
    // the same assumption.
    auto *l = static_cast<QVBoxLayout *>(layout());
    l->setSpacing(4);

    // "查找" does not exist here; "选择" is never shown
    btnSelect->setEnabled(false);
    store.addGrid(QStringLiteral("cxGrid1DBBandedTableView1"), cxGrid1);
    store.addProperty(QStringLiteral("rbBarCode"), rbBarCode, "checked");
    store.addProperty(QStringLiteral("rbGoodsNo"), rbGoodsNo, "checked");
}

// Cuts the lines' signals, new-record callback and master link first. Otherwise something fired
// while the members are torn down after this body could call back into a window already being
// destroyed.
TfrmBaseBill::~TfrmBaseBill()
{
    disconnect(&fdDetail, nullptr, this, nullptr);
    fdDetail.OnNewRecord = nullptr;
    fdDetail.setMaster(nullptr, QString(), QString());
}

// Builds the header panel from top to bottom: centred title, the fixed row (date, number, original
// number, creator), the pick editors and the memo.
void TfrmBaseBill::buildHeader()
{
    auto *panel = named(new QWidget(this), "pnlHeader");
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(10, 4, 10, 4);
    v->setSpacing(6);

    auto *titleBox = new QWidget(panel);
    titleBox->setFixedHeight(34);
    lblTitle = named(new QLabel(titleBox), "lblTitle");
    QFont tf = font();
    tf.setBold(true);
    tf.setPixelSize(22);
    lblTitle->setFont(tf);
    // kept centred by the box's own layout, which runs after the box has its new width
    auto *tl = new QHBoxLayout(titleBox);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(lblTitle, 0, Qt::AlignCenter);
    v->addWidget(titleBox);

    auto *fixed = new QGridLayout;
    fixed->setHorizontalSpacing(6);
    cxDBDateEdit1 = named(new ui::DBDateEdit(panel), "cxDBDateEdit1");
    cxDBDateEdit1->bind(&FDQuery1, QStringLiteral("create_date"));
    cxDBTextEdit1 = named(new ui::DBLineEdit(panel), "cxDBTextEdit1");
    cxDBTextEdit1->bind(&FDQuery1, QStringLiteral("bill_no"));
    cxDBTextEdit1->setReadOnly(true);
    cxDBTextEdit2 = named(new ui::DBLineEdit(panel), "cxDBTextEdit2");
    cxDBTextEdit2->bind(&FDQuery1, QStringLiteral("original_bill_no"));
    cxDBTextEdit3 = named(new ui::DBLineEdit(panel), "cxDBTextEdit3");
    cxDBTextEdit3->bind(&FDQuery1, QStringLiteral("制单"));
    cxDBTextEdit3->setReadOnly(true);
    // Each pair takes two grid columns, with the label at 2i and the editor at 2i+1. The number
    // box is 170 wide and the others 150.
    const QVector<QPair<QString, QWidget *>> first{{QStringLiteral("日期："), cxDBDateEdit1},
                                                   {QStringLiteral("单号："), cxDBTextEdit1},
                                                   {QStringLiteral("原单号："), cxDBTextEdit2},
                                                   {QStringLiteral("制单："), cxDBTextEdit3}};
    for (int i = 0; i < first.size(); ++i) {
        fixed->addWidget(label(first[i].first, panel), 0, i * 2);
        first[i].second->setFixedWidth(i == 1 ? 170 : 150);
        fixed->addWidget(first[i].second, 0, i * 2 + 1);
    }
    // Column 8, after the four pairs, takes the spare width, which keeps the pairs packed to the
    // left.
    fixed->setColumnStretch(first.size() * 2, 1);
    v->addLayout(fixed);

    m_headerRow = new QHBoxLayout;
    m_headerRow->setSpacing(6);
    // Puts one label and one read-only pick editor in a box of their own, filled through the click
    // handlers below. The editor's box is recorded in m_editorBox so that showHeaderEditors can
    // move, relabel and hide the pair as one.
    auto box = [this, panel](ui::DBButtonEdit *&ed, QLabel *&lbl, const char *name, const char *labelName,
                             const QString &field, const QString &caption) {
        auto *b = new QWidget(panel);
        auto *h = new QHBoxLayout(b);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        lbl = named(label(caption, b), labelName);
        lbl->setMinimumWidth(70);
        ed = named(new ui::DBButtonEdit(b), name);
        ed->bind(&FDQuery1, field);
        ed->setReadOnly(true);
        ed->setFixedWidth(150);
        h->addWidget(lbl);
        h->addWidget(ed);
        m_editorBox.insert(ed, b);
        m_headerRow->addWidget(b);
    };
    box(cxDBButtonEdit1, lblDepart, "cxDBButtonEdit1", "lblDepart", QStringLiteral("部门"),
        QStringLiteral("采购部门："));
    box(cxDBButtonEdit2, lblEmp, "cxDBButtonEdit2", "lblEmp", QStringLiteral("经办人"), QStringLiteral("采购人："));
    box(cxDBButtonEdit3, lblInStore, "cxDBButtonEdit3", "lblInStore", QStringLiteral("进仓"),
        QStringLiteral("进货仓："));
    box(edCustomer, lblCustomer, "edCustomer", "lblCustomer", QStringLiteral("往来单位"), QStringLiteral("供应商："));
    box(cxDBButtonEdit4, lblOutStore, "cxDBButtonEdit4", "lblOutStore", QStringLiteral("出仓"),
        QStringLiteral("出货仓："));
    // showHeaderEditors inserts boxes from position 0, so they always land before this stretch.
    m_headerRow->addStretch(1);
    v->addLayout(m_headerRow);

    auto *memoRow = new QHBoxLayout;
    memoRow->setSpacing(6);
    cxDBTextEdit4 = named(new ui::DBLineEdit(panel), "cxDBTextEdit4");
    cxDBTextEdit4->bind(&FDQuery1, QStringLiteral("memo"));
    cxDBTextEdit4->setMaxLength(255);
    cxDBTextEdit2->setMaxLength(30);
    memoRow->addWidget(label(QStringLiteral("备注："), panel));
    memoRow->addWidget(cxDBTextEdit4, 1);
    v->addLayout(memoRow);

    // The department and person editors and the goods-number box open their picker on a button
    // click or a double click. The warehouses and the partner open theirs on a button click or a
    // plain click.
    connect(cxDBButtonEdit1, &ui::ButtonEdit::buttonClicked, this, [this] { cxDBButtonEdit1PropertiesButtonClick(); });
    connect(cxDBButtonEdit1, &ui::ButtonEdit::doubleClicked, this, [this] { cxDBButtonEdit1PropertiesButtonClick(); });
    connect(cxDBButtonEdit2, &ui::ButtonEdit::buttonClicked, this, [this] { cxDBButtonEdit2PropertiesButtonClick(); });
    connect(cxDBButtonEdit2, &ui::ButtonEdit::doubleClicked, this, [this] { cxDBButtonEdit2PropertiesButtonClick(); });
    connect(cxDBButtonEdit3, &ui::ButtonEdit::buttonClicked, this, [this] { cxDBButtonEdit3PropertiesButtonClick(); });
    connect(cxDBButtonEdit3, &ui::DBButtonEdit::clicked, this, [this] { cxDBButtonEdit3PropertiesButtonClick(); });
    connect(cxDBButtonEdit4, &ui::ButtonEdit::buttonClicked, this, [this] { cxDBButtonEdit4PropertiesButtonClick(); });
    connect(cxDBButtonEdit4, &ui::DBButtonEdit::clicked, this, [this] { cxDBButtonEdit4PropertiesButtonClick(); });
    connect(edCustomer, &ui::ButtonEdit::buttonClicked, this, [this] { edCustomerPropertiesButtonClick(); });
    connect(edCustomer, &ui::DBButtonEdit::clicked, this, [this] { edCustomerPropertiesButtonClick(); });

    static_cast<QVBoxLayout *>(layout())->insertWidget(1, panel);
}

// Builds the entry strip: a radio pair chooses barcode or goods-number entry, three read-only
// boxes hold name, model and specs, and edQuantity starts at 1.
void TfrmBaseBill::buildStrip()
{
    auto *strip = named(new QWidget(this), "pnlStrip");
    stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(10, 2, 10, 2);
    stripLayout->setSpacing(6);
    rbBarCode = named(new QRadioButton(QStringLiteral("条码录入"), strip), "rbBarCode");
    rbGoodsNo = named(new QRadioButton(QStringLiteral("货号录入"), strip), "rbGoodsNo");
    rbBarCode->setChecked(true);
    lblBarcode = named(new QLabel(QStringLiteral("条码："), strip), "lblBarcode");
    edBarcode = named(new QLineEdit(strip), "edBarcode");
    edBarcode->setFixedWidth(120);
    lblGoodsno = named(new QLabel(QStringLiteral("货号"), strip), "lblGoodsno");
    edGoodsno = named(new ui::ButtonEdit(strip), "edGoodsno");
    edGoodsno->setFixedWidth(110);
    edGoodsName = named(new QLineEdit(strip), "edGoodsName");
    edModel = named(new QLineEdit(strip), "edModel");
    edspecs = named(new QLineEdit(strip), "edspecs");
    for (QLineEdit *e : {edGoodsName, edModel, edspecs}) {
        e->setReadOnly(true);
        e->setFixedWidth(85);
    }
    lblQuantity = named(new QLabel(QStringLiteral("数量"), strip), "lblQuantity");
    edQuantity = named(new ui::CalcEdit(strip), "edQuantity");
    edQuantity->setFixedWidth(80);
    edQuantity->setValue(1);
    btnAddGoods = named(new QPushButton(QStringLiteral("确定"), strip), "btnAddGoods");
    btnAddGoods->setAutoDefault(false);
    stripLayout->addWidget(rbBarCode);
    stripLayout->addWidget(rbGoodsNo);
    stripLayout->addSpacing(8);
    stripLayout->addWidget(lblBarcode);
    stripLayout->addWidget(edBarcode);
    stripLayout->addWidget(lblGoodsno);
    stripLayout->addWidget(edGoodsno);
    stripLayout->addWidget(new QLabel(QStringLiteral("品名"), strip));
    stripLayout->addWidget(edGoodsName);
    stripLayout->addWidget(new QLabel(QStringLiteral("型号"), strip));
    stripLayout->addWidget(edModel);
    stripLayout->addWidget(new QLabel(QStringLiteral("规格"), strip));
    stripLayout->addWidget(edspecs);
    stripLayout->addWidget(lblQuantity);
    stripLayout->addWidget(edQuantity);
    stripLayout->addWidget(btnAddGoods);
    stripLayout->addStretch(1);

    // the boxes that act on Enter put the focus where the next entry goes
    for (QWidget *w :
         {static_cast<QWidget *>(edBarcode), static_cast<QWidget *>(edGoodsno), static_cast<QWidget *>(edQuantity)})
        w->setProperty("handlesEnter", true);
    connect(rbBarCode, &QRadioButton::clicked, this, [this] { rbBarCodeClick(); });
    connect(rbGoodsNo, &QRadioButton::clicked, this, [this] { rbGoodsNoClick(); });
    // Enter in each box runs its own step: edBarcodeKeyPress, cxTextEdit4KeyPress for the goods
    // number, and edQuantityKeyPress.
    connect(edBarcode, &QLineEdit::returnPressed, this, [this] { edBarcodeKeyPress(); });
    connect(edGoodsno, &QLineEdit::returnPressed, this, [this] { cxTextEdit4KeyPress(); });
    connect(edGoodsno, &ui::ButtonEdit::buttonClicked, this, [this] { cxTextEdit4PropertiesButtonClick(); });
    connect(edGoodsno, &ui::ButtonEdit::doubleClicked, this, [this] { cxTextEdit4PropertiesButtonClick(); });
    connect(edQuantity, &QLineEdit::returnPressed, this, [this] { edQuantityKeyPress(); });
    connect(btnAddGoods, &QPushButton::clicked, this, [this] { btnAddGoodsClick(); });

    static_cast<QVBoxLayout *>(layout())->insertWidget(2, strip);
}

// Sets up the line grid on fdDetail with read-only goods columns, editable quantity, price, amount
// and memo, a delete-button column and a hidden is_stop column. The grid cannot append rows
// itself.
void TfrmBaseBill::buildGrid()
{
    cxGrid1->setDataset(&fdDetail);
    cxGrid1->setFindPanelVisible(false);
    cxGrid1->setFooterVisible(true);
    cxGrid1->setAllowAppend(false);
    auto add = [this](const char *name, const QString &caption, const char *field, int width, bool readOnly) {
        ui::GridColumn c;
        c.name = QString::fromLatin1(name);
        c.caption = caption;
        c.fieldName = QString::fromLatin1(field);
        c.width = width;
        c.readOnly = readOnly;
        return cxGrid1->addColumn(c);
    };
    colGoodsNo = add("colGoodsNo", QStringLiteral("货号"), "goods_no", 100, true);
    colGoodsName = add("colGoodsName", QStringLiteral("品名"), "goods_name", 160, true);
    colSpecs = add("colSpecs", QStringLiteral("规格"), "specs", 100, true);
    colModel = add("colModel", QStringLiteral("型号"), "model", 100, true);
    colUnit = add("colUnit", QStringLiteral("单位"), "unit", 60, true);
    colQuantity = add("colQuantity", QStringLiteral("数量"), "quantity", 90, false);
    colPrice = add("colPrice", QStringLiteral("单价"), "price", 90, false);
    colAmount = add("colAmount", QStringLiteral("金额"), "amount", 100, false);
    colMemo = add("colMemo", QStringLiteral("备注"), "memo", 160, false);
    // The delete column has no field; its button click arrives through cellButtonClicked with the
    // dataset row.
    ui::GridColumn del;
    del.name = QStringLiteral("cxGrid1DBBandedTableView1Column1");
    del.caption = QStringLiteral("删除");
    del.width = 60;
    del.tag = 999;
    del.editor = ui::EditorKind::ButtonEdit;
    del.buttonText = QStringLiteral("删除");
    colDelete = cxGrid1->addColumn(del);
    colStop = add("colStop", QString(), "is_stop", 40, true);
    cxGrid1->setColumnVisible(colStop, false);
    for (int c : {colQuantity, colPrice, colAmount})
        cxGrid1->column(c).alignment = Qt::AlignRight | Qt::AlignVCenter;
    cxGrid1->column(colAmount).editor = ui::EditorKind::Calc;
    // Footers give a count under the goods number with format 总共0笔, and sums of quantity and
    // amount.
    cxGrid1->column(colGoodsNo).footer = ui::FooterKind::Count;
    cxGrid1->column(colGoodsNo).footerFormat = QStringLiteral("总共0笔");
    cxGrid1->column(colQuantity).footer = ui::FooterKind::Sum;
    cxGrid1->column(colAmount).footer = ui::FooterKind::Sum;
    // Alignment, editors and footers were changed through column() after addColumn, and
    // columnsChanged tells the grid to apply them.
    cxGrid1->columnsChanged();
    connect(cxGrid1, &ui::Grid::cellButtonClicked, this, [this](int dsRow, int column) {
        // Only a click in the delete column is acted on, and its dataset row goes to the delete
        // handler.
        if (column == colDelete)
            cxGrid1DBBandedTableView1Column1PropertiesButtonClick(dsRow);
    });
}

// Takes every box out and hides it, then puts each listed editor's box back at the next position
// with its label retitled. With {edCustomer, cxDBButtonEdit1}, the partner box comes first, the
// department box second, and the other three stay hidden. An editor with no box in m_editorBox is
// skipped.
void TfrmBaseBill::showHeaderEditors(const QVector<HeaderEditor> &editors)
{
    for (QWidget *b : std::as_const(m_editorBox)) {
        m_headerRow->removeWidget(b);
        b->hide();
    }
    int at = 0;
    for (const HeaderEditor &e : editors) {
        QWidget *b = m_editorBox.value(e.editor);
        if (!b)
            continue;
        if (auto *lbl = b->findChild<QLabel *>())
            lbl->setText(e.label);
        m_headerRow->insertWidget(at++, b);
        b->show();
    }
}

// ---- creation and showing

void TfrmBaseBill::FormCreate()
{
    // A type window's constructor has already put the type's title in the label, so the window
    // title follows it.
    setWindowTitle(lblTitle->text());
    TfrmBaseList::FormCreate();
    // Captured after the base FormCreate; openBill appends its conditions to this copy.
    detailSql = fdDetail.sql();
    Fediting = FisFirst = FisLast = FisEmpty = false;
    // The decimals are set up before init, so the lines already round values when a document is
    // opened.
    getCompanyInfo();
    init();
}

void TfrmBaseBill::FormShow()
{
    // setInputType runs whether or not the base FormShow throws; an exception is passed on after
    // it.
    try {
        TfrmBaseList::FormShow();
    } catch (...) {
        setInputType();
        throw;
    }
    setInputType();
    // Installed once, and only while the form is a top-level window.
    if (isWindow() && !m_enterInstalled) {
        // docked, the main window moves the focus on Enter
        m_enterInstalled = true;
        ui::installEnterMovesFocus(this);
    }
}

void TfrmBaseBill::getCompanyInfo()
{
    // Gives 0 decimals when there is no data module, the company set is closed or empty, or the
    // column is missing or null.
    auto decimals = [](const char *column) {
        if (!frmDM || !frmDM->fdCompany.active() || frmDM->fdCompany.isEmpty())
            return 0;
        const db::Field *f = frmDM->fdCompany.findField(QString::fromLatin1(column));
        return f && !f->isNull() ? f->asInteger() : 0;
    };
    // a line holds its numbers with the company's decimals: a value set is rounded to them
    const struct {
        const char *field, *column;
        int kind;
    } numbers[] = {{"quantity", "quantity_size", 1}, {"price", "price_size", 2}, {"amount", "amount_size", 3}};
    // Quantity, price and amount get kinds 1, 2 and 3, the flags formatFloat takes. Their decimals
    // are kept in m_decimals under that kind.
    for (const auto &n : numbers) {
        db::Field &f = fdDetail.addField(QString::fromLatin1(n.field));
        f.decimals = m_decimals[n.kind] = decimals(n.column);
        const int kind = n.kind;
        // A value that does not convert to a number is returned unchanged. With quantity_size 2, a
        // typed 0.004 would show as 0 and is refused before rounding, while 1.236 goes on to
        // roundDecimals(2, 1.236).
        f.OnNormalize = [this, kind](const QVariant &v) {
            // a quantity that would be held as 0 is refused before it is rounded
            if (kind == 1 && frmDM)
                frmDM->refuseVanishingQuantity(this, v, m_decimals[1]);
            bool ok = false;
            const double d = v.toDouble(&ok);
            return ok ? QVariant(formatFloat(d, kind)) : v;
        };
    }
}

// Flags 1 to 3 use that kind's decimals and any other flag uses 0, so formatFloat(x, 5) is
// roundDecimals(0, x).
double TfrmBaseBill::formatFloat(double val, int flag) const
{
    return roundDecimals(flag >= 1 && flag <= 3 ? m_decimals[flag] : 0, val);
}

// Finds the newest document of a sign, the one with the highest id. When there is none, billGUID
// is emptied and billID is set to 0.
void TfrmBaseBill::newestOfType(int typeSign)
{
    fdMain.close();
    fdMain.open(
        QStringLiteral("select id,guid from tb_in_out_main where sign=%1 order by id desc limit 1 ").arg(typeSign));
    if (fdMain.isEmpty()) {
        billGUID.clear();
        billID = 0;
    } else {
        billGUID = fdMain.field(QStringLiteral("guid")).asString();
        billID = fdMain.field(QStringLiteral("id")).asInteger();
    }
}

void TfrmBaseBill::openBill()
{
    // The lines are closed before the header they hang from and opened after it.
    fdDetail.close();
    FDQuery1.close();
    FDQuery1.open(mainSql + QStringLiteral(" and m.guid=?"), {billGUID});
    fdDetail.open(detailSql + QStringLiteral(" and d.guid=? order by d.id"));
    // FisEmpty is only set here, never cleared; an empty result leaves New as the only navigation
    // button enabled.
    if (FDQuery1.isEmpty())
        FisEmpty = true;
    setButton();
}

// Returns the header's integer field, or 0 when the header is closed or empty or the field is
// missing or null.
int TfrmBaseBill::headerId(const QString &field) const
{
    if (!FDQuery1.active() || FDQuery1.isEmpty())
        return 0;
    const db::Field *f = FDQuery1.findField(field);
    return f && !f->isNull() ? f->asInteger() : 0;
}

// ---- toolbar and states

void TfrmBaseBill::setButton()
{
    // The first state that holds decides, in the order editing, empty, first, last, else middle. A
    // document that is both first and last takes the first-document branch, so Next and Last stay
    // enabled.
    bool back, forward, add, ops, save;
    if (Fediting) {
        back = forward = add = ops = false;
        save = true;
    } else if (FisEmpty) {
        back = forward = ops = save = false;
        add = true;
    } else if (FisFirst) {
        back = save = false;
        forward = add = ops = true;
    } else if (FisLast) {
        forward = save = false;
        back = add = ops = true;
    } else {
        back = forward = add = ops = true;
        save = false;
    }
    btnFirst->setEnabled(back);
    btnForward->setEnabled(back);
    btnNext->setEnabled(forward);
    btnLast->setEnabled(forward);
    btnNew->setEnabled(add);
    // Edit, delete, print and export are on only when a document is shown and nothing is being
    // edited.
    for (QToolButton *b : {btnEdit, btnDel, btnPrint, btnexport})
        b->setEnabled(ops);
    btnSave->setEnabled(save);
    btnCancel->setEnabled(save);
    btnclose->setEnabled(!Fediting);
    btnRefresh->setEnabled(!Fediting);
    btnSelect->setEnabled(false);
}

void TfrmBaseBill::DataSource1StateChange()
{
    // Only ever sets Fediting; leaving the edit state does not clear it here.
    if (FDQuery1.editing())
        Fediting = true;
    setButton();
}

void TfrmBaseBill::DataSource2StateChange()
{
    if (fdDetail.editing())
        Fediting = true;
    setButton();
}

void TfrmBaseBill::setInputType()
{
    // Barcode mode enables only the barcode box. Goods-number mode enables the goods-number box
    // and the three goods boxes instead.
    const bool barcode = rbBarCode->isChecked();
    edBarcode->setEnabled(barcode);
    for (QWidget *w : {static_cast<QWidget *>(edGoodsno), static_cast<QWidget *>(edGoodsName),
                       static_cast<QWidget *>(edModel), static_cast<QWidget *>(edspecs)})
        w->setEnabled(!barcode);
}
