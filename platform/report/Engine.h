#pragma once
// Turns a template and its datasets into prepared pages: bands flow down the pages, page header and
// footer on every page, a master band per record of its dataset, detail bands per line of the current master.

#include "platform/report/Report.h"

#include <QDateTime>
#include <utility>
#include <vector>

namespace report {

class Engine {
public:
    explicit Engine(Report &report) : r(report), now(QDateTime::currentDateTime()) {}
    QList<PreparedPage> run();

    // What one report may prepare: placed bands and objects together, and pages. Beyond it the
    // prepare stops with report::Error instead of growing until the machine refuses.
    static constexpr qint64 MaxUnits = 5000000;
    static constexpr int MaxPages = 100000;

    // One piece of a text: a literal, or a value looked up when the band is placed.
    struct Segment {
        enum Type { Literal, Field, Date, Time, Page, TotalPages, Line } type = Literal;
        QString text;  // literal text, or the field name
        QString dataSet;
        DataSource *source = nullptr;
    };
    // Splits "text [expr] text" into segments; throws report::Error for an expression it cannot read.
    std::vector<Segment> compileText(const QString &text) const;
    std::vector<Segment> compileExpression(const QString &expression) const;

private:
    struct CompiledObject {
        const ReportObject *object;
        std::shared_ptr<const ObjectStyle> style;
        std::vector<Segment> segments;
        bool totalPages;  // prints [TotalPages#], filled in once the last page is known
    };
    struct CompiledBand {
        const Band *band = nullptr;
        std::vector<CompiledObject> objects;
        DataSource *source = nullptr;  // data bands
        QString dataSet;
        std::vector<CompiledBand *> details;
    };

    Report &r;
    QDateTime now;
    QList<PreparedPage> pages;
    std::vector<std::pair<int, int>> totalMarks;  // page and object index of the texts awaiting the page count
    const Page *page = nullptr;
    CompiledBand *header = nullptr, *footer = nullptr;
    double cursor = 0;
    int line = 0;
    qint64 units = 0;
    QMap<DataSource *, int> position;  // record each dataset is on while placing

    CompiledBand compile(const Band &band) const;
    QString resolve(const std::vector<Segment> &segments) const;
    QString format(const QVariant &v) const;
    void runPage(const Page &p);
    void startPage(CompiledBand *title);
    void endPage();
    void place(CompiledBand &band, bool mayBreak = true);
    void runData(CompiledBand &band);
    double limit() const;
};

}  // namespace report
