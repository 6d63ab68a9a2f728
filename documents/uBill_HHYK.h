#pragma once
// 借出还入: lent goods coming back.

#include "uBaseBill.h"

class TfrmBill_HHYK : public TfrmBaseBill {
    Q_OBJECT
public:
    explicit TfrmBill_HHYK(QWidget *parent = nullptr);
    void init() override;
    void opendata() override;
};
