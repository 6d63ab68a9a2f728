/*
 * Lists departments in an editable grid: tb_depart rows with del=0 in five columns. In select mode
 * only active departments are opened. New rows start with is_stop false, and before post the
 * number and name are required and pym is derived from the name.
 */
#include "uListDepart.h"

#include "CatalogueSupport.h"
#include "core/uFunction.h"

#include "platform/ui/Grid.h"

using catalogue::column;
using ui::EditorKind;

TfrmListDepart::TfrmListDepart(QWidget *parent) : TfrmBaseList(parent)
{
    setObjectName(QStringLiteral("frmListDepart"));
    setWindowTitle(QStringLiteral("部门"));
    FDQuery1.setSql(QStringLiteral("select * from tb_depart where del=0"));
    cxGrid1->addColumn(column(QStringLiteral("部门编号"), QStringLiteral("depart_no"), 100));
    cxGrid1->addColumn(column(QStringLiteral("部门名称"), QStringLiteral("depart_name"), 200));
    cxGrid1->addColumn(column(QStringLiteral("拼音码"), QStringLiteral("pym"), 100));
    cxGrid1->addColumn(column(QStringLiteral("创建时间"), QStringLiteral("create_date"), 160, EditorKind::Text, true));
    cxGrid1->addColumn(column(QStringLiteral("停用"), QStringLiteral("is_stop"), 60, EditorKind::CheckBox));
    store.addGrid(QStringLiteral("cxGrid1DBBandedTableView1"), cxGrid1);
    FDQuery1.BeforePost = [this](db::Dataset &) { FDQuery1BeforePost(); };
}

void TfrmListDepart::FormCreate()
{
    TfrmBaseList::FormCreate();
    nameField = QStringLiteral("depart_name");
}

void TfrmListDepart::opendata()
{
    FDQuery1.close();
    // Select mode also filters is_stop=0; otherwise mainSql from the base list is opened.
    FDQuery1.open(selectmode() ? QStringLiteral("select * from tb_depart where del=0 and is_stop=0") : mainSql);
}

void TfrmListDepart::FDQuery1NewRecord()
{
    TfrmBaseList::FDQuery1NewRecord();
    // The base list's defaults are applied first, then is_stop is cleared.
    FDQuery1.setValue(QStringLiteral("is_stop"), false);
}

void TfrmListDepart::FDQuery1BeforePost()
{
    // The number is checked before the name; pym is then overwritten from the name.
    catalogue::requireText(this, FDQuery1, QStringLiteral("depart_no"), QStringLiteral("请输入部门编号!"));
    catalogue::requireText(this, FDQuery1, QStringLiteral("depart_name"), QStringLiteral("请输入部门名称!"));
    FDQuery1.setValue(QStringLiteral("pym"), getPym(FDQuery1.field(QStringLiteral("depart_name")).asString()));
}
