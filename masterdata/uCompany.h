#pragma once
// The company record: name and contacts for print templates, the decimals of quantities, prices and
// amounts, and the document prefixes.

#include "core/uBaseEdit.h"

class QTabWidget;
namespace ui {
class DBLineEdit;
class DBSpinEdit;
class PropertyGrid;
}  // namespace ui

class TfrmCompany : public TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmCompany(QWidget *owner = nullptr);

    QTabWidget *cxPageControl1;
    ui::DBLineEdit *edtCompanyName, *edtContact, *edtAddress, *edtTel, *edtFax, *edtWebsite, *edtEmail;
    ui::DBSpinEdit *edtQuantitySize, *edtPriceSize, *edtAmountSize;
    ui::PropertyGrid *cxDBVerticalGrid1;  // the document prefixes

    void opendata() override;

public slots:
    void btnsaveClick() override;

protected:
    void showEvent(QShowEvent *e) override;
    void FormShow();

private:
    bool m_formShown = false;
};
