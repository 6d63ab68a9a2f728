#pragma once
// The report engine's modal windows: a failed prepare in a box, the preview, the printer dialog, the designer.

#include <QWidget>
#include <functional>

class QPrinter;

namespace report {

class Report;

// report.prepare() that shows a failure in the warning box "报表"; true when prepared.
bool prepareReport(Report &report, QWidget *owner = nullptr);
// The prepared pages in the preview window (modal).
void showPreparedReport(Report &report, QWidget *parent = nullptr);
// The prepared pages through the printer dialog; true when the dialog was accepted. Throws report::Error.
bool printReport(Report &report, QWidget *parent = nullptr);
// The prepared pages on a printer that is set up already (its page range is kept). Throws report::Error.
void printReportTo(const Report &report, QPrinter &printer);
// The designer, modal; it saves the template to report.fileName().
void designReport(Report &report, QWidget *parent = nullptr);

// The standard printer dialog; true when accepted.
bool showPrintDialog(QPrinter &printer, QWidget *parent);

// Replaceable dialogs (tests): the printer dialog returns whether it was accepted; the preview hook
// takes the place of the preview window.
struct DialogHooks {
    static std::function<bool(QPrinter &printer, QWidget *parent)> printDialog;
    static std::function<void(Report &report, QWidget *parent)> preview;
};

}  // namespace report
