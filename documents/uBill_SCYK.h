#pragma once
// 生产入库: finished goods from production.

#include "uBaseBill.h"

class TfrmBill_SCYK : public TfrmBaseBill {
    Q_OBJECT
public:
    explicit TfrmBill_SCYK(QWidget *parent = nullptr);
    void init() override;
    void opendata() override;
};
