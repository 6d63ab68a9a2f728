/*
 * Lists goods that are neither stopped nor deleted, filed under the goods category tree of the
 * base window. Each row gets an in-memory "select" tick, shown only in picker mode, and a
 * calculated class_name looked up among the categories in the tree. In picker mode, a click on the
 * tick box or a double click elsewhere in the row flips the tick through flipRow. btnSelectClick
 * ticks the highlighted row when no row is ticked, then passes to the base confirmation. New and
 * edited records open TfrmEditGoods through newRecordDialog, and grid posts check the name and
 * unit before refilling pym.
 */
#include "uListGoods.h"

#include "CatalogueSupport.h"
#include "uEditGoods.h"
#include "core/uFunction.h"

#include "platform/ui/Grid.h"

#include <QDateTime>

using catalogue::column;
using ui::EditorKind;

TfrmListGoods::TfrmListGoods(QWidget *parent) : TfrmListTree(parent)
{
    setObjectName(QStringLiteral("frmListGoods"));
    setWindowTitle(QStringLiteral("货品"));
    FDQuery1.setSql(recordSql());
    // The field never reaches SQL, so every tick is lost each time the query is reopened.
    FDQuery1.addInMemoryField(QStringLiteral("select"), QMetaType::Bool);
    FDQuery1.addCalculatedField(QStringLiteral("class_name"), QMetaType::QString);
    // classNameOf only sees categories loaded in the tree; goods whose category is stopped or
    // deleted show an empty name.
    FDQuery1.OnCalcFields = [this](db::Dataset &ds) {
        ds.setValue(QStringLiteral("class_name"), classNameOf(ds.value(QStringLiteral("class_id"))));
    };
    ui::GridColumn tick = column(QStringLiteral("选择"), QStringLiteral("select"), 50, EditorKind::CheckBox, true);
    // The tick column is hidden until setSelectmode(true) shows it, and it is never exported.
    tick.visible = false;
    tick.exported = false;
    cxGrid1->addColumn(tick);
    cxGrid1->addColumn(column(QStringLiteral("货号"), QStringLiteral("goods_no"), 100));
    cxGrid1->addColumn(column(QStringLiteral("品名"), QStringLiteral("goods_name"), 180));
    cxGrid1->addColumn(column(QStringLiteral("拼音码"), QStringLiteral("pym"), 90));
    cxGrid1->addColumn(column(QStringLiteral("单位"), QStringLiteral("unit"), 60));
    cxGrid1->addColumn(column(QStringLiteral("型号"), QStringLiteral("model"), 100));
    cxGrid1->addColumn(column(QStringLiteral("规格"), QStringLiteral("specs"), 100));
    cxGrid1->addColumn(column(QStringLiteral("所属分类"), QStringLiteral("class_name"), 110, EditorKind::Text, true));
    cxGrid1->addColumn(column(QStringLiteral("创建日期"), QStringLiteral("create_date"), 160, EditorKind::Text, true));
    cxGrid1->addColumn(column(QStringLiteral("停用"), QStringLiteral("is_stop"), 50, EditorKind::CheckBox));
    store.addGrid(QStringLiteral("cxGrid1DBBandedTableView1"), cxGrid1);
    connect(cxGrid1, &ui::Grid::checkBoxClicked, this, [this](int dsRow, int column) {
        // A click on the box is handled only in picker mode and only on the select column; other
        // check boxes are left to the grid.
        if (selectmode() && column == cxGrid1->columnOf(QStringLiteral("select")))
            flipRow(dsRow);
    });
    FDQuery1.BeforePost = [this](db::Dataset &) { FDQuery1BeforePost(); };
}

QString TfrmListGoods::classSql() const
{
    return QStringLiteral("select * from tb_goods_class where is_stop=0 and del=0");
}

QString TfrmListGoods::recordSql() const { return QStringLiteral("select * from tb_goods where is_stop=0 and del=0"); }

void TfrmListGoods::FormCreate()
{
    TfrmListTree::FormCreate();
    nameField = QStringLiteral("goods_name");
}

void TfrmListGoods::setSelectmode(bool on)
{
    TfrmListTree::setSelectmode(on);
    // The tick column's visibility follows the mode on every switch.
    cxGrid1->setColumnVisible(cxGrid1->columnOf(QStringLiteral("select")), on);
}

void TfrmListGoods::FDQuery1NewRecord()
{
    TfrmListTree::FDQuery1NewRecord();
    FDQuery1.setValue(QStringLiteral("create_date"), QDateTime::currentDateTime());
    FDQuery1.setValue(QStringLiteral("is_stop"), false);
    FDQuery1.setValue(QStringLiteral("del"), false);
    // A new record takes the tree's selected category, or 0 when the tree is empty.
    FDQuery1.setValue(QStringLiteral("class_id"), classId());
}

void TfrmListGoods::FDQuery1BeforePost()
{
    catalogue::requireText(this, FDQuery1, QStringLiteral("goods_name"), QStringLiteral("请输入货品名称!"));
    // The unit is checked against a limit of 10, and "单位" names the field in the message.
    catalogue::requireFits(this, FDQuery1, QStringLiteral("unit"), 10, QStringLiteral("单位"));
    FDQuery1.setValue(QStringLiteral("pym"), getPym(FDQuery1.field(QStringLiteral("goods_name")).asString()));
}

void TfrmListGoods::cxGrid1DBBandedTableView1CellDblClick(int dsRow, int column)
{
    // on the box itself the double click's first click has ticked already
    if (selectmode() && column != cxGrid1->columnOf(QStringLiteral("select")))
        flipRow(dsRow);
}

void TfrmListGoods::flipRow(int dsRow)
{
    // A negative row means no data row was hit.
    if (dsRow < 0)
        return;
    runStep(this, [&] {
        // The row must be made current first, so that flipTick acts on the row that was clicked.
        FDQuery1.moveTo(dsRow);
        flipTick(dsRow, QStringLiteral("select"));
    });
}

void TfrmListGoods::btnSelectClick()
{
    if (selectmode() && FDQuery1.active() && !FDQuery1.isEmpty()) {
        // The field index is read once; the loop stops at the first ticked row. For example, with
        // 3 rows and none ticked, the highlighted row is ticked.
        const int tick = FDQuery1.field(QStringLiteral("select")).index();
        bool any = false;
        for (int r = 0; r < FDQuery1.recordCount() && !any; ++r)
            any = FDQuery1.valueAt(r, tick).toBool();
        if (!any)
            setTick(FDQuery1.row(), QStringLiteral("select"), true);
    }
    // The base confirmation always runs, in picker mode or not.
    TfrmListTree::btnSelectClick();
}

TfrmEditClassed *TfrmListGoods::newRecordDialog(int id)
{
    TfrmEditGoods *ed = TfrmBaseForm::create<TfrmEditGoods>(this);
    // Id 0 keeps the dialog's own caption for a new record.
    if (id != 0)
        ed->setWindowTitle(QStringLiteral("修改货品"));
    return ed;
}
