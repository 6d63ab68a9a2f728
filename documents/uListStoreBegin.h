#pragma once
// "期初库存": the opening stock of each goods in each warehouse, typed into the grid and written
// row by row to tb_store_begin. Warehouse and goods come by typed number or by picker; a new row
// takes the warehouse last typed or written; one row per warehouse and goods; quantity, price and
// amount are rounded to the company's decimals when a row is written. A deleted row leaves the table.

#include "core/uBaseList.h"

class TfrmListStoreBegin : public TfrmBaseList {
    Q_OBJECT
public:
    explicit TfrmListStoreBegin(QWidget *parent = nullptr);
    ~TfrmListStoreBegin() override;
    void opendata() override;

    db::Dataset tbStore;  // warehouse of a typed number
    db::Dataset tbGoods;  // goods of a typed number
    db::Dataset fdQuery;  // the duplicate test

public slots:
    void btnDelClick() override;
    void cxGrid1DBBandedTableView1store_noPropertiesButtonClick(int dsRow);
    void cxGrid1DBBandedTableView1Column1PropertiesButtonClick(int dsRow);

protected:
    void FormCreate() override;
    void FDQuery1NewRecord() override;
    virtual void FDQuery1BeforePost();
    void FDQuery1priceValidate();
    void cxGrid1DBBandedTableView1store_noPropertiesValidate(const QString &typed);
    void cxGrid1DBBandedTableView1Column1PropertiesValidate(const QString &typed);

private:
    // Sets fields of the row without running their typed-number look-ups.
    void setLinked(const QVector<QPair<QString, QVariant>> &values);
    // Puts the row of the grid into edit (the edit check runs); false when there is no row.
    bool editRow(int dsRow);
    void setDecimals();

    // The remembered warehouse: default of every new row (0: none yet).
    int storeID = 0;
    QString storeNo;
    QString storeName;
    bool m_linking = false;
};
