/*
 * Builds a QTreeWidget from a dataset's rows and keeps the selection and the dataset's current row
 * in step. Each item carries its dataset row and key in two user roles, and all lookups (key to
 * item, item to row) read those roles rather than a separate map. reload rebuilds every node on
 * reset, insert and remove, while a row change only retitles the matching items. m_loading marks
 * selections the tree makes itself, so the currentItemChanged handler does not move the dataset
 * back; keyChanged emits currentKeyChanged only when the key really differs.
 */
#include "DBTreeView.h"

#include <QFocusEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

namespace ui {

namespace {
// Roles past Qt::UserRole hold each item's dataset row and its key value.
constexpr int RowRole = Qt::UserRole + 1;
constexpr int KeyRole = Qt::UserRole + 2;
}  // namespace

DBTreeView::DBTreeView(QWidget *parent) : QTreeWidget(parent)
{
    // One column, no header, read-only, single selection; a double click selects rather than
    // expands.
    setColumnCount(1);
    header()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(false);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *cur, QTreeWidgetItem *) { onCurrentItemChanged(cur); });
}

void DBTreeView::setDataset(db::Dataset *ds, const QString &key, const QString &parent, const QString &list)
{
    keyField = key;
    parentField = parent;
    listField = list;
    setDataset(ds);
}

void DBTreeView::setDataset(db::Dataset *ds)
{
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    if (ds) {
        connect(ds, &db::Dataset::reset, this, &DBTreeView::reload);
        // A changed row only updates its item's text; the parent field is not read again, so a
        // changed parent moves nothing until the next reload.
        connect(ds, &db::Dataset::rowChanged, this, [this](int row) {
            for (QTreeWidgetItemIterator it(this); *it; ++it)
                if ((*it)->data(0, RowRole).toInt() == row && m_ds) {
                    const int li = m_ds->field(listField).index();
                    (*it)->setText(0, m_ds->valueAt(row, li).toString());
                }
        });
        connect(ds, &db::Dataset::rowInserted, this, &DBTreeView::reload);
        connect(ds, &db::Dataset::rowRemoved, this, &DBTreeView::reload);
        connect(ds, &db::Dataset::currentChanged, this, [this] {
            if (m_follow)
                followDataset();
        });
    }
    reload();
}

void DBTreeView::reload()
{
    // Held during clear and rebuild so the currentItemChanged signals they raise do not move the
    // dataset.
    m_loading = true;
    clear();
    if (m_ds && m_ds->active()) {
        const db::Field *kf = m_ds->findField(keyField);
        const db::Field *pf = m_ds->findField(parentField);
        const db::Field *lf = m_ds->findField(listField);
        // Without a key or list field the tree stays empty; without a parent field every row
        // becomes a top node.
        if (kf && lf) {
            QIcon icon;
            icon.addPixmap(style()->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16), QIcon::Normal);
            icon.addPixmap(style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
            const int n = m_ds->recordCount();
            // Two passes: every item is made first so a row can find a parent row that comes after
            // it. Keys are compared as text, so key 5 and parent "5" match, and a duplicate key
            // maps to its last row.
            QVector<QTreeWidgetItem *> items(n);
            QHash<QString, QTreeWidgetItem *> byKey;
            for (int r = 0; r < n; ++r) {
                auto *it = new QTreeWidgetItem;
                const QVariant key = m_ds->valueAt(r, kf->index());
                it->setText(0, m_ds->valueAt(r, lf->index()).toString());
                it->setData(0, RowRole, r);
                it->setData(0, KeyRole, key);
                it->setIcon(0, icon);
                items[r] = it;
                byKey.insert(key.toString(), it);
            }
            for (int r = 0; r < n; ++r) {
                const QVariant parent = pf ? m_ds->valueAt(r, pf->index()) : QVariant();
                // A null parent, or one not among the keys, gives a top node.
                QTreeWidgetItem *p = parent.isNull() ? nullptr : byKey.value(parent.toString());
                // a row that names itself or one of its own nodes below stays at the top
                for (QTreeWidgetItem *up = p; up; up = up->parent())
                    if (up == items[r]) {
                        // For rows A (parent B) and B (parent A): A goes under B first, then B
                        // finds itself above A and becomes a top node.
                        p = nullptr;
                        break;
                    }
                if (p)
                    p->addChild(items[r]);
                else
                    addTopLevelItem(items[r]);
            }
        }
    }
    m_loading = false;
    // After a rebuild the selection is restored from the dataset's current row.
    if (m_follow)
        followDataset();
}

QTreeWidgetItem *DBTreeView::itemOfKey(const QVariant &key) const
{
    // Invalid and null keys match nothing.
    if (!key.isValid() || key.isNull())
        return nullptr;
    // A linear walk over every node, comparing keys as text.
    for (QTreeWidgetItemIterator it(const_cast<DBTreeView *>(this)); *it; ++it)
        if ((*it)->data(0, KeyRole).toString() == key.toString())
            return *it;
    return nullptr;
}

