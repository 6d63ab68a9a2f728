/*
 * Lists the users that are not marked deleted, each with its role and employee joined in, and lets
 * them be edited in the grid. A role or employee is linked either from a picker window opened by
 * the code cell's button or by typing a code, which is looked up in the fdRole dataset. setLink
 * writes id, code and name together while m_linking is set, so the field handlers ignore those
 * writes. A password typed in the grid sets m_passwordTyped, and BeforePost replaces it with its
 * hashed form. The same step first refuses a row without a role or an employee name.
 */
#include "uListUser.h"

#include "uListRole.h"
#include "uListEmployee.h"

#include "core/CataloguePicker.h"
#include "core/PasswordHash.h"
#include "core/uBaseEdit.h"
#include "core/uFunction.h"
#include "core/udm.h"
#include "platform/ui/Grid.h"

#include <memory>

namespace {

// The LEFT JOINs keep a user whose role or employee row has no match; its role and employee
// columns then come back null.
const QString kUsersSql = QStringLiteral(
    "select a.*,b.role_no,b.role_name,c.emp_no,c.emp_name from tb_user a LEFT JOIN tb_role b on (a.role_id=b.id)\n"
    "left join tb_employee c on (a.emp_id=c.id)\n"
    "where a.del = 0");

}  // namespace

TfrmListUser::TfrmListUser(QWidget *owner) : TfrmBaseList(owner)
{
    setObjectName(QStringLiteral("frmListUser"));
    setWindowTitle(QStringLiteral("用户"));
    if (frmDM)
        fdRole.setConnection(&frmDM->FDConnection1);
    FDQuery1.setSql(kUsersSql);

    // Appends one grid column and returns what addColumn returns, which the password column uses
    // as the column's index.
    auto add = [this](const QString &name, const QString &caption, const QString &field, int width,
                      ui::EditorKind kind = ui::EditorKind::Text, bool readOnly = false) {
        ui::GridColumn c;
        c.name = name;
        c.caption = caption;
        c.fieldName = field;
        c.width = width;
        c.editor = kind;
        c.readOnly = readOnly;
        return cxGrid1->addColumn(c);
    };
    // Only the two code columns get a name. The cellButtonClicked handler reads that name back
    // through key() to choose the picker. The name columns are read-only and are filled by
    // setLink.
    add(QStringLiteral("depart_no"), QStringLiteral("角色编号"), QStringLiteral("role_no"), 110,
        ui::EditorKind::ButtonEdit);
    add(QString(), QStringLiteral("角色名称"), QStringLiteral("role_name"), 150, ui::EditorKind::Text, true);
    add(QStringLiteral("position_no"), QStringLiteral("职员编号"), QStringLiteral("emp_no"), 110,
        ui::EditorKind::ButtonEdit);
    add(QString(), QStringLiteral("职员名称"), QStringLiteral("emp_name"), 150, ui::EditorKind::Text, true);
    const int pw = add(QString(), QStringLiteral("密码"), QStringLiteral("password"), 120, ui::EditorKind::Password);
    // the stored form is never shown, nor its length
    cxGrid1->column(pw).exported = false;
    // A null or empty value shows blank, so a user without a password can still be told apart from
    // one with a password.
    cxGrid1->column(pw).OnGetText = [](const QVariant &v) {
        return v.isNull() || v.toString().isEmpty() ? QString() : QStringLiteral("******");
    };
    add(QString(), QStringLiteral("创建时间"), QStringLiteral("create_date"), 160, ui::EditorKind::Text, true);
    add(QString(), QStringLiteral("停用"), QStringLiteral("is_stop"), 60, ui::EditorKind::CheckBox);
    cxGrid1->columnsChanged();
    store.addGrid(QStringLiteral("cxGrid1DBBandedTableView1"), cxGrid1);

    // Without the m_linking check, the setLink call at the end of a look-up would write role_no
    // again, run this validator again and query again without end. Only a code typed by the user
    // is looked up.
    FDQuery1.addField(QStringLiteral("role_no")).OnValidate = [this](db::Field &, const QVariant &v) {
        if (!m_linking)
            cxGrid1DBBandedTableView1depart_noPropertiesValidate(v);
    };
    FDQuery1.addField(QStringLiteral("emp_no")).OnValidate = [this](db::Field &, const QVariant &v) {
        if (!m_linking)
            cxGrid1DBBandedTableView1position_noPropertiesValidate(v);
    };
    // The hash that BeforePost writes also changes this field; m_linking keeps that write from
    // marking the password as typed again.
    FDQuery1.addField(QStringLiteral("password")).OnChange = [this](db::Field &) {
        if (!m_linking)
            m_passwordTyped = true;
    };
    FDQuery1.BeforePost = [this](db::Dataset &) { FDQuery1BeforePost(); };
    // Clearing the flag after a post or a cancel keeps a password typed on one row from being
    // hashed when another row is saved. A row read from the table already holds the hash, and
    // hashing it again would change it.
    FDQuery1.AfterPost = [this](db::Dataset &) { m_passwordTyped = false; };
    FDQuery1.AfterCancel = [this](db::Dataset &) { m_passwordTyped = false; };
    // dsRow is the dataset row of the clicked cell; editRow moves to it before the picked values
    // are written.
    connect(cxGrid1, &ui::Grid::cellButtonClicked, this, [this](int dsRow, int column) {
        const QString key = cxGrid1->column(column).key();
        if (key == QLatin1String("depart_no"))
            cxGrid1DBBandedTableView1depart_noPropertiesButtonClick(dsRow);
        else if (key == QLatin1String("position_no"))
            cxGrid1DBBandedTableView1position_noPropertiesButtonClick(dsRow);
    });
}

