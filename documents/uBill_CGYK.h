#pragma once
// 采购入库: goods bought in from a supplier.

#include "uBaseBill.h"

class TfrmBill_CGYK : public TfrmBaseBill {
    Q_OBJECT
public:
    explicit TfrmBill_CGYK(QWidget *parent = nullptr);
    void init() override;
    void opendata() override;
};
