#pragma once
// The rights matrix of one role: one row per module with its five rights, ticked in place or a whole
// column at a time by the boxes above; the changes stay in the window until "保存".

#include "core/uBaseEdit.h"

class QCheckBox;
class QLabel;
namespace ui {
class Grid;
}

class TfrmEditRoleRight : public TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmEditRoleRight(QWidget *owner = nullptr);

    db::Dataset FDTemp;
    QLabel *lblRoleName;
    QCheckBox *cxCheckBox2, *cxCheckBox3, *cxCheckBox4, *cxCheckBox1, *cxCheckBox5;  // Tag 1..5
    ui::Grid *cxGrid1;

    // Opens the rights rows of the role and sets the column boxes from them.
    void openRole(int id);
    void checkAllCheck(int id);

public slots:
    void btnsaveClick() override;

protected:
    void DataSource1StateChange() override {}
    void cxCheckBox2Click(QCheckBox *box);
    // "保存" and "取消" follow the change log
    void ApplicationEvents1Idle();

private:
    QCheckBox *boxes[5];
};