void TfrmListUser::FormCreate()
{
    TfrmBaseList::FormCreate();
    nameField = QStringLiteral("emp_name");
}

void TfrmListUser::opendata()
{
    FDQuery1.close();
    // The dataset is closed first so that open runs mainSql again rather than keeping the rows
    // already read.
    FDQuery1.open(mainSql);
}

void TfrmListUser::FDQuery1NewRecord()
{
    TfrmBaseList::FDQuery1NewRecord();
    // A new user starts as not stopped.
    FDQuery1.setValue(QStringLiteral("is_stop"), false);
}

void TfrmListUser::FDQuery1BeforePost()
{
    const db::Field &role = FDQuery1.field(QStringLiteral("role_id"));
    // The role is checked by role_id, so what counts is the linked role and not the text left in
    // the code cell by an unmatched typed code.
    if (role.isNull() || role.asInteger() == 0) {
        showWarning(this, QStringLiteral("保存"), QStringLiteral("请输入用户角色!"));
        throw db::Abort();
    }
    // setLink fills emp_name with the employee, so an empty name means no employee was linked.
    if (FDQuery1.field(QStringLiteral("emp_name")).asString().isEmpty()) {
        showWarning(this, QStringLiteral("保存"), QStringLiteral("请输入职员名称!"));
        throw db::Abort();
    }
    // a typed password goes to the table only in its protected form, trimmed as the sign-in trims
    // what is typed there
    if (m_passwordTyped) {
        db::Field &pw = FDQuery1.field(QStringLiteral("password"));
        // A null password is left null and is not hashed.
        if (!pw.isNull()) {
            // m_linking is reset on every path out, including a throwing hash, so that later typed
            // codes are still looked up.
            m_linking = true;
            try {
                pw.setValue(PasswordHash::make(trimBlanks(pw.asString())));
            } catch (...) {
                m_linking = false;
                throw;
            }
            m_linking = false;
        }
        // The flag is cleared even when the field was null, so the next post starts clean.
        m_passwordTyped = false;
    }
}

