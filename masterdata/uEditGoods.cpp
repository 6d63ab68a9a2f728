#include "uEditGoods.h"

#include "CatalogueSupport.h"
#include "ClassDropDown.h"
#include "core/uFunction.h"
#include "core/udm.h"

#include "platform/ui/DBEditors.h"
#include "platform/ui/DBTreeView.h"
#include "platform/ui/PropertyGrid.h"

#include <QDateTime>
#include <QVBoxLayout>

using ui::EditorKind;

TfrmEditGoods::TfrmEditGoods(QWidget *parent) : TfrmBaseEdit(parent)
{
    setObjectName(QStringLiteral("frmEditGoods"));
    setWindowTitle(QStringLiteral("新增货品"));
    setFixedSize(497, 700);
    cxDBVerticalGrid1 = new ui::PropertyGrid(Panel2);
    cxDBVerticalGrid1->setObjectName(QStringLiteral("cxDBVerticalGrid1"));
    cxDBVerticalGrid1->setHeaderWidth(108);
    cxDBVerticalGrid1->setRowHeight(30);
    auto *l = new QVBoxLayout(Panel2);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(cxDBVerticalGrid1);

    ui::PropertyGrid *g = cxDBVerticalGrid1;
    g->addCategory(QStringLiteral("基本资料"));
    g->addRow(QStringLiteral("货号"), QStringLiteral("goods_no"));
    g->addRow(QStringLiteral("货名"), QStringLiteral("goods_name"));
    auto *edclass = static_cast<ui::DBButtonEdit *>(
        g->addRow(QStringLiteral("分类"), QStringLiteral("class_name"), EditorKind::ButtonEdit));
    edclass->setReadOnly(true);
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

    classDropDown = new ClassDropDown(this, &FDQuery1, edclass);
    connect(edclass, &ui::ButtonEdit::buttonClicked, this, [this] { edclassEditPropertiesButtonClick(); });
    connect(classDropDown->tree, &ui::DBTreeView::nodeDoubleClicked, this,
            [this](QTreeWidgetItem *it) { runStep(this, [&] { dxDBTreeView1DblClick(classDropDown->tree->rowOf(it)); }); });

    FDQuery1.OnNewRecord = [this](db::Dataset &) { FDQuery1NewRecord(); };
    FDQuery1.BeforePost = [this](db::Dataset &) { FDQuery1BeforePost(); };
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
    const QString shown = unit->currentText();
    unit->clear();
    const db::Result r = frmDM->FDConnection1.query(QStringLiteral("select unit_name from tb_unit"));
    for (int i = 0; i < r.rowCount(); ++i)
        unit->addItem(r.value(i, 0).toString());
    unit->setCurrentText(shown);
}

void TfrmEditGoods::showEvent(QShowEvent *e)
{
    TfrmBaseEdit::showEvent(e);
    FormShow();
}

void TfrmEditGoods::FormShow() { cxDBVerticalGrid1->focusRow(QStringLiteral("goods_no")); }

void TfrmEditGoods::FDQuery1NewRecord()
{
    FDQuery1.setValue(QStringLiteral("create_date"), QDateTime::currentDateTime());
    FDQuery1.setValue(QStringLiteral("is_stop"), false);
    FDQuery1.setValue(QStringLiteral("del"), false);
    FDQuery1.setValue(QStringLiteral("class_id"), classID);
    FDQuery1.setValue(QStringLiteral("class_name"), className);
}

void TfrmEditGoods::FDQuery1BeforePost()
{
    if (FDQuery1.field(QStringLiteral("goods_name")).asString().isEmpty()) {
        showWarning(this, QStringLiteral("保存"), QStringLiteral("请输入货品名称!"));
        cxDBVerticalGrid1->focusRow(QStringLiteral("goods_name"));
        throw db::Abort();
    }
    try {
        catalogue::requireFits(this, FDQuery1, QStringLiteral("unit"), 10, QStringLiteral("单位"));
    } catch (const db::Abort &) {
        cxDBVerticalGrid1->focusRow(QStringLiteral("unit"));
        throw;
    }
    FDQuery1.setValue(QStringLiteral("pym"), getPym(FDQuery1.field(QStringLiteral("goods_name")).asString()));
}

void TfrmEditGoods::edclassEditPropertiesButtonClick() { classDropDown->dropDown(); }

void TfrmEditGoods::dxDBTreeView1DblClick(int row) { classDropDown->take(row); }
