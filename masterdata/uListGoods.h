#pragma once
// "货品": the goods under the goods category tree, entered in the goods dialog or the grid. As a
// picker a double click or a click on its box ticks or unticks a row (in memory only); "选择"
// confirms, with the highlighted row ticked when none is.

#include "uListTree.h"

class TfrmListGoods : public TfrmListTree {
    Q_OBJECT
public:
    explicit TfrmListGoods(QWidget *parent = nullptr);
    void setSelectmode(bool on) override;
    void btnSelectClick() override;

protected:
    QString classTable() const override { return QStringLiteral("tb_goods_class"); }
    QString classSql() const override;
    QString recordSql() const override;
    QString addCaption() const override { return QStringLiteral("新增商品分类"); }
    QString renameCaption() const override { return QStringLiteral("修改货品分类"); }

    TfrmEditClassed *newRecordDialog(int id) override;
    void FormCreate() override;
    void FDQuery1NewRecord() override;
    virtual void FDQuery1BeforePost();
    void cxGrid1DBBandedTableView1CellDblClick(int dsRow, int column) override;

private:
    void flipRow(int dsRow);
};
