/*
 * Lists customers under the customer category tree. Records are tb_customer rows with del=0, and
 * each row's category name and number are computed from class_id through classNameOf and
 * classNoOf. New rows take the current date, cleared flags and classId(). Before post, the name is
 * required and pym is derived from it. Records are edited in a TfrmEditCustomer titled by id.
 */
#include "uListCustomer.h"

#include "CatalogueSupport.h"
#include "uEditCustomer.h"
#include "core/uFunction.h"

#include "platform/ui/Grid.h"

#include <QDateTime>

using catalogue::column;
using ui::EditorKind;

TfrmListCustomer::TfrmListCustomer(QWidget *parent) : TfrmListTree(parent)
{
    setObjectName(QStringLiteral("frmListCustomer"));
    setWindowTitle(QStringLiteral("往来单位"));
    FDQuery1.setSql(recordSql());
    FDQuery1.addCalculatedField(QStringLiteral("class_name"), QMetaType::QString);
    FDQuery1.addCalculatedField(QStringLiteral("class_no"), QMetaType::QString);
    // The calculated fields are filled for each row from its class_id lookup, so recordSql needs
    // no join.
    FDQuery1.OnCalcFields = [this](db::Dataset &ds) {
        const QVariant id = ds.value(QStringLiteral("class_id"));
        ds.setValue(QStringLiteral("class_name"), classNameOf(id));
        ds.setValue(QStringLiteral("class_no"), classNoOf(id));
    };
    cxGrid1->addColumn(column(QStringLiteral("往来单位编号"), QStringLiteral("customer_no"), 100));
    cxGrid1->addColumn(column(QStringLiteral("往来单位名称"), QStringLiteral("customer_name"), 200));
    cxGrid1->addColumn(column(QStringLiteral("拼音码"), QStringLiteral("pym"), 90));
    cxGrid1->addColumn(column(QStringLiteral("所属分类"), QStringLiteral("class_name"), 110, EditorKind::Text, true));
    cxGrid1->addColumn(column(QStringLiteral("联系人"), QStringLiteral("contact"), 90));
    cxGrid1->addColumn(column(QStringLiteral("电话"), QStringLiteral("tel"), 110));
    cxGrid1->addColumn(column(QStringLiteral("手机"), QStringLiteral("mobil"), 110));
    cxGrid1->addColumn(column(QStringLiteral("停用"), QStringLiteral("is_stop"), 50, EditorKind::CheckBox));
    // The grid is registered with store under its name.
    store.addGrid(QStringLiteral("cxGrid1DBBandedTableView1"), cxGrid1);
    FDQuery1.BeforePost = [this](db::Dataset &) { FDQuery1BeforePost(); };
}

// The tree shows only categories that are neither stopped nor deleted. recordSql filters only on
// del, so stopped customers stay in the list.
QString TfrmListCustomer::classSql() const
{
    return QStringLiteral("select * from tb_customer_class where is_stop=0 and del=0");
}

QString TfrmListCustomer::recordSql() const { return QStringLiteral("select * from tb_customer where del=0"); }

void TfrmListCustomer::FormCreate()
{
    TfrmListTree::FormCreate();
    // Set after the base FormCreate has run, so this value is the one left in place.
    nameField = QStringLiteral("customer_name");
}

void TfrmListCustomer::FDQuery1NewRecord()
{
    TfrmListTree::FDQuery1NewRecord();
    FDQuery1.setValue(QStringLiteral("create_date"), QDateTime::currentDateTime());
    FDQuery1.setValue(QStringLiteral("is_stop"), false);
    FDQuery1.setValue(QStringLiteral("del"), false);
    // The new row is filed under the category that classId() returns.
    FDQuery1.setValue(QStringLiteral("class_id"), classId());
}

void TfrmListCustomer::FDQuery1BeforePost()
{
    catalogue::requireText(this, FDQuery1, QStringLiteral("customer_name"), QStringLiteral("请输入往来单位名称!"));
    FDQuery1.setValue(QStringLiteral("pym"), getPym(FDQuery1.field(QStringLiteral("customer_name")).asString()));
}

TfrmEditClassed *TfrmListCustomer::newRecordDialog(int id)
{
    // An id of 0 titles the dialog for adding; any other id titles it for editing.
    TfrmEditCustomer *ed = TfrmBaseForm::create<TfrmEditCustomer>(this);
    ed->setWindowTitle(id == 0 ? QStringLiteral("新增往来单位") : QStringLiteral("修改往来单位"));
    return ed;
}
