#pragma once
// Writers of a grid's rows as CSV (UTF-8), XLSX (libxlsxwriter) and XLS (BIFF8 workbook in an OLE2
// compound file of our own). Every writer throws std::runtime_error when the file cannot be written.

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>

namespace ui {

// The table to write: a caption row, then rows of cells; a group row holds only its text.
class ExportSource {
public:
    virtual ~ExportSource() = default;
    virtual int columnCount() const = 0;
    virtual QString caption(int column) const = 0;
    virtual int width(int column) const = 0;  // pixels
    virtual int rowCount() const = 0;
    virtual bool isGroupRow(int row) const = 0;
    virtual QString groupText(int row) const = 0;
    // Native value: numbers, dates, Booleans, text; invalid or null: an empty cell.
    virtual QVariant value(int row, int column) const = 0;
    virtual QString text(int row, int column) const = 0;  // as shown
    // The caption of the band over a column; empty for every column: no band row above the captions.
    virtual QString band(int) const { return {}; }
};

// The runs of neighbouring columns under one band: first column and count; none without bands.
struct BandRun {
    int first;
    int count;
    QString caption;
};
QVector<BandRun> bandRuns(const ExportSource &src);

void writeCsv(const ExportSource &src, const QString &path);
void writeXlsx(const ExportSource &src, const QString &path);
void writeXls(const ExportSource &src, const QString &path);  // more than 65535 rows go on to further sheets

// The calendar day and time of a date or date-time cell; hasTime false for a date or a midnight.
struct CellDate {
    QDate date;
    QTime time;
    bool hasTime;
};
CellDate cellDate(const QVariant &v);

// The stream bytes of a compound file holding one stream (used by the XLS writer).
QByteArray compoundFile(const QString &streamName, QByteArray stream);

}  // namespace ui
