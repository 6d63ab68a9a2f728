#pragma once
// 借货出库: goods lent to a partner.

#include "uBaseBill.h"

class TfrmBill_JHCK : public TfrmBaseBill {
    Q_OBJECT
public:
    explicit TfrmBill_JHCK(QWidget *parent = nullptr);
    void init() override;
    void opendata() override;
};
