#include "DBTreeView.h"

#include <QFocusEvent>
#include <QHash>
#include <QHeaderView>
#include <QMouseEvent>

namespace ui {

namespace {
constexpr int RowRole = Qt::UserRole + 1;
constexpr int KeyRole = Qt::UserRole + 2;
}  // namespace

DBTreeView::DBTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    header()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(false);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *cur, QTreeWidgetItem *) { onCurrentItemChanged(cur); });
}

void DBTreeView::setDataset(db::Dataset *ds)
{
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    if (ds) {
        connect(ds, &db::Dataset::reset, this, &DBTreeView::reload);
        connect(ds, &db::Dataset::rowChanged, this, [this](int row) {
            for (QTreeWidgetItemIterator it(this); *it; ++it)
                if ((*it)->data(0, RowRole).toInt() == row && m_ds) {
                    const int li = m_ds->field(listField).index();
                    (*it)->setText(0, m_ds->valueAt(row, li).toString());
                }
        });
        connect(ds, &db::Dataset::rowInserted, this, &DBTreeView::reload);
        connect(ds, &db::Dataset::rowRemoved, this, &DBTreeView::reload);
    }
    reload();
}

void DBTreeView::reload()
{
    m_loading = true;
    clear();
    if (m_ds && m_ds->active()) {
        const db::Field *kf = m_ds->findField(keyField);
        const db::Field *pf = m_ds->findField(parentField);
        const db::Field *lf = m_ds->findField(listField);
        if (kf && lf) {
            const int n = m_ds->recordCount();
            QVector<QTreeWidgetItem *> items(n);
            QHash<QString, QTreeWidgetItem *> byKey;
            for (int r = 0; r < n; ++r) {
                auto *it = new QTreeWidgetItem;
                const QVariant key = m_ds->valueAt(r, kf->index());
                it->setText(0, m_ds->valueAt(r, lf->index()).toString());
                it->setData(0, RowRole, r);
                it->setData(0, KeyRole, key);
                items[r] = it;
                byKey.insert(key.toString(), it);
            }
            for (int r = 0; r < n; ++r) {
                const QVariant parent = pf ? m_ds->valueAt(r, pf->index()) : QVariant();
                QTreeWidgetItem *p = parent.isNull() ? nullptr : byKey.value(parent.toString());
                // a row that names itself or one of its own nodes below stays at the top
                for (QTreeWidgetItem *up = p; up; up = up->parent())
                    if (up == items[r]) {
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
    followDataset();
}

QTreeWidgetItem *DBTreeView::itemOfKey(const QVariant &key) const
{
    for (QTreeWidgetItemIterator it(const_cast<DBTreeView *>(this)); *it; ++it)
        if ((*it)->data(0, KeyRole).toString() == key.toString())
            return *it;
    return nullptr;
}

QVariant DBTreeView::keyOf(const QTreeWidgetItem *item) const { return item ? item->data(0, KeyRole) : QVariant(); }

int DBTreeView::rowOf(const QTreeWidgetItem *item) const { return item ? item->data(0, RowRole).toInt() : -1; }

void DBTreeView::followDataset()
{
    if (!m_ds || !m_ds->active() || m_ds->isEmpty())
        return;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->data(0, RowRole).toInt() == m_ds->row()) {
            m_loading = true;
            setCurrentItem(*it);
            m_loading = false;
            return;
        }
}

void DBTreeView::onCurrentItemChanged(QTreeWidgetItem *cur)
{
    if (m_loading || !cur || !m_ds || !m_ds->active())
        return;
    const int row = rowOf(cur);
    if (row >= 0 && row < m_ds->recordCount() && row != m_ds->row())
        m_ds->moveTo(row);
}

void DBTreeView::focusOutEvent(QFocusEvent *e)
{
    QTreeWidget::focusOutEvent(e);
    // a popup of the tree's own (its scroll bar's menu) is no leaving
    if (e->reason() != Qt::PopupFocusReason)
        emit exited();
}

void DBTreeView::mouseDoubleClickEvent(QMouseEvent *e)
{
    QTreeWidgetItem *it = itemAt(e->position().toPoint());
    QTreeWidget::mouseDoubleClickEvent(e);
    if (!it)
        return;
    setCurrentItem(it);
    onCurrentItemChanged(it);
    emit nodeDoubleClicked(it);
}

}  // namespace ui
