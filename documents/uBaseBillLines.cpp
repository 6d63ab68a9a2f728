// The entry strip and the lines: goods by barcode and by goods number, each goods on one line, the
// price of a new line, the reason words, the line arithmetic and deleting a line.
#include "uBaseBill.h"

#include "core/uBaseEdit.h"
#include "core/uFunction.h"
#include "core/udm.h"

#include "platform/ui/Editors.h"
#include "platform/ui/Grid.h"

#include <cmath>
#include <QLineEdit>

// ---- goods

TfrmBaseBill::Goods TfrmBaseBill::goodsOf(const db::Dataset &ds, int row)
{
    // Reads a column by its field index in the given row, so goodsOf does not need the dataset's
    // cursor on that row.
    auto text = [&](const char *name) {
        return ds.valueAt(row, ds.field(QString::fromLatin1(name)).index()).toString();
    };
    Goods g;
    g.id = ds.valueAt(row, ds.field(QStringLiteral("id")).index()).toInt();
    g.goods_no = text("goods_no");
    g.goods_name = text("goods_name");
    g.model = text("model");
    g.specs = text("specs");
    g.unit = text("unit");
    return g;
}

TfrmBaseBill::Goods TfrmBaseBill::goodsOf(const db::Result &r, int row)
{
    // Reads the same six columns as the dataset overload, by name, so a picker query row and a
    // strip look-up give the same Goods.
    auto text = [&](const char *name) { return r.value(row, QString::fromLatin1(name)).toString(); };
    Goods g;
    g.id = r.value(row, QStringLiteral("id")).toInt();
    g.goods_no = text("goods_no");
    g.goods_name = text("goods_name");
    g.model = text("model");
    g.specs = text("specs");
    g.unit = text("unit");
    return g;
}

bool TfrmBaseBill::lookUpGoods(const QString &column, const QString &text, bool withDeleted)
{
    // column is one of the two the strip looks up by, never typed text
    fdgoods.close();
    // With withDeleted false the filter gets "del=0 and " before the column, e.g. "where del=0 and
    // barcode=?". The text is bound as a parameter. When several goods share the value, the one
    // with the lowest id wins.
    fdgoods.open(QStringLiteral("select * from tb_goods where %1%2=? order by id limit 1")
                     .arg(withDeleted ? QString() : QStringLiteral("del=0 and "), column),
                 {text});
    // fdgoods stays open on its found row, which hasFoundGoods and goodsOf(fdgoods, 0) read later.
    return !fdgoods.isEmpty();
}

void TfrmBaseBill::setLineGoods(const Goods &g)
{
    // Writes into fdDetail's current record, so the dataset must already be appending or editing,
    // as addGoods arranges.
    fdDetail.setValue(QStringLiteral("goods_id"), g.id);
    fdDetail.setValue(QStringLiteral("goods_no"), g.goods_no);
    fdDetail.setValue(QStringLiteral("goods_name"), g.goods_name);
    fdDetail.setValue(QStringLiteral("model"), g.model);
    fdDetail.setValue(QStringLiteral("specs"), g.specs);
    fdDetail.setValue(QStringLiteral("unit"), g.unit);
}

// The first line of each goods, kept as lines are appended; any other change of the lines (a line
// removed or inserted before others, the lines read again) makes it again from the lines.
int TfrmBaseBill::lineOf(int goodsId) const
{
    if (!fdDetail.active())
        return -1;
    const int f = fdDetail.field(QStringLiteral("goods_id")).index();
    const int n = fdDetail.recordCount();
    // The index is rebuilt when it was marked invalid or when there are fewer lines than were
    // indexed. For example, 5 lines are indexed, one is removed, so n is 4 and the index starts
    // again from 0.
    if (!m_lineIndexValid || m_lineIndexed > n) {
        m_lineIndex.clear();
        m_lineIndexed = 0;
        m_lineIndexValid = true;
    }
    // Only lines appended since the last call are scanned. The contains check keeps the first line
    // of a goods that appears twice.
    for (; m_lineIndexed < n; ++m_lineIndexed) {
        const QVariant v = fdDetail.valueAt(m_lineIndexed, f);
        if (!v.isNull() && !m_lineIndex.contains(v.toInt()))
            m_lineIndex.insert(v.toInt(), m_lineIndexed);
    }
    const auto at = m_lineIndex.constFind(goodsId);
    if (at == m_lineIndex.cend())
        return -1;
    // The cached row is checked against the goods it now holds, because a line's goods can be
    // changed in place.
    const QVariant v = fdDetail.valueAt(*at, f);
    if (!v.isNull() && v.toInt() == goodsId)
        return *at;
    // a line changed its goods: look again from scratch
    m_lineIndexValid = false;
    // This is a linear scan for this call. The index is rebuilt on the next call because it was
    // marked invalid.
    for (int r = 0; r < n; ++r) {
        const QVariant w = fdDetail.valueAt(r, f);
        if (!w.isNull() && w.toInt() == goodsId)
            return r;
    }
    return -1;
}

