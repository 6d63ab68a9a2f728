#pragma once
// "货品收发明细表": every stock movement of the period, grouped by goods, with the document behind it
// and the balance after it; issue rows in red.

#include "uBaseReport.h"

class TfrmReportGoodsStoreMX : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmReportGoodsStoreMX(QWidget *parent = nullptr);

public slots:
    void cxButton1Click() override;
    void btnRefreshClick() override;

protected:
    void afterRead() override;
    void cxGrid1DBBandedTableView1CustomDrawCell(ui::CellDrawArgs &a) override;
};
