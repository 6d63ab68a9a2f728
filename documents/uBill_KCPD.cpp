/*
 * Stock-count window. The constructor adds a counted-amount box to the entry strip and four book
 * and counted columns to the grid, and FormCreate gives the new fields the decimals of quantity
 * and amount. The barcode box, the picker button and 确定 each check the counted warehouse first;
 * all of them, and picked goods through addPickedGoods, end in countGoods. countGoods writes book
 * values read at that moment and the counted values from the boxes, and the BeforePost hook turns
 * these into the line's quantity and amount.
 */
#include "uBill_KCPD.h"

#include "core/uBaseEdit.h"
#include "core/uFunction.h"
#include "core/udm.h"

#include "platform/ui/DBEditors.h"
#include "platform/ui/Editors.h"
#include "platform/ui/Grid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TfrmBill_KCPD::TfrmBill_KCPD(QWidget *parent) : TfrmBaseBill(parent)
{
    setObjectName(QStringLiteral("frmBill_KCPD"));
    lblTitle->setText(QStringLiteral("库存盘点"));
    showHeaderEditors({{cxDBButtonEdit3, QStringLiteral("盘点仓：")}});

    // the strip: counted quantity and amount, Enter in them adds nothing
    lblQuantity->setText(QStringLiteral("实际数量"));
    edQuantity->setProperty("handlesEnter", false);
    edamount = new ui::CalcEdit(edQuantity->parentWidget());
    edamount->setObjectName(QStringLiteral("edamount"));
    edamount->setFixedWidth(80);
    edamount->setValue(1);
    // Both inserts use the same index, so the second lands in front of the first: the strip reads
    // label 实际金额, edamount, then btnAddGoods.
    const int at = stripLayout->indexOf(btnAddGoods);
    stripLayout->insertWidget(at, edamount);
    stripLayout->insertWidget(at, new QLabel(QStringLiteral("实际金额"), edamount->parentWidget()));
    connect(edamount, &QLineEdit::returnPressed, this, [this] { edQuantityKeyPress(); });
    // Tab and Enter in the order on screen: counted quantity, counted amount, then "确定"
    QWidget::setTabOrder(edQuantity, edamount);
    QWidget::setTabOrder(edamount, btnAddGoods);

    // the grid: book and counted columns after the unit; the differences and the price hidden
    auto add = [this](const char *name, const QString &caption, const char *field, bool readOnly, int visual) {
        ui::GridColumn c;
        c.name = QString::fromLatin1(name);
        c.caption = caption;
        c.fieldName = QString::fromLatin1(field);
        c.width = 90;
        c.readOnly = readOnly;
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        c.footer = ui::FooterKind::Sum;
        const int col = cxGrid1->addColumn(c);
        cxGrid1->moveColumn(col, visual);
        return col;
    };
    // Each column goes one place further right: with the unit at visual 4, the four columns land
    // at 5, 6, 7 and 8.
    const int afterUnit = cxGrid1->visualIndex(colUnit) + 1;
    // Book values are read only; counted values stay editable, and each post of the line
    // recomputes the differences from them.
    colPageQuantity = add("colPageQuantity", QStringLiteral("帐面数量"), "page_quantity", true, afterUnit);
    colPageAmount = add("colPageAmount", QStringLiteral("帐面金额"), "page_amount", true, afterUnit + 1);
    colRealQuantity = add("colRealQuantity", QStringLiteral("实际数量"), "real_quantity", false, afterUnit + 2);
    colRealAmount = add("colRealAmount", QStringLiteral("实际金额"), "real_amount", false, afterUnit + 3);
    cxGrid1->column(colGoodsNo).footerFormat = QStringLiteral("合计：总共0笔");
    cxGrid1->column(colGoodsNo).width = 140;  // wide enough for its footer
    // These two columns hold the differences, so they get new captions, and they are hidden along
    // with price, with no footer sums.
    cxGrid1->column(colQuantity).caption = QStringLiteral("盈亏数量");
    cxGrid1->column(colAmount).caption = QStringLiteral("盈亏金额");
    for (int c : {colQuantity, colPrice, colAmount}) {
        cxGrid1->column(c).visible = false;
        cxGrid1->column(c).footer = ui::FooterKind::None;
    }
    // Called once, after every change made directly on column() entries above.
    cxGrid1->columnsChanged();

    // Runs before every post of fdDetail, including the one in countGoods.
    fdDetail.BeforePost = [this](db::Dataset &) { fdDetailBeforePost(); };
}

void TfrmBill_KCPD::FormCreate()
{
    TfrmBaseBill::FormCreate();
    const int quantity = fdDetail.addField(QStringLiteral("quantity")).decimals;
    const int amount = fdDetail.addField(QStringLiteral("amount")).decimals;
    // Both quantity fields take quantity's decimals, and both amount fields take amount's.
    fdDetail.addField(QStringLiteral("page_quantity")).decimals = quantity;
    fdDetail.addField(QStringLiteral("real_quantity")).decimals = quantity;
    fdDetail.addField(QStringLiteral("page_amount")).decimals = amount;
    fdDetail.addField(QStringLiteral("real_amount")).decimals = amount;
}