int TfrmBaseBill::priceStore() const
{
    const doctypes::DocumentType *t = doctypes::bySign(sign);
    // A type that gives prices from the outgoing warehouse; any other type, or an unknown sign,
    // uses the incoming one. A missing warehouse gives 0.
    return (t && t->gives()) ? headerId(QStringLiteral("out_store_id")) : headerId(QStringLiteral("in_store_id"));
}

bool TfrmBaseBill::noStore() const
{
    return headerId(QStringLiteral("in_store_id")) == 0 && headerId(QStringLiteral("out_store_id")) == 0;
}

void TfrmBaseBill::addGoods(const Goods &g, double quantity, AddPath path)
{
    // A goods already on a line gets the new quantity added to it. For example, a line of 3 with a
    // scan of quantity 2 becomes 5.
    const int at = lineOf(g.id);
    if (at >= 0) {
        if (path == AddPath::Picker)
            return;  // each goods once; the picker does not add to it
        fdDetail.moveTo(at);
        fdDetail.edit();
        try {
            fdDetail.setValue(QStringLiteral("quantity"),
                              fdDetail.field(QStringLiteral("quantity")).asFloat() + quantity);
            fdDetail.post();
        } catch (...) {
            fdDetail.cancel();
            throw;
        }
        return;
    }
    // The price is fetched before append, so a failing price look-up leaves no empty line behind.
    const double price = frmDM->getPrice(sign, priceStore(), g.id);
    fdDetail.append();
    try {
        setLineGoods(g);
        fdDetail.setValue(QStringLiteral("quantity"), quantity);
        fdDetail.setValue(QStringLiteral("price"), price);
        fdDetail.post();
    } catch (...) {
        fdDetail.cancel();
        throw;
    }
}

void TfrmBaseBill::clearGoodsBoxes()
{
    for (QLineEdit *e : {static_cast<QLineEdit *>(edGoodsno), edGoodsName, edModel, edspecs})
        e->clear();
}

// ---- by barcode

void TfrmBaseBill::edBarcodeKeyPress()
{
    // Without any warehouse the barcode is refused before the look-up, because the price needs a
    // warehouse.
    if (noStore()) {
        showWarning(this, QStringLiteral("提示"), QStringLiteral("请输入仓库"));
        edBarcode->clear();
        return;
    }
    const QString code = edBarcode->text();
    // An empty box does nothing.
    if (code.isEmpty())
        return;
    runStep(this, [this, &code] {
        if (!lookUpGoods(QStringLiteral("barcode"), code, false)) {
            showWarning(this, QStringLiteral("添加货品"), QStringLiteral("请输入正确的条码号!"));
            // the wrong code stays, selected: the next scan replaces it, never goes into the quantity
            edBarcode->setFocus();
            edBarcode->selectAll();
            return;
        }
        // A refused quantity throws out of stripNumber, so no line is added and the barcode stays
        // in its box.
        addGoods(goodsOf(fdgoods, 0), stripNumber(edQuantity, QStringLiteral("数量")), AddPath::Barcode);
        // The box is emptied and keeps the focus, ready for the next scan.
        edBarcode->clear();
        edBarcode->setFocus();
    });
}

// ---- by goods number

void TfrmBaseBill::cxTextEdit4KeyPress()
{
    const QString no = edGoodsno->text();
    runStep(this, [this, &no] {
        if (!lookUpGoods(QStringLiteral("goods_no"), no, false)) {
            showWarning(this, QStringLiteral("添加货品"), QStringLiteral("请输入正确的货号!"));
            edGoodsno->setFocus();
            edGoodsno->selectAll();
            return;
        }
        // Only the display boxes are filled here. The goods stays in fdgoods until the add button
        // or Enter in the quantity box takes it.
        edGoodsName->setText(fdgoods.field(QStringLiteral("goods_name")).asString());
        edModel->setText(fdgoods.field(QStringLiteral("model")).asString());
        edspecs->setText(fdgoods.field(QStringLiteral("specs")).asString());
        edQuantity->setFocus();
        edQuantity->selectAll();
    });
}

void TfrmBaseBill::edQuantityKeyPress()
{
    // Enter in the quantity box adds only while fdgoods holds a found goods.
    if (hasFoundGoods())
        btnAddGoodsClick();
}

