/*
 * Shows rows of tb_user_log between two dates, optionally narrowed to one module and one user
 * name. The module box is filled once, in FormCreate, from tb_module through fdTemp. The search
 * builds a where clause onto mainSql with bound parameters, adding a condition only for a filter
 * that is not empty.
 */
#include "uReportLog.h"

#include "core/udm.h"

#include "platform/ui/Grid.h"

#include <QComboBox>

TfrmReportLog::TfrmReportLog(QWidget *parent) : TfrmBaseReport(parent)
{
    setObjectName(QStringLiteral("frmReportLog"));
    setWindowTitle(QStringLiteral("操作日志"));
    refreshBeforeRun = false;
    FDQuery1.setSql(QStringLiteral("select * from tb_user_log"));

    addDatePair(0);
    cboModule = new QComboBox(this);
    cboModule->setObjectName(QStringLiteral("cboModule"));
    cboModule->setEditable(true);
    cboModule->setInsertPolicy(QComboBox::NoInsert);
    cboModule->setMinimumWidth(160);
    addStripItem(1, QStringLiteral("模块"), cboModule);
    addStoreItem(1, QStringLiteral("用户"), QStringLiteral("TfrmListUser"), QStringLiteral("emp_name"));
    addSearchButton(1);

    fdTemp.setObjectName(QStringLiteral("fdTemp"));
    // fdTemp is bound to the shared connection only when frmDM exists.
    if (frmDM)
        fdTemp.setConnection(&frmDM->FDConnection1);
    fdTemp.readOnly = true;

    addReportColumn(QStringLiteral("时间"), QStringLiteral("a_time"), 160);
    addReportColumn(QStringLiteral("模块"), QStringLiteral("module"), 160);
    addReportColumn(QStringLiteral("操作"), QStringLiteral("action"), 80);
    addReportColumn(QStringLiteral("用户"), QStringLiteral("user_name"), 120);
}

void TfrmReportLog::FormCreate()
{
    TfrmBaseReport::FormCreate();
    // The base creation runs first, then the module list is read once; later searches do not
    // reload it.
    getModule();
}

void TfrmReportLog::getModule()
{
    fdTemp.close();
    fdTemp.open(QStringLiteral("select * from tb_module"));
    const int name = fdTemp.field(QStringLiteral("module_name")).index();
    for (int r = 0; r < fdTemp.recordCount(); ++r)
        cboModule->addItem(fdTemp.valueAt(r, name).toString());
    // No module is preselected and the edit text is cleared, so a first search filters by no
    // module.
    cboModule->setCurrentIndex(-1);
    cboModule->setEditText(QString());
}

void TfrmReportLog::cxButton1Click()
{
    if (!checkDates())
        return;
    // Example: with only a module chosen, the text becomes mainSql plus where a_time>=? and
    // a_time<? and module=?, with three parameters.
    QString sql = mainSql + QStringLiteral(" where a_time>=? and a_time<?");
    QVariantList params{firstDayText(), dayAfterText()};
    // The user filter is the edit added under the label 用户; its text is compared to user_name
    // exactly.
    if (!edStore->text().isEmpty()) {
        sql += QStringLiteral(" and user_name=?");
        params << edStore->text();
    }
    // currentText also takes a typed name that is not in the list, because the box is editable
    // with NoInsert.
    if (!cboModule->currentText().isEmpty()) {
        sql += QStringLiteral(" and module=?");
        params << cboModule->currentText();
    }
    openQuery(sql, params);
}
