/*
 * Edits one customer row in a property grid with three categories. The constructor sets SQL that
 * joins the customer to its category name and lays out the rows. FormCreate saves that SQL, and
 * openData narrows it to ID and binds the grid. Before post, the name is required and the pinyin
 * code is derived from it.
 */
#include "uEditCustomer.h"

#include "ClassDropDown.h"
#include "core/uFunction.h"

#include "platform/ui/DBEditors.h"
#include "platform/ui/PropertyGrid.h"

using ui::EditorKind;

TfrmEditCustomer::TfrmEditCustomer(QWidget *parent) : TfrmEditClassed(parent, 144, QStringLiteral("customer_no"))
{
    setObjectName(QStringLiteral("frmEditCustomer"));
    setFixedSize(591, 607);
    // The "where 1=1" lets openData append " and a.id=?" without checking for an existing
    // condition.
    FDQuery1.setSql(
        QStringLiteral("select  a.*,b.class_name from tb_customer a\n"
                       "LEFT JOIN tb_customer_class b on (b.id=a.class_id)\n"
                       "where 1=1"));
    ui::PropertyGrid *g = cxDBVerticalGrid1;
    g->addCategory(QStringLiteral("基本信息"));
    g->addRow(QStringLiteral("往来单位编号"), QStringLiteral("customer_no"));
    g->addRow(QStringLiteral("往来单位名称"), QStringLiteral("customer_name"));
    // addClassRow appends at the grid's current end, so the category row lands between the name
    // and the website.
    addClassRow();
    g->addRow(QStringLiteral("网站"), QStringLiteral("web_site"));
    g->addRow(QStringLiteral("联系人"), QStringLiteral("contact"));
    g->addRow(QStringLiteral("电话"), QStringLiteral("tel"));
    g->addRow(QStringLiteral("传真"), QStringLiteral("fax"));
    g->addRow(QStringLiteral("手机"), QStringLiteral("mobil"));
    g->addRow(QStringLiteral("备注"), QStringLiteral("memo"));
    g->addCategory(QStringLiteral("财务"));
    g->addRow(QStringLiteral("开户银行"), QStringLiteral("bank"));
    g->addRow(QStringLiteral("开户银行帐号"), QStringLiteral("bank_num"));
    g->addRow(QStringLiteral("税号"), QStringLiteral("tax_num"));
    g->addCategory(QStringLiteral("系统"));
    g->addRow(QStringLiteral("建立日期"), QStringLiteral("create_date"), EditorKind::Date);
    g->addRow(QStringLiteral("停用"), QStringLiteral("is_stop"), EditorKind::CheckBox);
    g->addRow(QStringLiteral("拼音码"), QStringLiteral("pym"));
}

void TfrmEditCustomer::FormCreate()
{
    TfrmEditClassed::FormCreate();
    // Saved after the base FormCreate; openData builds its query from this saved text each time.
    m_recordSql = FDQuery1.sql();
}

void TfrmEditCustomer::openData()
{
    FDQuery1.close();
    // The grid is bound only after the query is open, and then the tb_customer_class tree is
    // opened.
    FDQuery1.open(m_recordSql + QStringLiteral(" and a.id=?"), {ID});
    cxDBVerticalGrid1->setDataset(&FDQuery1);
    classDropDown->open(QStringLiteral("tb_customer_class"));
}

void TfrmEditCustomer::FDQuery1BeforePost()
{
    requireName(QStringLiteral("customer_name"), QStringLiteral("请输入往来单位名称!"));
    // pym is recomputed from the name on every post, so any text typed in the 拼音码 row is replaced.
    FDQuery1.setValue(QStringLiteral("pym"), getPym(FDQuery1.field(QStringLiteral("customer_name")).asString()));
}
