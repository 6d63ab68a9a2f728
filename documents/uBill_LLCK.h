#pragma once
// 领料出库: material a department takes.

#include "uBaseBill.h"

class TfrmBill_LLCK : public TfrmBaseBill {
    Q_OBJECT
public:
    explicit TfrmBill_LLCK(QWidget *parent = nullptr);
    void init() override;
    void opendata() override;
};
