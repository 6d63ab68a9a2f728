#pragma once
// The partner dialog: one partner row in a property grid, its category by the drop-down tree.

#include "core/uBaseEdit.h"

class ClassDropDown;
namespace ui {
class PropertyGrid;
}

class TfrmEditCustomer : public TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmEditCustomer(QWidget *parent = nullptr);

    int ID = 0;         // the partner to open; 0 for a new one
    int classID = 0;    // category of a new partner
    QString className;  // its name
    // Opens the partner row and the categories.
    void openData();

    ui::PropertyGrid *cxDBVerticalGrid1;
    ClassDropDown *classDropDown;

public slots:
    void edclassEditPropertiesButtonClick();

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *e) override;
    virtual void FormShow();
    virtual void FDQuery1NewRecord();
    virtual void FDQuery1BeforePost();
    virtual void dxDBTreeView1DblClick(int row);

private:
    QString m_recordSql;  // the partner row joined with its category's name
};
