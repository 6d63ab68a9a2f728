#pragma once
// The goods dialog: one goods row in a property grid, its category by the drop-down tree and its
// unit from the unit names or as typed.

#include "core/uBaseEdit.h"

class ClassDropDown;
namespace ui {
class PropertyGrid;
}

class TfrmEditGoods : public TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmEditGoods(QWidget *parent = nullptr);

    int ID = 0;         // the goods to open; 0 for a new one
    int classID = 0;    // category of a new goods
    QString className;  // its name
    // Opens the goods row, the categories and the unit names.
    void openData();

    ui::PropertyGrid *cxDBVerticalGrid1;
    ClassDropDown *classDropDown;

public slots:
    void edclassEditPropertiesButtonClick();

protected:
    void showEvent(QShowEvent *e) override;
    virtual void FormShow();
    virtual void FDQuery1NewRecord();
    virtual void FDQuery1BeforePost();
    virtual void dxDBTreeView1DblClick(int row);
};
