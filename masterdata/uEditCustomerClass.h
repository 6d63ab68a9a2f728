#pragma once
// The category editor of both trees: the parent's name and the category's name. A new category's
// code is drawn and its row inserted in one step by the data module.

#include "uListTree.h"

#include "core/uBaseEdit.h"

class QLineEdit;

class TfrmEditCustomerClass : public TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmEditCustomerClass(QWidget *parent = nullptr);

    QString tableName;  // tb_customer_class or tb_goods_class
    Tparent parentInfo;

    bool verifydata() override;
    QLineEdit *edParent;  // "上级分类："
    QLineEdit *edName;    // "分类名称："

public slots:
    void btnSaveNewClick() override;

protected:
    void showEvent(QShowEvent *e) override;
    virtual void FormShow();
    virtual void FDQuery1NewRecord();
    virtual void FDQuery1BeforePost();
    // Writes a new category through the data module; an edited one is written by the dataset.
    virtual bool FDQuery1UpdateRecord();
};
