#pragma once
// The goods dialog: one goods row in a property grid, its category by the drop-down tree and its
// unit from the unit names or as typed.

#include "uEditClassed.h"

class TfrmEditGoods : public TfrmEditClassed {
    Q_OBJECT
public:
    explicit TfrmEditGoods(QWidget *parent = nullptr);
    void openData() override;

protected:
    void FDQuery1BeforePost() override;
};
