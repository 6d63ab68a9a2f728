#pragma once
// "单据查询" (opened by "查找单据"): the document headers of a period, narrowed by document types,
// warehouse, department and creator, each opened in the document window of its type.

#include "uBaseReport.h"

class QComboBox;
class QListWidget;
class QToolButton;

class TfrmReportFindBill : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmReportFindBill(QWidget *parent = nullptr);

    ui::ButtonEdit *edBillType;    // "单据类型"
    QComboBox *cboDepart;          // "部门": chosen or typed
    QListWidget *cxCheckListBox1;  // the type check list, hidden until called; item data: sign
    QToolButton *btnViewDetail;    // "查看详情"
    db::Dataset fdDepart;          // select * from tb_depart

    // Text of a document type as the search lists it; empty for a type without a window.
    static QString signText(int sign);
    // The type condition: the ticked types in list order and 1000, which no type has.
    QString getSignFilter() const;

public slots:
    void cxButton1Click() override;
    void btnViewDetailClick();
    void edBillTypePropertiesButtonClick();
    void cxCheckListBox1Exit();

protected:
    void FormShow() override;
    void cxGrid1DBBandedTableView1CellDblClick(int dsRow, int column) override;
    bool eventFilter(QObject *o, QEvent *e) override;
};
