#pragma once
// The dialogs of records filed under a category (partners, goods): the record in a property grid
// over the editor's content panel, its category by the drop-down tree, a new record in the category
// the list gave.

#include "core/uBaseEdit.h"

class ClassDropDown;
namespace ui {
class PropertyGrid;
}

class TfrmEditClassed : public TfrmBaseEdit {
    Q_OBJECT
public:
    int ID = 0;         // the record to open; 0 for a new one
    int classID = 0;    // category of a new record
    QString className;  // its name
    // Opens the record and the categories.
    virtual void openData() = 0;

    ui::PropertyGrid *cxDBVerticalGrid1;
    ClassDropDown *classDropDown = nullptr;

public slots:
    void edclassEditPropertiesButtonClick();

protected:
    // numberField gets the focus when the dialog shows.
    TfrmEditClassed(QWidget *parent, int headerWidth, const QString &numberField);
    // The "分类" row with its drop-down tree, added where the rows stand.
    void addClassRow();
    // The record's name is given, else the warning and the focus on its row.
    void requireName(const QString &field, const QString &message);

    void showEvent(QShowEvent *e) override;
    virtual void FormShow();
    virtual void FDQuery1NewRecord();
    virtual void FDQuery1BeforePost() = 0;
    virtual void dxDBTreeView1DblClick(int row);

private:
    QString m_numberField;
};
