#pragma once
// The category drop-down of the partner and goods dialogs: the "分类" row's button shows every
// category of the table (stopped ones too) as a tree under the row; a double click gives the record
// that category's id and name.

#include "platform/db/Dataset.h"

#include <QObject>

namespace ui {
class DBTreeView;
class DBButtonEdit;
}  // namespace ui

class ClassDropDown : public QObject {
    Q_OBJECT
public:
    // The tree is made a hidden child of host; record is the dialog's record set.
    ClassDropDown(QWidget *host, db::Dataset *record, ui::DBButtonEdit *edit);

    void open(const QString &classTable);  // reads every category of the table
    void dropDown();                       // shows the tree under the edit
    void take(int row);                    // the record takes that category

    ui::DBTreeView *tree;
    db::Dataset categories;

private:
    db::Dataset *m_record;
    ui::DBButtonEdit *m_edit;
};
