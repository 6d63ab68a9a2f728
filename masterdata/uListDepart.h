#pragma once
// "部门": the departments, edited in the grid; a picker of active departments.

#include "core/uBaseList.h"

class TfrmListDepart : public TfrmBaseList {
    Q_OBJECT
public:
    explicit TfrmListDepart(QWidget *parent = nullptr);
    void opendata() override;

protected:
    void FormCreate() override;
    void FDQuery1NewRecord() override;
    virtual void FDQuery1BeforePost();
};
