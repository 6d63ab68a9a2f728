/*
 * Edits the warehouses that are not deleted in the grid. New rows start as not stopped, each post
 * requires a name and rebuilds pym from it, and as a picker the window lists only warehouses that
 * are not stopped.
 */
#include "uListStore.h"

#include "CatalogueSupport.h"
#include "core/uFunction.h"

#include "platform/ui/Grid.h"

using catalogue::column;
using ui::EditorKind;

TfrmListStore::TfrmListStore(QWidget *parent) : TfrmBaseList(parent)
{
    setObjectName(QStringLiteral("frmListStore"));
    setWindowTitle(QStringLiteral("仓库"));
    FDQuery1.setSql(QStringLiteral("select * from tb_store where del=0"));
    cxGrid1->addColumn(column(QStringLiteral("仓库编号"), QStringLiteral("store_no"), 100));
    cxGrid1->addColumn(column(QStringLiteral("仓库名称"), QStringLiteral("store_name"), 200));
    cxGrid1->addColumn(column(QStringLiteral("拼音码"), QStringLiteral("pym"), 100, EditorKind::Text, true));
    cxGrid1->addColumn(column(QStringLiteral("创建时间"), QStringLiteral("create_date"), 160));
    cxGrid1->addColumn(column(QStringLiteral("停用"), QStringLiteral("is_stop"), 60, EditorKind::CheckBox));
    store.addGrid(QStringLiteral("cxGrid1DBBandedTableView1"), cxGrid1);
    FDQuery1.BeforePost = [this](db::Dataset &) { FDQuery1BeforePost(); };
}

void TfrmListStore::FormCreate()
{
    TfrmBaseList::FormCreate();
    nameField = QStringLiteral("store_name");
}

void TfrmListStore::opendata()
{
    FDQuery1.close();
    // In picker mode, stopped warehouses are hidden; otherwise the base list is used.
    FDQuery1.open(selectmode() ? QStringLiteral("select * from tb_store where is_stop=0 and del=0") : mainSql);
}

void TfrmListStore::FDQuery1NewRecord()
{
    TfrmBaseList::FDQuery1NewRecord();
    FDQuery1.setValue(QStringLiteral("is_stop"), false);
}

void TfrmListStore::FDQuery1BeforePost()
{
    catalogue::requireText(this, FDQuery1, QStringLiteral("store_name"), QStringLiteral("请输入仓库名称!"));
    // pym is filled from the name on every post; its column is read-only in the grid.
    FDQuery1.setValue(QStringLiteral("pym"), getPym(FDQuery1.field(QStringLiteral("store_name")).asString()));
}