void TfrmListUser::setLink(const QString &idField, const QVariant &id, const QString &noField, const QVariant &no,
                           const QString &nameField, const QVariant &name)
{
    // The three fields are written under m_linking so that the code validators and the password
    // handler ignore them. The catch restores the flag if a setValue throws.
    m_linking = true;
    try {
        FDQuery1.setValue(idField, id);
        FDQuery1.setValue(noField, no);
        FDQuery1.setValue(nameField, name);
    } catch (...) {
        m_linking = false;
        throw;
    }
    m_linking = false;
}

bool TfrmListUser::editRow(int dsRow)
{
    if (!FDQuery1.active())
        return false;
    // A row index out of range, such as -1, leaves the current row, which is then put into
    // editing.
    if (dsRow >= 0 && dsRow < FDQuery1.recordCount() && FDQuery1.row() != dsRow)
        FDQuery1.moveTo(dsRow);
    if (!FDQuery1.editing())
        FDQuery1.edit();
    return true;
}

void TfrmListUser::cxGrid1DBBandedTableView1depart_noPropertiesButtonClick(int dsRow)
{
    cxGrid1->cancelEditor();
    runStep(this, [&] {
        std::unique_ptr<TfrmListRole> p(TfrmBaseList::create<TfrmListRole>(this));
        // Nothing is written when choose returns false or the dataset is not open.
        if (!picker::choose(*p) || !editRow(dsRow))
            return;
        // The id comes from the picker's selectId; the code and the name come from the picker's
        // current row.
        setLink(QStringLiteral("role_id"), p->selectId, QStringLiteral("role_no"),
                p->FDQuery1.value(QStringLiteral("role_no")), QStringLiteral("role_name"),
                p->FDQuery1.value(QStringLiteral("role_name")));
    });
}

void TfrmListUser::cxGrid1DBBandedTableView1depart_noPropertiesValidate(const QVariant &typed)
{
    fdRole.close();
    // Exact match on role_no, with the typed value passed as text. Closing first drops the
    // previous look-up's rows.
    fdRole.open(QStringLiteral("select id, role_no, role_name from tb_role where role_no=?"), {typed.toString()});
    if (fdRole.isEmpty()) {
        showInfo(this, QStringLiteral("错误"), QStringLiteral("请输入正确角色编号!"));
        return;  // the cell keeps the typed text; the link stays
    }
    setLink(QStringLiteral("role_id"), fdRole.value(QStringLiteral("id")), QStringLiteral("role_no"),
            fdRole.value(QStringLiteral("role_no")), QStringLiteral("role_name"),
            fdRole.value(QStringLiteral("role_name")));
}

void TfrmListUser::cxGrid1DBBandedTableView1position_noPropertiesButtonClick(int dsRow)
{
    cxGrid1->cancelEditor();
    runStep(this, [&] {
        std::unique_ptr<TfrmListEmployee> p(TfrmBaseList::create<TfrmListEmployee>(this));
        if (!picker::choose(*p) || !editRow(dsRow))
            return;
        setLink(QStringLiteral("emp_id"), p->selectId, QStringLiteral("emp_no"),
                p->FDQuery1.value(QStringLiteral("emp_no")), QStringLiteral("emp_name"),
                p->FDQuery1.value(QStringLiteral("emp_name")));
    });
}

void TfrmListUser::cxGrid1DBBandedTableView1position_noPropertiesValidate(const QVariant &typed)
{
    // The same dataset serves the employee look-up; only the query differs.
    fdRole.close();
    fdRole.open(QStringLiteral("select id, emp_no, emp_name from tb_employee where emp_no=?"), {typed.toString()});
    if (fdRole.isEmpty()) {
        showInfo(this, QStringLiteral("错误"), QStringLiteral("请输入正确职员编号!"));
        return;
    }
    setLink(QStringLiteral("emp_id"), fdRole.value(QStringLiteral("id")), QStringLiteral("emp_no"),
            fdRole.value(QStringLiteral("emp_no")), QStringLiteral("emp_name"),
            fdRole.value(QStringLiteral("emp_name")));
}