void TfrmBill_KCPD::init()
{
    TfrmBaseBill::init();
    newestOfType(20);
    sign = 20;
}

void TfrmBill_KCPD::opendata()
{
    TfrmBaseBill::opendata();
    openBill();
}

// ---- entry

bool TfrmBill_KCPD::noCountedStore()
{
    // Returns true after a warning and a focus move to the warehouse editor when the header has no
    // counted warehouse; callers then stop.
    if (headerId(QStringLiteral("in_store_id")) != 0)
        return false;
    showWarning(this, QStringLiteral("添加货品"), QStringLiteral("请录入要盘点的仓库!"));
    cxDBButtonEdit3->setFocus();
    return true;
}

void TfrmBill_KCPD::countGoods(const Goods &g)
{
    // Both boxes are read before the line is opened for edit or append.
    const double counted = stripNumber(edQuantity, QStringLiteral("实际数量"));
    const double countedAmount = stripNumber(edamount, QStringLiteral("实际金额"));
    double bookQuantity = 0, bookAmount = 0;
    // Book values come from the header's counted warehouse as of now; counting goods that is
    // already listed refreshes them.
    frmDM->getGoodsStore(headerId(QStringLiteral("in_store_id")), g.id, bookQuantity, bookAmount);
    // Goods already listed rewrites its own line (at is zero or more) and never adds a second one;
    // a negative at appends.
    const int at = lineOf(g.id);
    if (at >= 0) {
        fdDetail.moveTo(at);
        fdDetail.edit();
    } else {
        fdDetail.append();
    }
    try {
        // Only a new line takes the goods' own fields; an existing line keeps them.
        if (at < 0)
            setLineGoods(g);
        fdDetail.setValue(QStringLiteral("page_quantity"), bookQuantity);
        fdDetail.setValue(QStringLiteral("page_amount"), bookAmount);
        fdDetail.setValue(QStringLiteral("real_quantity"), counted);
        fdDetail.setValue(QStringLiteral("real_amount"), countedAmount);
        fdDetail.post();
    } catch (...) {
        fdDetail.cancel();
        throw;
    }
}

// Picked goods are counted exactly like scanned ones, with the values now in the boxes.
void TfrmBill_KCPD::addPickedGoods(const Goods &g) { countGoods(g); }

// Picked goods take their book values from the counted warehouse, so it comes first.
void TfrmBill_KCPD::cxTextEdit4PropertiesButtonClick()
{
    // The picker opens only when the header is open and not empty and has a counted warehouse.
    if (!FDQuery1.active() || FDQuery1.isEmpty() || noCountedStore())
        return;
    TfrmBaseBill::cxTextEdit4PropertiesButtonClick();
}

void TfrmBill_KCPD::edBarcodeKeyPress()
{
    if (noCountedStore())
        return;
    const QString code = edBarcode->text();
    if (code.isEmpty())
        return;
    runStep(this, [this, &code] {
        // deleted and stopped goods can be counted too
        if (!lookUpGoods(QStringLiteral("barcode"), code, true)) {
            showWarning(this, QStringLiteral("添加货品"), QStringLiteral("请输入正确的条码号!"));
            return;
        }
        // The first row of fdgoods, as the lookup above left it.
        countGoods(goodsOf(fdgoods, 0));
        // Cleared only after a successful count, so a wrong code stays in the box.
        edBarcode->clear();
        edBarcode->setFocus();
    });
}

void TfrmBill_KCPD::btnAddGoodsClick()
{
    if (!hasFoundGoods())
        return;
    if (noCountedStore())
        return;
    // The boxes are cleared only when the line was written, so a failed count keeps what was
    // typed.
    if (!runStep(this, [this] { countGoods(goodsOf(fdgoods, 0)); }))
        return;
    clearGoodsBoxes();
    edGoodsno->setFocus();
}

// Empty, so Enter in the quantity or amount box never adds a line.
void TfrmBill_KCPD::edQuantityKeyPress() {}

// The line's own quantity and amount are the signed differences between counted and book values.
void TfrmBill_KCPD::fdDetailBeforePost()
{
    auto number = [this](const char *field) { return fdDetail.field(QString::fromLatin1(field)).asFloat(); };
    // Counted minus book: counted 8 against book 10 gives −2, a loss, and counted 12 gives +2.
    fdDetail.setValue(QStringLiteral("quantity"), formatFloat(number("real_quantity") - number("page_quantity"), 1));
    fdDetail.setValue(QStringLiteral("amount"), formatFloat(number("real_amount") - number("page_amount"), 3));
}
