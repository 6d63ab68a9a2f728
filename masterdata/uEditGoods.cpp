/*
 * Edits one goods row in a property grid with five categories and a category row. openData opens
 * the goods row for ID joined to its category name, binds the grid and opens the tb_goods_class
 * tree. It then refills the unit list with every tb_unit name while keeping the unit on show.
 * Before post, the name is required, the unit must fit 10 characters and the pinyin code is
 * derived from the name.
 */
#include "uEditGoods.h"

#include "CatalogueSupport.h"
#include "ClassDropDown.h"
#include "core/uFunction.h"
#include "core/udm.h"

#include "platform/ui/DBEditors.h"
#include "platform/ui/PropertyGrid.h"

using ui::EditorKind;

TfrmEditGoods::TfrmEditGoods(QWidget *parent) : TfrmEditClassed(parent, 108, QStringLiteral("goods_no"))
{
    setObjectName(QStringLiteral("frmEditGoods"));
    setWindowTitle(QStringLiteral("新增货品"));
    setFixedSize(497, 700);
    ui::PropertyGrid *g = cxDBVerticalGrid1;
    g->addCategory(QStringLiteral("基本资料"));
    g->addRow(QStringLiteral("货号"), QStringLiteral("goods_no"));
    g->addRow(QStringLiteral("货名"), QStringLiteral("goods_name"));
    addClassRow();
    g->addRow(QStringLiteral("条码"), QStringLiteral("barcode"));
    g->addRow(QStringLiteral("单位"), QStringLiteral("unit"), EditorKind::Combo);
    g->addRow(QStringLiteral("备注"), QStringLiteral("memo"));
    g->addCategory(QStringLiteral("价格"));
    g->addRow(QStringLiteral("入库价"), QStringLiteral("in_price"), EditorKind::Calc);
    g->addRow(QStringLiteral("出库价"), QStringLiteral("out_price"), EditorKind::Calc);
    g->addRow(QStringLiteral("成本价"), QStringLiteral("price"), EditorKind::Calc);
    g->addCategory(QStringLiteral("型号规格"));
    g->addRow(QStringLiteral("型号"), QStringLiteral("model"));
    g->addRow(QStringLiteral("规格"), QStringLiteral("specs"));
    g->addCategory(QStringLiteral("库存控制"));
    g->addRow(QStringLiteral("最高库存"), QStringLiteral("high_limit"), EditorKind::Calc);
    g->addRow(QStringLiteral("最低库存"), QStringLiteral("low_limit"), EditorKind::Calc);
    g->addCategory(QStringLiteral("系统"));
    g->addRow(QStringLiteral("创建时间"), QStringLiteral("create_date"), EditorKind::Date);
    g->addRow(QStringLiteral("停用"), QStringLiteral("is_stop"), EditorKind::CheckBox);
    g->addRow(QStringLiteral("拼音码"), QStringLiteral("pym"));
}

void TfrmEditGoods::openData()
{
    FDQuery1.close();
    FDQuery1.open(QStringLiteral("select a.*,b.class_name from tb_goods a left join tb_goods_class b on "
                                 "(b.id=a.class_id) where a.id=?"),
                  {ID});
    cxDBVerticalGrid1->setDataset(&FDQuery1);
    classDropDown->open(QStringLiteral("tb_goods_class"));
    // every unit name, stopped and deleted units too
    auto *unit = static_cast<ui::DBComboBox *>(cxDBVerticalGrid1->editorOf(QStringLiteral("unit")));
    // The text is read before the clear and set back after the refill, so the record's unit
    // survives the repopulation.
    const QString shown = unit->currentText();
    unit->clear();
    const db::Result r = frmDM->FDConnection1.query(QStringLiteral("select unit_name from tb_unit"));
    for (int i = 0; i < r.rowCount(); ++i)
        unit->addItem(r.value(i, 0).toString());
    unit->setCurrentText(shown);
}

void TfrmEditGoods::FDQuery1BeforePost()
{
    requireName(QStringLiteral("goods_name"), QStringLiteral("请输入货品名称!"));
    try {
        // The Abort is caught only to move the focus to the unit row, then rethrown so the post
        // still stops.
        catalogue::requireFits(this, FDQuery1, QStringLiteral("unit"), 10, QStringLiteral("单位"));
    } catch (const db::Abort &) {
        cxDBVerticalGrid1->focusRow(QStringLiteral("unit"));
        throw;
    }
    // Runs only when both checks passed, and it overwrites any typed pinyin code.
    FDQuery1.setValue(QStringLiteral("pym"), getPym(FDQuery1.field(QStringLiteral("goods_name")).asString()));
}
