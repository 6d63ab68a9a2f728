#pragma once
// 生产出库: goods issued to production.

#include "uBaseBill.h"

class TfrmBill_SCCK : public TfrmBaseBill {
    Q_OBJECT
public:
    explicit TfrmBill_SCCK(QWidget *parent = nullptr);
    void init() override;
    void opendata() override;
};
