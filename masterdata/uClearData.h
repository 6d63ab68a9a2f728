#pragma once
// "系统初始化": empties chosen groups of business data for good. The groups chosen in one
// confirmation go in one server call (sp_clear_data), so a failure leaves every table as it was;
// a box shows how far it is while it runs.

#include "core/uBaseEdit.h"

#include "platform/ui/ProgressDialog.h"

#include <optional>

class QCheckBox;
class QGroupBox;

class TfrmClearData : public TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmClearData(QWidget *owner = nullptr);

    QGroupBox *cxGroupBox1;
    QCheckBox *cbStore, *cbDepart, *cbEmployee, *cbUnit, *cbCustomer, *cbGoods, *cbStoreBegin, *cbBill, *cbUserLog;

public slots:
    void btnsaveClick() override;

protected:
    void DataSource1StateChange() override;

private:
    QList<QCheckBox *> boxes() const;
    // How far the clearing on connection session is, or nothing when its row is not there.
    std::optional<ui::Progress> progressOf(quint64 session);
};
