#pragma once
// 借入还出: borrowed goods given back.

#include "uBaseBill.h"

class TfrmBill_HHCK : public TfrmBaseBill {
    Q_OBJECT
public:
    explicit TfrmBill_HHCK(QWidget *parent = nullptr);
    void init() override;
    void opendata() override;
};
