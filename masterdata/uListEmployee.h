#pragma once
// "职员": the employees, edited in the grid, each linked to a department chosen by the department
// picker or by typing its code; a picker of active employees, narrowed to one department by departId.

#include "core/uBaseList.h"

class TfrmListEmployee : public TfrmBaseList {
    Q_OBJECT
public:
    explicit TfrmListEmployee(QWidget *parent = nullptr);
    void opendata() override;

    int departId = 0;  // the picker lists only this department's employees; 0: all

public slots:
    void cxGrid1DBBandedTableView1depart_noPropertiesButtonClick();

protected:
    void FormCreate() override;
    void FDQuery1NewRecord() override;
    virtual void FDQuery1BeforePost();
    virtual void FDQuery1AfterPost();
    // The typed department code, already in the row: links the department of that code.
    virtual void cxGrid1DBBandedTableView1depart_noPropertiesValidate(const QString &code);

private:
    void takeDepart(const QVariant &id, const QVariant &no, const QVariant &name);
    int m_lastDepartId = 0;  // the department of the row posted last
    bool m_linking = false;  // the department cells are being set by the window itself
};
