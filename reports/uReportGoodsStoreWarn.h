#pragma once
// "货品库存报警表": the goods whose stock lies above their upper or below their lower limit, with a
// state picture and the exceeded limit in red. It runs over everything whenever it is shown.

#include "uBaseReport.h"

class TfrmReportGoodsStoreWarn : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmReportGoodsStoreWarn(QWidget *parent = nullptr);

    QList<QIcon> imgState;  // 0: above the upper limit, 1: below the lower limit

public slots:
    void cxButton1Click() override;

protected:
    void FormShow() override;
    void showEvent(QShowEvent *e) override;
    void FDQuery1CalcFields(db::Dataset &ds);
    void cxGrid1DBBandedTableView1CustomDrawCell(ui::CellDrawArgs &a) override;

private:
    bool m_showing = false;
};