QVariant DBTreeView::keyOf(const QTreeWidgetItem *item) const { return item ? item->data(0, KeyRole) : QVariant(); }

int DBTreeView::rowOf(const QTreeWidgetItem *item) const { return item ? item->data(0, RowRole).toInt() : -1; }

int DBTreeView::rowOfKey(const QVariant &key) const { return rowOf(itemOfKey(key)); }

void DBTreeView::followDataset()
{
    // An empty or inactive dataset has no current row, so nothing is selected.
    if (!m_ds || !m_ds->active() || m_ds->isEmpty())
        return;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->data(0, RowRole).toInt() == m_ds->row()) {
            // Held so selecting the node does not move the dataset back; keyChanged is then called
            // here because the handler returned early.
            m_loading = true;
            setCurrentItem(*it);
            m_loading = false;
            keyChanged();
            return;
        }
}

void DBTreeView::setFollow(bool on)
{
    m_follow = on;
    if (on)
        followDataset();
}

void DBTreeView::selectKey(const QVariant &key)
{
    if (QTreeWidgetItem *it = itemOfKey(key))
        setCurrentItem(it);
}

QStringList DBTreeView::nodeTexts() const
{
    QStringList out;
    for (QTreeWidgetItemIterator it(const_cast<DBTreeView *>(this)); *it; ++it)
        out << (*it)->text(0);
    return out;
}

QString DBTreeView::pathOf(const QVariant &key) const
{
    QStringList parts;
    for (QTreeWidgetItem *it = itemOfKey(key); it; it = it->parent())
        parts.prepend(it->text(0));
    return parts.join(QLatin1Char('/'));
}

void DBTreeView::onCurrentItemChanged(QTreeWidgetItem *cur)
{
    // Does nothing while the tree is held or not following; with follow off, currentKeyChanged is
    // not emitted for a changed selection.
    if (m_loading || !cur || !m_ds || !m_ds->active() || !m_follow)
        return;
    const int row = rowOf(cur);
    // Rows out of range are not moved to, and moving to the current row is skipped, but keyChanged
    // still runs.
    if (row >= 0 && row < m_ds->recordCount() && row != m_ds->row()) {
        m_loading = true;
        // moveTo may throw; the flag is reset before the exception goes on so the tree is not left
        // held.
        try {
            m_ds->moveTo(row);
        } catch (...) {
            m_loading = false;
            throw;
        }
        m_loading = false;
    }
    keyChanged();
}

void DBTreeView::keyChanged()
{
    const QVariant key = currentKey();
    // Validity and text are compared, so selecting another node with the same key emits nothing.
    if (key.isValid() == m_lastKey.isValid() && key.toString() == m_lastKey.toString())
        return;
    m_lastKey = key;
    emit currentKeyChanged(key);
}

void DBTreeView::setDropDown(bool on)
{
    m_dropDown = on;
    if (on)
        hide();
}

void DBTreeView::dropDownBelow(QWidget *edit, int gap, int height)
{
    QWidget *host = parentWidget();
    // Inside a parent the position is in the parent's coordinates; a tree with no parent uses
    // screen coordinates.
    const QPoint at = host ? edit->mapTo(host, QPoint(0, edit->height() + gap))
                           : edit->mapToGlobal(QPoint(0, edit->height() + gap));
    int h = height;
    // The height is clamped to the room below the edit, never under 80: height 260 at y 500 in a
    // 640-high host gives 140, at y 600 gives 80.
    if (host)
        h = qMax(80, qMin(height, host->height() - at.y()));
    setGeometry(at.x(), at.y(), edit->width(), h);
    show();
    raise();
    expandAll();
    setFocus(Qt::PopupFocusReason);
}

void DBTreeView::focusOutEvent(QFocusEvent *e)
{
    QTreeWidget::focusOutEvent(e);
    // a popup of the tree's own (its scroll bar's menu) is no leaving
    if (e->reason() != Qt::PopupFocusReason) {
        // Only a drop-down tree hides; exited is emitted in both uses.
        if (m_dropDown)
            hide();
        emit exited();
    }
}

void DBTreeView::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The item under the pointer is read before the base handler runs. The dataset is then moved
    // explicitly, so the row is current when nodeDoubleClicked is emitted even if setCurrentItem
    // raised no change.
    QTreeWidgetItem *it = itemAt(e->position().toPoint());
    QTreeWidget::mouseDoubleClickEvent(e);
    if (!it)
        return;
    setCurrentItem(it);
    onCurrentItemChanged(it);
    emit nodeDoubleClicked(it);
}

void DBTreeView::keyPressEvent(QKeyEvent *e)
{
    // Escape only hides a drop-down tree; otherwise the key goes to the base class.
    if (m_dropDown && e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

}  // namespace ui
