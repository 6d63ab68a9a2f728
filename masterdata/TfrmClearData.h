#pragma once
// "系统初始化": empties chosen groups of business data for good. The statements chosen in one
// confirmation run in one transaction, so a failure leaves every table as it was.

#include "core/uBaseEdit.h"

#include <QStringList>

class QCheckBox;
class QGroupBox;

class TfrmClearData : public TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmClearData(QWidget *owner = nullptr);

    QGroupBox *cxGroupBox1;
    QCheckBox *cbStore, *cbDepart, *cbEmployee, *cbUnit, *cbCustomer, *cbGoods, *cbStoreBegin, *cbBill, *cbUserLog;

    // The statements of the ticked boxes, in the order they run.
    QStringList statements() const;

public slots:
    void btnsaveClick() override;

protected:
    void DataSource1StateChange() override;
};
