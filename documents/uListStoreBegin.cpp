/*
 * Shows tb_store_begin rows, with warehouse and goods names joined in, in an editable grid bound
 * to FDQuery1. A typed warehouse or goods number reaches its field's OnValidate, which looks the
 * record up in tbStore or tbGoods. A grid button instead opens a picker. Both paths write the
 * linked fields through setLinked, which raises m_linking so that those writes do not start the
 * look-ups again. Changes to quantity or price recompute amount. FDQuery1BeforePost checks the
 * row, tests it against duplicates through fdQuery, rounds it and remembers its warehouse for the
 * next new row.
 */
#include "uListStoreBegin.h"

#include "core/CataloguePicker.h"
#include "core/uBaseEdit.h"
#include "core/uFunction.h"
#include "core/udm.h"

#include "masterdata/uListGoods.h"
#include "masterdata/uListStore.h"

#include "platform/ui/Grid.h"

#include <QDateTime>
#include <tuple>
#include <memory>

namespace {

// The left joins keep a row whose warehouse or goods record is gone; its joined name columns then
// come back null.
const char kSql[] =
    "select a.*, b.store_no,b.store_name,c.goods_no,c.goods_name,c.model,c.specs,c.unit,c.pym "
    "from tb_store_begin a \n"
    "left join tb_store b on (b.id=a.store_id)\n"
    "left join tb_goods c on (c.id=a.goods_id)\n"
    "where 1=1";

// The goods fields a row takes from a goods record.
const char *const kGoodsFields[] = {"goods_no", "goods_name", "model", "specs", "unit"};

}  // namespace

