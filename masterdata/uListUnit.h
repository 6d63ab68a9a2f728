#pragma once
// "计量单位": the units of measure, edited in the grid; stopped ones are listed in every mode.

#include "core/uBaseList.h"

class TfrmListUnit : public TfrmBaseList {
    Q_OBJECT
public:
    explicit TfrmListUnit(QWidget *parent = nullptr);
    void opendata() override;

protected:
    void FormCreate() override;
    void FDQuery1NewRecord() override;
    virtual void FDQuery1BeforePost();
};
