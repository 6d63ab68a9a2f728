#include "DBTreeView.h"

#include "platform/db/Dataset.h"

#include <QFocusEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>

namespace ui {

namespace {
constexpr int KeyRole = Qt::UserRole + 1;
}

DBTreeView::DBTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *cur) { onCurrentItemChanged(cur); });
}

void DBTreeView::setDataset(db::Dataset *ds, const QString &keyField, const QString &parentField,
                            const QString &textField)
{
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    m_key = keyField;
    m_parent = parentField;
    m_text = textField;
    if (ds) {
        connect(ds, &db::Dataset::reset, this, &DBTreeView::rebuild);
        connect(ds, &db::Dataset::rowInserted, this, &DBTreeView::rebuild);
        connect(ds, &db::Dataset::rowRemoved, this, &DBTreeView::rebuild);
        connect(ds, &db::Dataset::rowChanged, this, [this] {
            if (m_ds && !m_ds->editing())
                rebuild();
        });
        connect(ds, &db::Dataset::currentChanged, this, [this] { onDatasetCurrentChanged(); });
    }
    rebuild();
}

void DBTreeView::rebuild()
{
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    clear();
    if (m_ds && m_ds->active()) {
        const int k = m_ds->field(m_key).index();
        const int p = m_ds->field(m_parent).index();
        const int t = m_ds->field(m_text).index();
        const QIcon node = style()->standardIcon(QStyle::SP_DirClosedIcon);
        const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
        QIcon icon;
        icon.addPixmap(node.pixmap(16), QIcon::Normal, QIcon::Off);
        icon.addPixmap(open.pixmap(16), QIcon::Selected, QIcon::Off);
        QHash<QString, QTreeWidgetItem *> byKey;
        QVector<QTreeWidgetItem *> items;
        for (int r = 0; r < m_ds->recordCount(); ++r) {
            auto *it = new QTreeWidgetItem(QStringList{m_ds->valueAt(r, t).toString()});
            it->setData(0, KeyRole, m_ds->valueAt(r, k));
            it->setIcon(0, icon);
            byKey.insert(m_ds->valueAt(r, k).toString(), it);
            items << it;
        }
        for (int r = 0; r < items.size(); ++r) {
            const QVariant parentKey = m_ds->valueAt(r, p);
            QTreeWidgetItem *parent = parentKey.isNull() ? nullptr : byKey.value(parentKey.toString());
            if (parent && parent != items[r])
                parent->addChild(items[r]);
            else
                addTopLevelItem(items[r]);
        }
    }
    m_syncing = wasSyncing;
    if (m_follow)
        onDatasetCurrentChanged();
}

void DBTreeView::setFollow(bool on)
{
    m_follow = on;
    if (on)
        onDatasetCurrentChanged();
}

QTreeWidgetItem *DBTreeView::itemOf(const QVariant &key) const
{
    if (!key.isValid() || key.isNull())
        return nullptr;
    for (QTreeWidgetItemIterator it(const_cast<DBTreeView *>(this)); *it; ++it)
        if ((*it)->data(0, KeyRole).toString() == key.toString())
            return *it;
    return nullptr;
}

QVariant DBTreeView::currentKey() const
{
    QTreeWidgetItem *it = currentItem();
    return it ? it->data(0, KeyRole) : QVariant();
}

int DBTreeView::rowOfKey(const QVariant &key) const
{
    if (!m_ds || !m_ds->active() || !key.isValid())
        return -1;
    const int k = m_ds->field(m_key).index();
    for (int r = 0; r < m_ds->recordCount(); ++r)
        if (m_ds->valueAt(r, k).toString() == key.toString())
            return r;
    return -1;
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
    for (QTreeWidgetItem *it = itemOf(key); it; it = it->parent())
        parts.prepend(it->text(0));
    return parts.join(QLatin1Char('/'));
}

void DBTreeView::selectKey(const QVariant &key)
{
    if (QTreeWidgetItem *it = itemOf(key))
        setCurrentItem(it);
}

void DBTreeView::onCurrentItemChanged(QTreeWidgetItem *cur)
{
    if (m_syncing)
        return;
    const QVariant key = cur ? cur->data(0, KeyRole) : QVariant();
    if (m_follow && m_ds && !m_dropDown) {
        const int r = rowOfKey(key);
        if (r >= 0 && r != m_ds->row()) {
            m_syncing = true;
            try {
                m_ds->moveTo(r);
            } catch (...) {
                m_syncing = false;
                throw;
            }
            m_syncing = false;
        }
    }
    if (key.toString() != m_lastKey.toString() || key.isValid() != m_lastKey.isValid()) {
        m_lastKey = key;
        if (m_follow)
            emit currentKeyChanged(key);
    }
}

void DBTreeView::onDatasetCurrentChanged()
{
    if (m_syncing || !m_follow || !m_ds || !m_ds->active() || m_ds->row() < 0)
        return;
    const QVariant key = m_ds->valueAt(m_ds->row(), m_ds->field(m_key).index());
    QTreeWidgetItem *it = itemOf(key);
    if (it && it != currentItem())
        setCurrentItem(it);
    else if (it && key.toString() != m_lastKey.toString())
        onCurrentItemChanged(it);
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
    const QPoint at = host ? edit->mapTo(host, QPoint(0, edit->height() + gap)) : edit->mapToGlobal(QPoint(0, edit->height() + gap));
    int h = height;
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
    if (m_dropDown && e->reason() != Qt::PopupFocusReason)
        hide();
}

void DBTreeView::mouseDoubleClickEvent(QMouseEvent *e)
{
    QTreeWidget::mouseDoubleClickEvent(e);
    if (QTreeWidgetItem *it = currentItem())
        emit nodeDoubleClicked(rowOfKey(it->data(0, KeyRole)));
}

void DBTreeView::keyPressEvent(QKeyEvent *e)
{
    if (m_dropDown && e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

}  // namespace ui
