/*
 * Serves a db::Dataset to the report engine by row index. Hidden names are matched without regard
 * to case. A missing or closed dataset reads as no rows, an empty value and current record -1. The
 * row being edited is read from its edit buffer, and setting the current record moves the dataset
 * itself.
 */
#include "core/ReportDataset.h"

QStringList ReportDataset::fieldNames() const
{
    QStringList names;
    if (m_ds)
        for (int i = 0; i < m_ds->fieldCount(); ++i)
            if (!m_hidden.contains(m_ds->field(i).name(), Qt::CaseInsensitive))
                names << m_ds->field(i).name();
    return names;
}

int ReportDataset::recordCount() const { return m_ds && m_ds->active() ? m_ds->recordCount() : 0; }

QVariant ReportDataset::value(int record, const QString &field) const
{
    if (!m_ds || !m_ds->active() || record < 0 || record >= m_ds->recordCount())
        return QVariant();
    if (m_hidden.contains(field, Qt::CaseInsensitive))
        return QVariant();
    db::Field *f = m_ds->findField(field);
    if (!f)
        return QVariant();
    // the edit buffer of the row being edited, as the window shows it
    if (record == m_ds->row() && m_ds->editing())
        return f->value();
    return m_ds->valueAt(record, f->index());
}

// recordCount() is zero when m_ds is null or closed, so m_ds->row() is read only for an open
// dataset with rows.
int ReportDataset::currentRecord() const { return recordCount() > 0 ? m_ds->row() : -1; }

void ReportDataset::setCurrentRecord(int record)
{
    if (recordCount() > 0 && record >= 0 && record < m_ds->recordCount() && record != m_ds->row())
        m_ds->moveTo(record);
}
