#pragma once
// A db::Dataset as a report dataset: its rows and fields, its current row; moving while a report
// runs moves the dataset, so that a detail set follows its master.

#include "platform/db/Dataset.h"
#include "platform/report/DataSource.h"

#include <QPointer>
#include <QStringList>

class ReportDataset : public report::DataSource {
public:
    explicit ReportDataset(db::Dataset *ds = nullptr) : m_ds(ds) {}
    void setDataSet(db::Dataset *ds) { m_ds = ds; }
    db::Dataset *dataSet() const { return m_ds; }
    // Fields a template never sees (passwords): left out of the names and read as empty.
    void setHiddenFields(const QStringList &names) { m_hidden = names; }
    const QStringList &hiddenFields() const { return m_hidden; }

    QStringList fieldNames() const override;
    int recordCount() const override;
    QVariant value(int record, const QString &field) const override;
    int currentRecord() const override;
    void setCurrentRecord(int record) override;

private:
    QPointer<db::Dataset> m_ds;
    QStringList m_hidden;
};
