#include "uEditCustomer.h"

#include "ClassDropDown.h"
#include "core/uFunction.h"

#include "platform/ui/DBEditors.h"
#include "platform/ui/DBTreeView.h"
#include "platform/ui/PropertyGrid.h"

#include <QDateTime>
#include <QVBoxLayout>

using ui::EditorKind;

TfrmEditCustomer::TfrmEditCustomer(QWidget *parent) : TfrmBaseEdit(parent)
{
    setObjectName(QStringLiteral("frmEditCustomer"));
    setFixedSize(591, 607);
    FDQuery1.setSql(QStringLiteral("select  a.*,b.class_name from tb_customer a\n"
                                   "LEFT JOIN tb_customer_class b on (b.id=a.class_id)\n"
                                   "where 1=1"));
    cxDBVerticalGrid1 = new ui::PropertyGrid(Panel2);
    cxDBVerticalGrid1->setObjectName(QStringLiteral("cxDBVerticalGrid1"));
    cxDBVerticalGrid1->setHeaderWidth(144);
    cxDBVerticalGrid1->setRowHeight(30);
    auto *l = new QVBoxLayout(Panel2);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(cxDBVerticalGrid1);

    ui::PropertyGrid *g = cxDBVerticalGrid1;
    g->addCategory(QStringLiteral("基本信息"));
    g->addRow(QStringLiteral("往来单位编号"), QStringLiteral("customer_no"));
    g->addRow(QStringLiteral("往来单位名称"), QStringLiteral("customer_name"));
    auto *edclass = static_cast<ui::DBButtonEdit *>(
        g->addRow(QStringLiteral("分类"), QStringLiteral("class_name"), EditorKind::ButtonEdit));
    edclass->setReadOnly(true);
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

    classDropDown = new ClassDropDown(this, &FDQuery1, edclass);
    connect(edclass, &ui::ButtonEdit::buttonClicked, this, [this] { edclassEditPropertiesButtonClick(); });
    connect(classDropDown->tree, &ui::DBTreeView::nodeDoubleClicked, this,
            [this](QTreeWidgetItem *it) { runStep(this, [&] { dxDBTreeView1DblClick(classDropDown->tree->rowOf(it)); }); });

    FDQuery1.OnNewRecord = [this](db::Dataset &) { FDQuery1NewRecord(); };
    FDQuery1.BeforePost = [this](db::Dataset &) { FDQuery1BeforePost(); };
}

void TfrmEditCustomer::FormCreate()
{
    TfrmBaseEdit::FormCreate();
    m_recordSql = FDQuery1.sql();
}

void TfrmEditCustomer::openData()
{
    FDQuery1.close();
    FDQuery1.open(m_recordSql + QStringLiteral(" and a.id=?"), {ID});
    cxDBVerticalGrid1->setDataset(&FDQuery1);
    classDropDown->open(QStringLiteral("tb_customer_class"));
}

void TfrmEditCustomer::showEvent(QShowEvent *e)
{
    TfrmBaseEdit::showEvent(e);
    FormShow();
}

void TfrmEditCustomer::FormShow() { cxDBVerticalGrid1->focusRow(QStringLiteral("customer_no")); }

void TfrmEditCustomer::FDQuery1NewRecord()
{
    FDQuery1.setValue(QStringLiteral("create_date"), QDateTime::currentDateTime());
    FDQuery1.setValue(QStringLiteral("is_stop"), false);
    FDQuery1.setValue(QStringLiteral("del"), false);
    FDQuery1.setValue(QStringLiteral("class_id"), classID);
    FDQuery1.setValue(QStringLiteral("class_name"), className);
}

void TfrmEditCustomer::FDQuery1BeforePost()
{
    if (FDQuery1.field(QStringLiteral("customer_name")).asString().isEmpty()) {
        showWarning(this, QStringLiteral("保存"), QStringLiteral("请输入往来单位名称!"));
        cxDBVerticalGrid1->focusRow(QStringLiteral("customer_name"));
        throw db::Abort();
    }
    FDQuery1.setValue(QStringLiteral("pym"), getPym(FDQuery1.field(QStringLiteral("customer_name")).asString()));
}

void TfrmEditCustomer::edclassEditPropertiesButtonClick() { classDropDown->dropDown(); }

void TfrmEditCustomer::dxDBTreeView1DblClick(int row) { classDropDown->take(row); }
