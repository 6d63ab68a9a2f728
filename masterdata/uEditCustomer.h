#pragma once
// The partner dialog: one partner row in a property grid, its category by the drop-down tree.

#include "uEditClassed.h"

class TfrmEditCustomer : public TfrmEditClassed {
    Q_OBJECT
public:
    explicit TfrmEditCustomer(QWidget *parent = nullptr);
    void openData() override;

protected:
    void FormCreate() override;
    void FDQuery1BeforePost() override;

private:
    QString m_recordSql;  // the partner row joined with its category's name
};
