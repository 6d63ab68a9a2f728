#pragma once
// 仓库调拨: goods moved from the issuing warehouse (调出仓) to the receiving one (调入仓).

#include "uBaseBill.h"

class TfrmBill_CKDB : public TfrmBaseBill {
    Q_OBJECT
public:
    explicit TfrmBill_CKDB(QWidget *parent = nullptr);
    void init() override;
    void opendata() override;
};
