#pragma once
// "仓库": the warehouses, edited in the grid; a picker of active warehouses.

#include "core/uBaseList.h"

class TfrmListStore : public TfrmBaseList {
    Q_OBJECT
public:
    explicit TfrmListStore(QWidget *parent = nullptr);
    void opendata() override;

protected:
    void FormCreate() override;
    void FDQuery1NewRecord() override;
    virtual void FDQuery1BeforePost();
};
