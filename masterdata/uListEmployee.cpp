/*
 * Lists the employees that are not deleted, each with the number and name of its department, and
 * lets the grid edit them. The department can be linked from the department picker on the
 * depart_no button or by typing a code into that cell. The constructor attaches the dataset hooks
 * and the button handler, and opendata narrows the base query by picker mode and by departId. New
 * rows take the department of the row posted last, and BeforePost refuses a row without a
 * department or name. takeDepart writes the three department cells while m_linking is set, so
 * writing depart_no does not start the code lookup again.
 */
#include "uListEmployee.h"

#include "CatalogueSupport.h"
#include "uListDepart.h"
#include "core/CataloguePicker.h"
#include "core/uFunction.h"
#include "core/udm.h"
#include "core/uBaseEdit.h"

#include "platform/ui/Grid.h"

#include <memory>

using catalogue::column;
using ui::EditorKind;

TfrmListEmployee::TfrmListEmployee(QWidget *parent) : TfrmBaseList(parent)
{
    setObjectName(QStringLiteral("frmListEmployee"));
    setWindowTitle(QStringLiteral("职员"));
    // The left join keeps employees whose department row is missing; depart_no and depart_name are
    // then null for them.
    FDQuery1.setSql(
        QStringLiteral("select a.*,b.depart_no,b.depart_name from tb_employee a left join tb_depart b on "
                       "(b.id=a.depart_id) where a.del=0"));
    cxGrid1->addColumn(column(QStringLiteral("部门编号"), QStringLiteral("depart_no"), 100, EditorKind::ButtonEdit));
    cxGrid1->addColumn(
        column(QStringLiteral("所属部门名称"), QStringLiteral("depart_name"), 160, EditorKind::Text, true));
    cxGrid1->addColumn(column(QStringLiteral("职员编号"), QStringLiteral("emp_no"), 100));
    cxGrid1->addColumn(column(QStringLiteral("职员名称"), QStringLiteral("emp_name"), 150));
    cxGrid1->addColumn(column(QStringLiteral("拼音码"), QStringLiteral("pym"), 100));
    cxGrid1->addColumn(column(QStringLiteral("创建时间"), QStringLiteral("create_date"), 160, EditorKind::Text, true));
    cxGrid1->addColumn(column(QStringLiteral("停用"), QStringLiteral("is_stop"), 60, EditorKind::CheckBox));
    cxGrid1->setGroupBoxVisible(true);
    store.addGrid(QStringLiteral("cxGrid1DBBandedTableView1"), cxGrid1);

    FDQuery1.BeforePost = [this](db::Dataset &) { FDQuery1BeforePost(); };
    FDQuery1.AfterPost = [this](db::Dataset &) { FDQuery1AfterPost(); };
    // The window writes depart_no itself in takeDepart, so m_linking stops that write from running
    // the lookup a second time.
    FDQuery1.addField(QStringLiteral("depart_no")).OnValidate = [this](db::Field &, const QVariant &v) {
        if (!m_linking)
            cxGrid1DBBandedTableView1depart_noPropertiesValidate(v.toString());
    };
    // The column is matched by its field name, so the columns can be reordered without breaking
    // the button.
    connect(cxGrid1, &ui::Grid::cellButtonClicked, this, [this](int, int col) {
        if (cxGrid1->column(col).fieldName == QLatin1String("depart_no"))
            cxGrid1DBBandedTableView1depart_noPropertiesButtonClick();
    });
}

void TfrmListEmployee::FormCreate()
{
    TfrmBaseList::FormCreate();
    nameField = QStringLiteral("emp_name");
    // Zero means all departments; a value set before FormCreate runs is overwritten here.
    departId = 0;
}

void TfrmListEmployee::opendata()
{
    QString sql = mainSql;
    // The filters are appended to the base query, which already ends in a where clause; for
    // example, departId 7 adds " and a.depart_id=7".
    if (selectmode())
        sql += QStringLiteral(" and a.is_stop=0");
    if (departId != 0)
        sql += QStringLiteral(" and a.depart_id=%1").arg(departId);
    FDQuery1.close();
    FDQuery1.open(sql);
}

void TfrmListEmployee::FDQuery1NewRecord()
{
    TfrmBaseList::FDQuery1NewRecord();
    FDQuery1.setValue(QStringLiteral("is_stop"), false);
    // When nothing has been posted yet, depart_id stays null instead of 0, and BeforePost then
    // asks for a department.
    FDQuery1.setValue(QStringLiteral("depart_id"), m_lastDepartId ? QVariant(m_lastDepartId) : QVariant());
}

void TfrmListEmployee::FDQuery1BeforePost()
{
    // db::Abort stops the post, so the row stays open for correction.
    if (FDQuery1.field(QStringLiteral("depart_id")).asInteger() == 0) {
        showWarning(this, QStringLiteral("保存"), QStringLiteral("请输入所属部门!"));
        throw db::Abort();
    }
    catalogue::requireText(this, FDQuery1, QStringLiteral("emp_name"), QStringLiteral("请输入职员名称!"));
    // pym is rebuilt from the name on every post, so any pym typed in the grid is replaced.
    FDQuery1.setValue(QStringLiteral("pym"), getPym(FDQuery1.field(QStringLiteral("emp_name")).asString()));
}

void TfrmListEmployee::FDQuery1AfterPost() { m_lastDepartId = FDQuery1.field(QStringLiteral("depart_id")).asInteger(); }

void TfrmListEmployee::takeDepart(const QVariant &id, const QVariant &no, const QVariant &name)
{
    FDQuery1.edit();
    // The flag is cleared before rethrowing, so a failed setValue does not leave code validation
    // switched off.
    m_linking = true;
    try {
        FDQuery1.setValue(QStringLiteral("depart_id"), id);
        FDQuery1.setValue(QStringLiteral("depart_no"), no);
        FDQuery1.setValue(QStringLiteral("depart_name"), name);
    } catch (...) {
        m_linking = false;
        throw;
    }
    m_linking = false;
}

void TfrmListEmployee::cxGrid1DBBandedTableView1depart_noPropertiesButtonClick()
{
    if (!FDQuery1.active())
        return;
    // The unique_ptr deletes the picker on every return path, including a cancelled choice.
    std::unique_ptr<TfrmListDepart> p(TfrmBaseForm::create<TfrmListDepart>(this));
    if (!picker::choose(*p))
        return;
    runStep(this, [&] {
        const db::Dataset &d = p->FDQuery1;
        // The id comes from the picker's selectId, while the number and name come from its current
        // row.
        takeDepart(p->selectId, d.value(QStringLiteral("depart_no")), d.value(QStringLiteral("depart_name")));
    });
}

void TfrmListEmployee::cxGrid1DBBandedTableView1depart_noPropertiesValidate(const QString &code)
{
    // every department of that code, stopped and deleted ones too; the first the server returns
    db::Result r =
        frmDM->FDConnection1.query(QStringLiteral(
                                       "select id, depart_no, depart_name from tb_depart where depart_no=? limit 1"),
                                   {code});
    // On an unknown code, the typed code stays in the row but depart_id keeps its old value.
    if (r.rowCount() == 0) {
        showInfo(this, QStringLiteral("错误"), QStringLiteral("请输入正确部门编号!"));
        return;
    }
    // The values are read by position (id, depart_no, depart_name), so they must follow the order
    // of the select list.
    takeDepart(r.value(0, 0), r.value(0, 1), r.value(0, 2));
}
