/*
 * Fills a drop-down tree from a category table and writes the chosen category into the host
 * record. open reads the table into categories, the tree shows it by id, parent_id and class_name,
 * and take copies the chosen row's id and name into class_id and class_name.
 */
#include "ClassDropDown.h"

#include "core/udm.h"

#include "platform/ui/DBEditors.h"
#include "platform/ui/DBTreeView.h"

ClassDropDown::ClassDropDown(QWidget *host, db::Dataset *record, ui::DBButtonEdit *edit)
    : QObject(host), tree(new ui::DBTreeView(host)), m_record(record), m_edit(edit)
{
    // Without frmDM, the categories dataset gets no connection.
    if (frmDM)
        categories.setConnection(&frmDM->FDConnection1);
    tree->setObjectName(QStringLiteral("dxDBTreeView1"));
    tree->setDropDown(true);
    tree->setDataset(&categories, QStringLiteral("id"), QStringLiteral("parent_id"), QStringLiteral("class_name"));
}

void ClassDropDown::open(const QString &classTable)
{
    categories.close();
    // The table name is quoted as an identifier because it cannot be a bound parameter.
    categories.open(QStringLiteral("select * from %1").arg(db::quoteName(classTable)));
}

void ClassDropDown::dropDown() { tree->dropDownBelow(m_edit, 0); }

void ClassDropDown::take(int row)
{
    // A negative row means nothing was chosen; the record and the tree are left as they are.
    if (row < 0)
        return;
    const QVariant id = categories.valueAt(row, categories.field(QStringLiteral("id")).index());
    const QVariant name = categories.valueAt(row, categories.field(QStringLiteral("class_name")).index());
    // The record is only put into edit when it is not already editing, so its pending changes
    // stay.
    if (!m_record->editing())
        m_record->edit();
    m_record->setValue(QStringLiteral("class_id"), id);
    m_record->setValue(QStringLiteral("class_name"), name);
    tree->hide();
}
