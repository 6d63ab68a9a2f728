#pragma once
// 退料入库: material a department brings back.

#include "uBaseBill.h"

class TfrmBill_LLYK : public TfrmBaseBill {
    Q_OBJECT
public:
    explicit TfrmBill_LLYK(QWidget *parent = nullptr);
    void init() override;
    void opendata() override;
};
