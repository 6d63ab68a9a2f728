/*
 * Entry points to prepare, preview, print and design a report. DialogHooks' static functions, when
 * set, replace the preview window and the print dialog. prepareReport and printReport report
 * failure by return value, the first after warning the user with the Error's text; printReportTo
 * throws Error instead.
 */
#include "platform/reportui/ReportDialogs.h"

#include "platform/report/Error.h"
#include "platform/report/Report.h"
#include "platform/reportui/DesignerDialog.h"
#include "platform/reportui/PreviewDialog.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Prompter.h"

#include <QPrintDialog>
#include <QPrinter>

namespace report {

// Empty unless a caller assigns them, in which case they are used instead of the built-in dialogs.
std::function<bool(QPrinter &, QWidget *)> DialogHooks::printDialog;
std::function<void(Report &, QWidget *)> DialogHooks::preview;

bool prepareReport(Report &report, QWidget *owner)
{
    try {
        // The busy cursor lives only inside the try block, so it is restored even when prepare
        // throws.
        const ui::BusyCursor busy;
        report.prepare();
        return true;
    } catch (const Error &e) {
        ui::Prompter::instance().warning(owner, QStringLiteral("报表"), e.text());
        return false;
    }
}

void showPreparedReport(Report &report, QWidget *parent)
{
    if (DialogHooks::preview) {
        DialogHooks::preview(report, parent);
        return;
    }
    PreviewDialog dialog(report, parent);
    dialog.exec();
}

bool showPrintDialog(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    return dialog.exec() == QDialog::Accepted;
}

void printReportTo(const Report &report, QPrinter &printer)
{
    // By default every prepared page is printed, counted from 0. A dialog page range is converted
    // to 0-based: pages 2 to 4 of 10 give 1..3, with the end capped at the last page and not
    // placed before the start.
    int from = 0, to = int(report.preparedPages().size()) - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = qMin(to, qMax(from, printer.toPage() - 1));
    }
    // The painting outcome is turned into an Error for the two failure cases.
    switch (report.paintTo(printer, printer.resolution(), from, to)) {
    case Report::Painted: break;
    case Report::NotBegun: throw Error(QStringLiteral("无法开始打印"));
    case Report::PageFailed: throw Error(QStringLiteral("打印失败"));
    }
}

bool printReport(Report &report, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    // The full page range is preset so the print dialog starts with every prepared page.
    printer.setFromTo(1, int(report.preparedPages().size()));
    const bool accepted = DialogHooks::printDialog ? DialogHooks::printDialog(printer, parent)
                                                   : showPrintDialog(printer, parent);
    if (!accepted)
        return false;
    const ui::BusyCursor busy;
    printReportTo(report, printer);
    return true;
}

void designReport(Report &report, QWidget *parent)
{
    DesignerDialog dialog(report, parent);
    dialog.exec();
}

}  // namespace report
