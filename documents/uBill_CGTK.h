#pragma once
// 采购退货: goods sent back to a supplier.

#include "uBaseBill.h"

class TfrmBill_CGTK : public TfrmBaseBill {
    Q_OBJECT
public:
    explicit TfrmBill_CGTK(QWidget *parent = nullptr);
    void init() override;
    void opendata() override;
};
