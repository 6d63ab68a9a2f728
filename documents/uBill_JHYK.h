#pragma once
// 借货入库: goods borrowed from a partner.

#include "uBaseBill.h"

class TfrmBill_JHYK : public TfrmBaseBill {
    Q_OBJECT
public:
    explicit TfrmBill_JHYK(QWidget *parent = nullptr);
    void init() override;
    void opendata() override;
};
