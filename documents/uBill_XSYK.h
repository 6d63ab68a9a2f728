#pragma once
// 销售退货: goods a customer sends back.

#include "uBaseBill.h"

class TfrmBill_XSYK : public TfrmBaseBill {
    Q_OBJECT
public:
    explicit TfrmBill_XSYK(QWidget *parent = nullptr);
    void init() override;
    void opendata() override;
};
