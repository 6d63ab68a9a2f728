#pragma once
// 销售出库: goods sold to a customer.

#include "uBaseBill.h"

class TfrmBill_XSCK : public TfrmBaseBill {
    Q_OBJECT
public:
    explicit TfrmBill_XSCK(QWidget *parent = nullptr);
    void init() override;
    void opendata() override;
};
