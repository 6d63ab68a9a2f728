#pragma once
// 库存盘点: what was counted in one warehouse. Each line holds the book stock when the goods was
// entered, the counted quantity and amount, and as its own quantity and amount the signed
// differences, which the server adds to the counted warehouse. No stock check at save.

#include "DocumentTypeWindows.h"

class TfrmBill_KCPD : public TfrmTypeBill {
    Q_OBJECT
public:
    explicit TfrmBill_KCPD(QWidget *parent = nullptr);

    ui::CalcEdit *edamount;  // "实际金额"
    int colPageQuantity, colPageAmount, colRealQuantity, colRealAmount;

public slots:
    void edBarcodeKeyPress() override;
    void btnAddGoodsClick() override;
    void edQuantityKeyPress() override;
    void cxTextEdit4PropertiesButtonClick() override;

protected:
    void FormCreate() override;
    void addPickedGoods(const Goods &g) override;
    void fdDetailBeforePost();

private:
    // Step A: the goods's line gets its book values read now and the counted values of the boxes.
    void countGoods(const Goods &g);
    bool noCountedStore();
};
