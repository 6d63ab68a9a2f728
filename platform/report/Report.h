#pragma once
// The report engine: a template (.fr3), datasets known by user name, prepared pages, painting them on a
// paged device and PDF export. Its windows (preview, printer dialog, designer) are in platform/reportui.

#include "platform/report/DataSource.h"
#include "platform/report/Prepared.h"
#include "platform/report/Template.h"

#include <QMap>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

namespace report {

enum class Range { AllRecords, CurrentRecord };

class Report {
public:
    Report();

    // Template. Loading replaces the pages; registered datasets stay. Errors throw report::Error.
    void loadFromFile(const QString &path);
    void loadFromBytes(const QByteArray &bytes);
    void saveToFile(const QString &path);
    QByteArray saveToBytes() const;
    QString fileName() const { return m_fileName; }  // the file last loaded or saved
    void clear();

    Template &design() { return m_template; }
    const Template &design() const { return m_template; }
    std::deque<Page> &pages() { return m_template.pages; }

    // Building in code; references stay valid while only more is added.
    Page &addPage();  // A4 portrait, margins 10 mm
    Band &addBand(Page &page, BandKind kind, double top, double height, const QString &dataSetName = QString());
    ReportObject &addText(Band &band, double left, double top, double width, double height,
                          const QString &text = QString());
    ReportObject &addLine(Band &band, double left, double top, double width, double height);
    ReportObject &addPicture(Band &band, double left, double top, double width, double height);
    ReportObject &addBarcode(Band &band, double left, double top, double width, double height,
                             const QString &barType = QStringLiteral("bcCode128"));

    // Datasets by user name (not owned); the range is a property of the registration, not of the file.
    void registerDataSet(const QString &userName, DataSource *source, Range range = Range::AllRecords);
    void setRange(const QString &userName, Range range);
    void unregisterDataSet(const QString &userName);
    QStringList dataSetNames() const { return m_order; }  // in the order registered
    DataSource *dataSet(const QString &userName) const;

    // Paginates the template into prepared pages; throws report::Error.
    void prepare();
    const QList<PreparedPage> &preparedPages() const { return m_prepared; }

    // Paints prepared pages from..to (indexes; to -1: the last) on device, each page sized as laid out;
    // resolution is the device's dots per inch.
    enum PaintResult { Painted, NotBegun, PageFailed };
    PaintResult paintTo(QPagedPaintDevice &device, int resolution, int from = 0, int to = -1) const;
    // Writes the prepared pages to a PDF file; throws report::Error.
    void exportToPdf(const QString &path);

private:
    struct Registered {
        DataSource *source = nullptr;
        Range range = Range::AllRecords;
    };
    Template m_template;
    QMap<QString, Registered> m_dataSets;
    QStringList m_order;
    QList<PreparedPage> m_prepared;
    QString m_fileName;
    friend class Engine;
};

}  // namespace report
