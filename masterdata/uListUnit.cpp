/*
 * Edits the units of measure that are not deleted in the grid. New rows start as not stopped, and
 * each post requires a unit name and rebuilds pym from it.
 */
#include "uListUnit.h"

#include "CatalogueSupport.h"
#include "core/uFunction.h"

#include "platform/ui/Grid.h"

using catalogue::column;
using ui::EditorKind;

TfrmListUnit::TfrmListUnit(QWidget *parent) : TfrmBaseList(parent)
{
    setObjectName(QStringLiteral("frmListUnit"));
    setWindowTitle(QStringLiteral("计量单位"));
    FDQuery1.setSql(QStringLiteral("select * from tb_unit where del=0"));
    cxGrid1->addColumn(column(QStringLiteral("计量单位名称"), QStringLiteral("unit_name"), 200));
    cxGrid1->addColumn(column(QStringLiteral("拼音码"), QStringLiteral("pym"), 100));
    cxGrid1->addColumn(column(QStringLiteral("创建时间"), QStringLiteral("create_date"), 160, EditorKind::Text, true));
    cxGrid1->addColumn(column(QStringLiteral("停用"), QStringLiteral("is_stop"), 60, EditorKind::CheckBox));
    store.addGrid(QStringLiteral("cxGrid1DBBandedTableView1"), cxGrid1);
    FDQuery1.BeforePost = [this](db::Dataset &) { FDQuery1BeforePost(); };
}

void TfrmListUnit::FormCreate()
{
    TfrmBaseList::FormCreate();
    nameField = QStringLiteral("unit_name");
}

void TfrmListUnit::opendata()
{
    FDQuery1.close();
    // Picker mode is ignored here, so stopped units are listed too.
    FDQuery1.open(mainSql);
}

void TfrmListUnit::FDQuery1NewRecord()
{
    TfrmBaseList::FDQuery1NewRecord();
    FDQuery1.setValue(QStringLiteral("is_stop"), false);
}

void TfrmListUnit::FDQuery1BeforePost()
{
    catalogue::requireText(this, FDQuery1, QStringLiteral("unit_name"), QStringLiteral("请输入计量单位名称!"));
    // pym is rebuilt from the name on every post, so any pym typed in its editable column is
    // replaced.
    FDQuery1.setValue(QStringLiteral("pym"), getPym(FDQuery1.field(QStringLiteral("unit_name")).asString()));
}
