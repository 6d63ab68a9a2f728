#pragma once
// What a report reads its data through. The print window adapts its datasets to this; the engine knows
// nothing else about where the records come from.

#include <QList>
#include <QStringList>
#include <QVariant>

namespace report {

class DataSource {
public:
    virtual ~DataSource() = default;
    virtual QStringList fieldNames() const = 0;
    virtual int recordCount() const = 0;
    // record from 0 to recordCount() - 1; field as named by fieldNames()
    virtual QVariant value(int record, const QString &field) const = 0;
    // the record the user is on; -1 when there is none
    virtual int currentRecord() const = 0;
    // Moves to a record while the report runs, so that data tied to it (a detail set) follows.
    virtual void setCurrentRecord(int record) { Q_UNUSED(record) }
};

// Records held in memory.
class MemorySource : public DataSource {
public:
    explicit MemorySource(QStringList fields = {}) : m_fields(std::move(fields)) {}
    void setFields(const QStringList &fields) { m_fields = fields; }
    void append(const QVariantList &row) { m_rows.append(row); }
    void clear() { m_rows.clear(); }

    QStringList fieldNames() const override { return m_fields; }
    int recordCount() const override { return int(m_rows.size()); }
    QVariant value(int record, const QString &field) const override
    {
        int col = int(m_fields.indexOf(field));
        if (record < 0 || record >= m_rows.size() || col < 0 || col >= m_rows.at(record).size())
            return QVariant();
        return m_rows.at(record).at(col);
    }
    int currentRecord() const override { return m_rows.isEmpty() ? -1 : qBound(0, m_current, int(m_rows.size()) - 1); }
    void setCurrentRecord(int record) override { m_current = record; }

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
    int m_current = 0;
};

}  // namespace report