void TfrmBaseBill::btnAddGoodsClick()
{
    // Both a goods number in its box and a found goods are needed.
    if (edGoodsno->text().isEmpty() || !hasFoundGoods())
        return;
    if (noStore()) {
        showWarning(this, QStringLiteral("提示"), QStringLiteral("请输入仓库"));
        return;
    }
    // When the step does not succeed, the boxes keep their text so the user can correct it.
    if (!runStep(this, [this] {
            addGoods(goodsOf(fdgoods, 0), stripNumber(edQuantity, QStringLiteral("数量")), AddPath::GoodsNo);
        }))
        return;
    clearGoodsBoxes();
    edGoodsno->setFocus();
}

// ---- lines

void TfrmBaseBill::cxGrid1DBBandedTableView1Column1PropertiesButtonClick(int dsRow)
{
    // A row outside the lines is ignored.
    if (dsRow < 0 || dsRow >= fdDetail.recordCount())
        return;
    const QString name = fdDetail.valueAt(dsRow, fdDetail.field(QStringLiteral("goods_name")).index()).toString();
    if (!askYesNo(this, QStringLiteral("删除"), QStringLiteral("确定要删除【") + name + QStringLiteral("】吗？")))
        return;
    runStep(this, [this, dsRow] {
        // The grid's open editor is committed before the cursor moves to the row being removed.
        cxGrid1->commitEditor();
        fdDetail.moveTo(dsRow);
        fdDetail.remove();
        // A removed line marks the document as changed, and the toolbar follows.
        Fediting = true;
        setButton();
    });
}

void TfrmBaseBill::fdDetailNewRecord()
{
    // An unknown sign leaves both reason words unset.
    const doctypes::DocumentType *t = doctypes::bySign(sign);
    if (!t)
        return;
    if (t->inReason)
        fdDetail.setValue(QStringLiteral("in_reason"), QString::fromUtf8(t->inReason));
    if (t->outReason)
        fdDetail.setValue(QStringLiteral("out_reason"), QString::fromUtf8(t->outReason));
}

// quantity or price set: amount = price x quantity
void TfrmBaseBill::fdDetailquantityValidate()
{
    // The guard stops a loop: setting amount would otherwise fire the amount rule, which would set
    // the price again. For example, price 2.5 and quantity 4 give an amount of 10.
    if (m_inArithmetic)
        return;  // a price derived from the amount leaves the amount as typed
    const double q = fdDetail.field(QStringLiteral("quantity")).asFloat();
    const double p = fdDetail.field(QStringLiteral("price")).asFloat();
    m_inArithmetic = true;
    try {
        fdDetail.setValue(QStringLiteral("amount"), p * q);
    } catch (...) {
        m_inArithmetic = false;
        throw;
    }
    m_inArithmetic = false;
}

// amount set: the price follows, rounded to the price decimals, unless the quantity is 0
void TfrmBaseBill::fdDetailamountValidate()
{
    if (m_inArithmetic)
        return;
    const double q = fdDetail.field(QStringLiteral("quantity")).asFloat();
    // A quantity of 0 would divide by zero, so the price keeps its value.
    if (q == 0)
        return;
    // For example, amount 10 and quantity 3 give 3.333…; with 2 price decimals this becomes 3.33,
    // while the amount stays 10.
    const double p = formatFloat(fdDetail.field(QStringLiteral("amount")).asFloat() / q, 2);
    const db::Field &price = fdDetail.field(QStringLiteral("price"));
    // An unchanged price is not written again.
    if (!price.isNull() && price.asFloat() == p)
        return;
    m_inArithmetic = true;
    try {
        fdDetail.setValue(QStringLiteral("price"), p);
    } catch (...) {
        m_inArithmetic = false;
        throw;
    }
    m_inArithmetic = false;
}

void TfrmBaseBill::addPickedGoods(const Goods &g)
{
    // The picker path skips goods already on a line instead of adding to their quantity.
    addGoods(g, stripNumber(edQuantity, QStringLiteral("数量")), AddPath::Picker);
}

double TfrmBaseBill::stripNumber(ui::CalcEdit *box, const QString &what)
{
    bool ok = false;
    // ok is false when the text is not a sum.
    const double v = box->value(&ok);
    // a quantity that shows as 0 at the company's decimals would be stored as a line of 0
    const bool vanishes = box == edQuantity && v != 0 && frmDM && frmDM->formatFloat(v, 1) == 0;
    if (ok && std::isfinite(v) && !vanishes)
        return v;
    showWarning(this, QStringLiteral("添加货品"), QStringLiteral("请输入正确的") + what + QStringLiteral("!"));
    box->setFocus();
    box->selectAll();
    // The warning has been shown, and db::Abort ends the caller's step without adding a line.
    throw db::Abort();
}
