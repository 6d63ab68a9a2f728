#pragma once
// "货品收发汇总表": per goods the opening balance of the period, its receipts, its issues and the
// closing balance that the client works out itself.

#include "uBaseReport.h"

class TfrmReportGoodsStoreHZ : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmReportGoodsStoreHZ(QWidget *parent = nullptr);

public slots:
    void cxButton1Click() override;

protected:
    void FDQuery1CalcFields(db::Dataset &ds);
};