TfrmListStoreBegin::TfrmListStoreBegin(QWidget *parent) : TfrmBaseList(parent)
{
    setObjectName(QStringLiteral("frmListStoreBegin"));
    setWindowTitle(QStringLiteral("期初库存"));
    // The look-up and duplicate-test datasets use FDQuery1's connection, so they query the same
    // database as the grid.
    for (db::Dataset *ds : {&tbStore, &tbGoods, &fdQuery})
        ds->setConnection(FDQuery1.connection());
    FDQuery1.setSql(QString::fromUtf8(kSql));

    // Builds one grid column and returns the index addColumn gives it; callers use that index to
    // adjust alignment, visibility and export.
    auto add = [this](const char *name, const QString &caption, const char *field, int width, bool readOnly,
                      ui::EditorKind editor = ui::EditorKind::Text) {
        ui::GridColumn c;
        c.name = QString::fromLatin1(name);
        c.caption = caption;
        c.fieldName = QString::fromLatin1(field);
        c.width = width;
        c.readOnly = readOnly;
        c.editor = editor;
        return cxGrid1->addColumn(c);
    };
    using ui::EditorKind;
    // Only store_no and goods_no get a button editor; the cellButtonClicked handler below chooses
    // between them by these field names.
    add("cxGrid1DBBandedTableView1store_no", QStringLiteral("仓库编号"), "store_no", 90, false, EditorKind::ButtonEdit);
    add("cxGrid1DBBandedTableView1store_name", QStringLiteral("仓库名称"), "store_name", 120, true);
    add("cxGrid1DBBandedTableView1Column1", QStringLiteral("货号"), "goods_no", 110, false, EditorKind::ButtonEdit);
    add("cxGrid1DBBandedTableView1goods_name", QStringLiteral("品名"), "goods_name", 160, true);
    add("cxGrid1DBBandedTableView1model", QStringLiteral("型号"), "model", 100, true);
    add("cxGrid1DBBandedTableView1specs", QStringLiteral("规格"), "specs", 100, true);
    add("cxGrid1DBBandedTableView1unit", QStringLiteral("单位"), "unit", 60, true);
    // The three number columns are right aligned. Amount is read-only because
    // FDQuery1priceValidate fills it from price times quantity.
    for (const auto &[name, caption, field, width, readOnly] :
         {std::tuple{"cxGrid1DBBandedTableView1quantity", "数量", "quantity", 90, false},
          std::tuple{"cxGrid1DBBandedTableView1price", "单价", "price", 90, false},
          std::tuple{"cxGrid1DBBandedTableView1amount", "金额", "amount", 100, true}}) {
        const int c = add(name, QString::fromUtf8(caption), field, width, readOnly);
        cxGrid1->column(c).alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    add("cxGrid1DBBandedTableView1create_date", QStringLiteral("创建时间"), "create_date", 150, false);
    // is_stop stays a column of the grid but is hidden and left out of exports.
    const int stop = add("cxGrid1DBBandedTableView1is_stop", QStringLiteral("停用"), "is_stop", 50, true);
    cxGrid1->setColumnVisible(stop, false);
    cxGrid1->column(stop).exported = false;
    cxGrid1->columnsChanged();
    cxGrid1->setColumnAutoWidth(true);
    store.addGrid(QStringLiteral("cxGrid1DBBandedTableView1"), cxGrid1);

    // This handler captures this; the destructor clears it.
    FDQuery1.BeforePost = [this](db::Dataset &) { FDQuery1BeforePost(); };
    auto priceOrQuantity = [this](db::Field &, const QVariant &) { FDQuery1priceValidate(); };
    // A quantity change first goes through frmDM's refuseVanishingQuantity check, then recomputes
    // the amount the same way a price change does.
    FDQuery1.addField(QStringLiteral("quantity")).OnValidate = [this](db::Field &, const QVariant &v) {
        frmDM->refuseVanishingQuantity(this, v);
        FDQuery1priceValidate();
    };
    FDQuery1.addField(QStringLiteral("price")).OnValidate = priceOrQuantity;
    // While setLinked is writing, a store_no change is not looked up again; otherwise writing a
    // known number would rerun the query and edit the row a second time.
    FDQuery1.addField(QStringLiteral("store_no")).OnValidate = [this](db::Field &, const QVariant &v) {
        if (!m_linking)
            cxGrid1DBBandedTableView1store_noPropertiesValidate(v.toString());
    };
    FDQuery1.addField(QStringLiteral("goods_no")).OnValidate = [this](db::Field &, const QVariant &v) {
        if (!m_linking)
            cxGrid1DBBandedTableView1Column1PropertiesValidate(v.toString());
    };
    // dsRow is the dataset row of the clicked cell; each handler moves FDQuery1 to it before
    // writing.
    connect(cxGrid1, &ui::Grid::cellButtonClicked, this, [this](int dsRow, int column) {
        const QString field = cxGrid1->column(column).fieldName;
        if (field == QLatin1String("store_no"))
            cxGrid1DBBandedTableView1store_noPropertiesButtonClick(dsRow);
        else if (field == QLatin1String("goods_no"))
            cxGrid1DBBandedTableView1Column1PropertiesButtonClick(dsRow);
    });
}

// Clears the BeforePost handler so its captured this is not called while the form is being torn
// down.
TfrmListStoreBegin::~TfrmListStoreBegin() { FDQuery1.BeforePost = nullptr; }

void TfrmListStoreBegin::FormCreate()
{
    TfrmBaseList::FormCreate();
    nameField = QStringLiteral("goods_name");
    duplicateMessage = QStringLiteral("请不要重复输入货品!");
}

void TfrmListStoreBegin::setDecimals()
{
    // Returns -1 when the company record is not open or is empty, 0 when its column is missing or
    // null, and otherwise that column's integer.
    auto decimals = [](const char *column) {
        if (!frmDM || !frmDM->fdCompany.active() || frmDM->fdCompany.isEmpty())
            return -1;
        const db::Field *f = frmDM->fdCompany.findField(QString::fromLatin1(column));
        return f && !f->isNull() ? f->asInteger() : 0;
    };
    FDQuery1.addField(QStringLiteral("quantity")).decimals = decimals("quantity_size");
    FDQuery1.addField(QStringLiteral("price")).decimals = decimals("price_size");
    FDQuery1.addField(QStringLiteral("amount")).decimals = decimals("amount_size");
}

void TfrmListStoreBegin::opendata()
{
    // Decimals are read again on every open, so they follow the company record as it stands at
    // that moment.
    setDecimals();
    FDQuery1.close();
    FDQuery1.open(mainSql);
}

void TfrmListStoreBegin::setLinked(const QVector<QPair<QString, QVariant>> &values)
{
    // m_linking is reset before a failing setValue's exception is rethrown, so later typed numbers
    // are still looked up.
    m_linking = true;
    try {
        for (const auto &[field, value] : values)
            FDQuery1.setValue(field, value);
    } catch (...) {
        m_linking = false;
        throw;
    }
    m_linking = false;
}

bool TfrmListStoreBegin::editRow(int dsRow)
{
    if (!FDQuery1.active())
        return false;
    // The dataset moves only for a row inside the loaded range that is not already current; any
    // other dsRow leaves the current row to be edited.
    if (dsRow >= 0 && dsRow < FDQuery1.loadedCount() && FDQuery1.row() != dsRow)
        FDQuery1.moveTo(dsRow);
    if (!FDQuery1.editing())
        FDQuery1.edit();
    return true;
}

// ---- new row

void TfrmListStoreBegin::FDQuery1NewRecord()
{
    TfrmBaseList::FDQuery1NewRecord();
    // A new row starts not stopped and stamped with the current time.
    FDQuery1.setValue(QStringLiteral("is_stop"), false);
    FDQuery1.setValue(QStringLiteral("create_date"), QDateTime::currentDateTime());
    // The warehouse comes from the last successful typed look-up or the last posted row; setLinked
    // keeps those known values from being looked up again.
    if (storeID != 0)
        setLinked({{QStringLiteral("store_id"), storeID},
                   {QStringLiteral("store_no"), storeNo},
                   {QStringLiteral("store_name"), storeName}});
}

// ---- warehouse

void TfrmListStoreBegin::cxGrid1DBBandedTableView1store_noPropertiesValidate(const QString &typed)
{
    // deleted and stopped warehouses are found too
    tbStore.close();
    // When several warehouses share a number, the lowest id wins.
    tbStore.open(QStringLiteral("select id, store_no, store_name from tb_store where store_no=? order by id limit 1"),
                 {typed});
    if (tbStore.isEmpty()) {
        showInfo(this, QStringLiteral("错误"), QStringLiteral("请输入正确仓库编号!"));
        return;  // the cell keeps the typed text, the row its warehouse
    }
    // The found warehouse is remembered at once, so the next new row gets it even if this row is
    // never posted.
    storeID = tbStore.field(QStringLiteral("id")).asInteger();
    storeNo = tbStore.field(QStringLiteral("store_no")).asString();
    storeName = tbStore.field(QStringLiteral("store_name")).asString();
    FDQuery1.edit();
    setLinked({{QStringLiteral("store_id"), storeID},
               {QStringLiteral("store_no"), storeNo},
               {QStringLiteral("store_name"), storeName}});
}

void TfrmListStoreBegin::cxGrid1DBBandedTableView1store_noPropertiesButtonClick(int dsRow)
{
    // The cell's open editor is dropped before the picker opens.
    cxGrid1->cancelEditor();
    runStep(this, [&] {
        // The unique_ptr deletes the picker form on every way out of the step, including the early
        // return.
        std::unique_ptr<TfrmListStore> p(TfrmBaseForm::create<TfrmListStore>(this));
        // Nothing is written when the picker closes without a choice or when FDQuery1 is not open.
        if (!picker::choose(*p) || !editRow(dsRow))
            return;
        const db::Dataset &s = p->FDQuery1;
        // Unlike a typed number, a picked warehouse is not remembered here; storeID follows it
        // only when the row is posted.
        setLinked({{QStringLiteral("store_id"), p->selectId},
                   {QStringLiteral("store_no"), s.value(QStringLiteral("store_no"))},
                   {QStringLiteral("store_name"), s.value(QStringLiteral("store_name"))}});
    });
}

// ---- goods

void TfrmListStoreBegin::cxGrid1DBBandedTableView1Column1PropertiesValidate(const QString &typed)
{
    // deleted and stopped goods are found too
    tbGoods.close();
    // When several goods share a number, the lowest id wins.
    tbGoods.open(QStringLiteral("select id, goods_no, goods_name, model, specs, unit from tb_goods where goods_no=? "
                                "order by id limit 1"),
                 {typed});
    if (tbGoods.isEmpty()) {
        showInfo(this, QStringLiteral("错误"), QStringLiteral("请输入正确货物编号!"));
        return;
    }
    FDQuery1.edit();
    // goods_id comes first, then the five descriptive fields named in kGoodsFields, all from the
    // same found record.
    QVector<QPair<QString, QVariant>> values{{QStringLiteral("goods_id"), tbGoods.value(QStringLiteral("id"))}};
    for (const char *f : kGoodsFields)
        values.append({QString::fromLatin1(f), tbGoods.value(QString::fromLatin1(f))});
    setLinked(values);
}

void TfrmListStoreBegin::cxGrid1DBBandedTableView1Column1PropertiesButtonClick(int dsRow)
{
    cxGrid1->cancelEditor();
    runStep(this, [&] {
        std::unique_ptr<TfrmListGoods> p(TfrmBaseForm::create<TfrmListGoods>(this));
        // the picker's current row only, not its ticks
        if (!picker::choose(*p, QSize(1200, 800)) || !editRow(dsRow))
            return;
        const db::Dataset &g = p->FDQuery1;
        // The id comes from the picker's selectId and the descriptive fields from its current row.
        QVector<QPair<QString, QVariant>> values{{QStringLiteral("goods_id"), p->selectId}};
        for (const char *f : kGoodsFields)
            values.append({QString::fromLatin1(f), g.value(QString::fromLatin1(f))});
        setLinked(values);
    });
}

// ---- amounts and the row check

// quantity or price changed: the amount follows, unrounded
void TfrmListStoreBegin::FDQuery1priceValidate()
{
    // A price or quantity change outside edit mode leaves the amount alone.
    if (!FDQuery1.editing())
        return;
    // For example, price 2.5 and quantity 4 give 10. A null field reads as 0 through asFloat, so
    // the amount is then 0.
    const double amount = FDQuery1.field(QStringLiteral("price")).asFloat()
                          * FDQuery1.field(QStringLiteral("quantity")).asFloat();
    const db::Field &now = FDQuery1.field(QStringLiteral("amount"));
    // The amount is written only when it is null or differs, which avoids a needless field change.
    if (now.isNull() || now.asFloat() != amount)
        FDQuery1.setValue(QStringLiteral("amount"), amount);
}

void TfrmListStoreBegin::FDQuery1BeforePost()
{
    // refuse warns, then throws db::Abort out of the handler, so none of the later checks,
    // rounding or remembering run.
    auto refuse = [this](const QString &message) {
        showWarning(this, QStringLiteral("保存"), message);
        throw db::Abort();
    };
    const db::Field &storeId = FDQuery1.field(QStringLiteral("store_id"));
    const db::Field &goodsId = FDQuery1.field(QStringLiteral("goods_id"));
    // A null id and an id of 0 both count as missing.
    if (storeId.isNull() || storeId.asInteger() == 0)
        refuse(QStringLiteral("请输入仓库!"));
    if (goodsId.isNull() || goodsId.asInteger() == 0)
        refuse(QStringLiteral("请输入货品!"));
    // flagged rows count too; a new row's id counts as 0
    const db::Field &id = FDQuery1.field(QStringLiteral("id"));
    fdQuery.close();
    // Any other row of the table with the same warehouse and goods blocks the post.
    fdQuery.open(QStringLiteral("select id from tb_store_begin where store_id=? and goods_id=? and id<>? limit 1"),
                 {storeId.asInteger(), goodsId.asInteger(), id.isNull() ? 0 : id.asInteger()});
    if (!fdQuery.isEmpty())
        refuse(QStringLiteral("请不要重复输入货品!"));
    auto round = [this](const char *field, int flag) {
        const QString name = QString::fromLatin1(field);
        FDQuery1.setValue(name, frmDM->formatFloat(FDQuery1.field(name).asFloat(), flag));
    };
    // Quantity and price are rounded before amount, so the amount recomputed from them is itself
    // rounded last.
    round("quantity", 1);
    round("price", 2);  // both run the field-change rule: the amount of the rounded values
    round("amount", 3);
    // The posted row's warehouse becomes the default for the next new row.
    storeID = storeId.asInteger();
    storeNo = FDQuery1.field(QStringLiteral("store_no")).asString();
    storeName = FDQuery1.field(QStringLiteral("store_name")).asString();
}

// ---- delete: the row is flagged by the base, then every flagged row leaves the table

void TfrmListStoreBegin::btnDelClick()
{
    TfrmBaseList::btnDelClick();
    runStep(this, [this] {
        // Every flagged row in the table is removed, then the grid reloads without it.
        frmDM->execSQL(QStringLiteral("delete from tb_store_begin where del=1"));
        FDQuery1.refresh();
    });
}
