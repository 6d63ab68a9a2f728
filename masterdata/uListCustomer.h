#pragma once
// "往来单位": the partners under the partner category tree, entered in the partner dialog or the
// grid; stopped partners stay listed (in red) and can be picked.

#include "uListTree.h"

class TfrmListCustomer : public TfrmListTree {
    Q_OBJECT
public:
    explicit TfrmListCustomer(QWidget *parent = nullptr);

protected:
    QString classTable() const override { return QStringLiteral("tb_customer_class"); }
    QString classSql() const override;
    QString recordSql() const override;
    QString addCaption() const override { return QStringLiteral("新增往来单位分类"); }
    QString renameCaption() const override { return QStringLiteral("修改往来单位分类"); }

    TfrmEditClassed *newRecordDialog(int id) override;
    void FormCreate() override;
    void FDQuery1NewRecord() override;
    virtual void FDQuery1BeforePost();
};
