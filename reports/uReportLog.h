#pragma once
// "操作日志": the rows of the operation log of a period, narrowed to a module and a user.

#include "uBaseReport.h"

class QComboBox;

class TfrmReportLog : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmReportLog(QWidget *parent = nullptr);

    QComboBox *cboModule;  // "模块": chosen or typed
    db::Dataset fdTemp;    // the module names

    void getModule();

public slots:
    void cxButton1Click() override;

protected:
    void FormCreate() override;
    void cxGrid1DBBandedTableView1CustomDrawCell(ui::CellDrawArgs &) override {}  // nothing red
};
