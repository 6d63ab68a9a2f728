#pragma once
// "借进货品查询": goods borrowed in from partners and not yet given back, per goods; the twin of the stock window
// over the loan procedure's table.

#include "uReportGoodsStore.h"

class TfrmReportBorrowIn : public TfrmReportGoodsStore {
    Q_OBJECT
public:
    explicit TfrmReportBorrowIn(QWidget *parent = nullptr);
};
