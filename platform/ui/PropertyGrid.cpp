/*
 * Lays out one tree row per field: a caption in column 0 and a data-aware editor as the item
 * widget of column 1, placed under the category added last. m_editors and m_fields are kept
 * parallel, so setDataset binds row i's editor to field i. addRow reruns setDataset once a dataset
 * is set. The tree itself takes no focus or selection; the grid filters each editor's keys to move
 * the focus between rows.
 */
#include "PropertyGrid.h"

#include "DBEditors.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace ui {

PropertyGrid::PropertyGrid(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    header()->hide();
    setColumnWidth(0, 108);
    setRootIsDecorated(true);
    // Focus and selection live in the editors only, so no tree row ever becomes current.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    header()->setStretchLastSection(true);
}

void PropertyGrid::setDataset(db::Dataset *ds)
{
    m_ds = ds;
    // Each editor is bound through its own class, by the first cast that matches.
    for (int i = 0; i < m_editors.size(); ++i) {
        QWidget *e = m_editors[i];
        if (auto *x = qobject_cast<DBLineEdit *>(e))
            x->bind(ds, m_fields[i]);
        else if (auto *x = qobject_cast<DBButtonEdit *>(e))
            x->bind(ds, m_fields[i]);
        else if (auto *x = qobject_cast<DBCalcEdit *>(e))
            x->bind(ds, m_fields[i]);
        else if (auto *x = qobject_cast<DBDateEdit *>(e))
            x->bind(ds, m_fields[i]);
        else if (auto *x = qobject_cast<DBCheckBox *>(e))
            x->bind(ds, m_fields[i]);
        else if (auto *x = qobject_cast<DBComboBox *>(e))
            x->bind(ds, m_fields[i]);
        else if (auto *x = qobject_cast<DBSpinEdit *>(e))
            x->bind(ds, m_fields[i]);
    }
}

int PropertyGrid::addCategory(const QString &caption)
{
    m_category = new QTreeWidgetItem(this, {caption});
    m_category->setFirstColumnSpanned(true);
    QFont f = font();
    f.setBold(true);
    m_category->setFont(0, f);
    m_category->setExpanded(true);
    return indexOfTopLevelItem(m_category);
}

QWidget *PropertyGrid::addRow(const QString &caption, const QString &field, EditorKind kind, const QStringList &items)
{
    // The row height is read here, so setRowHeight affects only rows added afterwards.
    auto *item = m_category ? new QTreeWidgetItem(m_category, {caption}) : new QTreeWidgetItem(this, {caption});
    item->setSizeHint(0, QSize(0, m_rowHeight));
    QWidget *e = nullptr;
    switch (kind) {
    case EditorKind::CheckBox: e = new DBCheckBox(QString(), this); break;
    case EditorKind::ButtonEdit: e = new DBButtonEdit(this); break;
    case EditorKind::Calc: e = new DBCalcEdit(this); break;
    case EditorKind::Date: e = new DBDateEdit(this); break;
    case EditorKind::Spin: e = new DBSpinEdit(this); break;
    case EditorKind::Combo: {
        auto *c = new DBComboBox(this);
        c->addItems(items);
        e = c;
        break;
    }
    case EditorKind::Password: {
        auto *l = new DBLineEdit(this);
        l->setEchoMode(QLineEdit::Password);
        e = l;
        break;
    }
    case EditorKind::Text: e = new DBLineEdit(this); break;
    }
    e->setObjectName(field);
    e->installEventFilter(this);
    // An editable combo's keys arrive at its inner line edit, so that widget is filtered too.
    if (auto *c = qobject_cast<QComboBox *>(e); c && c->lineEdit())
        c->lineEdit()->installEventFilter(this);
    setItemWidget(item, 1, e);
    m_editors.append(e);
    m_fields.append(field);
    // Rebinds every editor, the new one included, to the dataset set earlier.
    if (m_ds)
        setDataset(m_ds);
    return e;
}

QWidget *PropertyGrid::editorOf(const QString &field) const
{
    // With a field used twice the first row wins; an unknown field gives null.
    const int i = m_fields.indexOf(field);
    return i < 0 ? nullptr : m_editors[i];
}

void PropertyGrid::focusRow(const QString &field)
{
    if (QWidget *e = editorOf(field))
        e->setFocus(Qt::OtherFocusReason);
}

bool PropertyGrid::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Tab || k == Qt::Key_Backtab) {
            QWidget *w = qobject_cast<QWidget *>(o);
            int i = -1;
            // The key may come from a child of an editor, such as a combo's line edit.
            for (int r = 0; r < m_editors.size() && i < 0; ++r)
                if (m_editors[r] == w || m_editors[r]->isAncestorOf(w))
                    i = r;
            if (i >= 0 && !m_editors.isEmpty()) {
                // leave the row (commits the value), then the next row
                const int step = k == Qt::Key_Backtab ? -1 : 1;
                // Wraps around: with three rows, Backtab on row 0 gives (0 - 1 + 3) % 3 = 2, and
                // Tab on row 2 gives 0. Returning true keeps the key from the editor.
                QWidget *next = m_editors[(i + step + m_editors.size()) % m_editors.size()];
                next->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QTreeWidget::eventFilter(o, e);
}

}  // namespace ui
