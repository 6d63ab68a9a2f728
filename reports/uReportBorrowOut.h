#pragma once
// "借出货品查询": goods lent out to partners and not yet returned, per goods; the twin of the stock window
// over the loan procedure's table.

#include "uReportGoodsStore.h"

class TfrmReportBorrowOut : public TfrmReportGoodsStore {
    Q_OBJECT
public:
    explicit TfrmReportBorrowOut(QWidget *parent = nullptr);
};
