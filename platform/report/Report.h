#pragma once
// The report engine: a template (.fr3), datasets known by user name, prepared pages, preview, print,
// PDF export and the designer.

#include "platform/report/DataSource.h"
#include "platform/report/Prepared.h"
#include "platform/report/Template.h"

#include <QMap>
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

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
    QStringList dataSetNames() const { return m_dataSets.keys(); }
    DataSource *dataSet(const QString &userName) const;

    // Paginates the template into prepared pages; throws report::Error.
    void prepare();
    // prepare() that shows a failure in the warning box "报表"; true when prepared.
    bool prepareReport(QWidget *owner = nullptr);
    const QList<PreparedPage> &preparedPages() const { return m_prepared; }

    // Shows the prepared pages in the preview window (modal).
    void showPreparedReport(QWidget *parent = nullptr);
    // Prints the prepared pages through the printer dialog; true when the dialog was accepted.
    bool print(QWidget *parent = nullptr);
    // Prints the prepared pages on a printer that is set up already.
    void printTo(QPrinter &printer);
    // Writes the prepared pages to a PDF file; throws report::Error.
    void exportToPdf(const QString &path);
    // The designer, modal; it saves the template to fileName().
    void designReport(QWidget *parent = nullptr);

    // Replaceable dialogs (tests): the printer dialog returns whether it was accepted; the preview hook
    // takes the place of the preview window.
    static std::function<bool(QPrinter &printer, QWidget *parent)> printDialogHook;
    static std::function<void(Report &report, QWidget *parent)> previewHook;

private:
    struct Registered {
        DataSource *source = nullptr;
        Range range = Range::AllRecords;
    };
    Template m_template;
    QMap<QString, Registered> m_dataSets;
    QList<PreparedPage> m_prepared;
    QString m_fileName;
    friend class Engine;
};

}  // namespace report
