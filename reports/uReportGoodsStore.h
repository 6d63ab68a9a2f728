#pragma once
// "货品库存表": stock on hand per goods and warehouse row, narrowed by warehouse, category and goods.

#include "uBaseReport.h"

class TfrmReportGoodsStore : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmReportGoodsStore(QWidget *parent = nullptr);

public slots:
    void cxButton1Click() override;

protected:
    // The borrowed-goods windows are twins that call another procedure and read another table.
    TfrmReportGoodsStore(QWidget *parent, const QString &formName, const QString &caption, const QString &resultTable,
                         const QString &procedure);

private:
    QString m_procedure;
};
