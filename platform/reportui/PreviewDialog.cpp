/*
 * Shows a report's prepared pages one at a time in a scrollable, zoomable view, with a toolbar for
 * printing, PDF export, page setup and navigation. Each navigation or zoom action only sets m_page
 * or m_zoom and calls refresh. refresh clamps the page index, points the PageView at that prepared
 * page, and resyncs the page box, the count label and the zoom combo. Page setup re-prepares the
 * report and then refreshes so the view picks up the new pages.
 */
#include "platform/reportui/PreviewDialog.h"

#include "platform/report/Error.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/reportui/PageSetupDialog.h"
#include "platform/reportui/ReportDialogs.h"
#include "platform/ui/Prompter.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

// Holds a pointer into the report's prepared page list, so refresh has to reset it after that list
// changes.
class PageView : public QWidget {
public:
    explicit PageView(QWidget *parent) : QWidget(parent) {}
    const PreparedPage *page = nullptr;
    double zoom = 1.0;

    void updateSize()
    {
        // With no page a 100 × 100 placeholder is used; the extra 20 pixels give the 10-pixel
        // border on each side drawn by paintEvent. For example, a 1000 × 1400 page at zoom 0.5
        // gives 520 × 720.
        QSizeF s = page ? page->sizePx() * zoom : QSizeF(100, 100);
        setFixedSize(s.toSize() + QSize(20, 20));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        if (!page)
            return;
        p.setRenderHint(QPainter::Antialiasing);
        // Translating before scaling keeps the border at 10 pixels whatever the zoom.
        p.translate(10, 10);
        p.scale(zoom, zoom);
        paintPage(p, *page);
    }
};

namespace {
// Percentages offered in the zoom combo and stepped through by zoom in and zoom out.
const int zoomSteps[] = {25, 50, 75, 100, 150, 200, 300, 400};
}

PreviewDialog::PreviewDialog(Report &report, QWidget *parent) : QDialog(parent), m_report(report)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("预览"));
    resize(900, 700);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    layout->addWidget(bar);
    auto add = [&](const char *name, const QString &text, auto slot) {
        QAction *a = bar->addAction(text, this, slot);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    add("actPrint", QStringLiteral("打印"), &PreviewDialog::btnPrintClick);
    add("actExport", QStringLiteral("导出 PDF"), &PreviewDialog::btnExportClick);
    add("actPageSetup", QStringLiteral("页面设置"), &PreviewDialog::btnPageSetupClick);
    bar->addSeparator();
    add("actZoomOut", QStringLiteral("缩小"), [this] {
        // Moves to the largest step below the current zoom; the 0.5 tolerance lets a zoom a hair
        // off a step count as that step. From 120% this goes to 100%, and at 25% or below nothing
        // happens.
        for (int i = int(std::size(zoomSteps)) - 1; i >= 0; --i)
            if (zoomSteps[i] < m_zoom * 100 - 0.5)
                return setZoom(zoomSteps[i] / 100.0);
    });
    cbZoom = new QComboBox(this);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    for (int z : zoomSteps)
        cbZoom->addItem(QStringLiteral("%1%").arg(z), z);
    bar->addWidget(cbZoom);
    connect(cbZoom, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { setZoom(cbZoom->itemData(i).toInt() / 100.0); });
    add("actZoomIn", QStringLiteral("放大"), [this] {
        for (int z : zoomSteps)
            if (z > m_zoom * 100 + 0.5)
                return setZoom(z / 100.0);
    });
    bar->addSeparator();
    add("actFirst", QStringLiteral("首页"), [this] { showPage(0); });
    add("actPrior", QStringLiteral("上一页"), [this] { showPage(m_page - 1); });
    edPage = new QLineEdit(this);
    edPage->setObjectName(QStringLiteral("edPage"));
    edPage->setFixedWidth(60);
    edPage->setValidator(new QIntValidator(1, 1000000, edPage));
    bar->addWidget(edPage);
    // The typed number is 1-based; refresh clamps it, so 999 on a five-page report shows page 5.
    connect(edPage, &QLineEdit::returnPressed, this, [this] { showPage(edPage->text().toInt() - 1); });
    lblPages = new QLabel(this);
    lblPages->setObjectName(QStringLiteral("lblPages"));
    bar->addWidget(lblPages);
    add("actNext", QStringLiteral("下一页"), [this] { showPage(m_page + 1); });
    // On an empty report this passes -1, which refresh turns into 0.
    add("actLast", QStringLiteral("末页"), [this] { showPage(int(m_report.preparedPages().size()) - 1); });
    bar->addSeparator();
    add("actClose", QStringLiteral("关闭"), &QDialog::accept);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_view = new PageView(m_scroll);
    m_view->setObjectName(QStringLiteral("pageView"));
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll, 1);
    refresh();
}

void PreviewDialog::refresh()
{
    const auto &pages = m_report.preparedPages();
    // Clamping here is what lets showPage and the buttons pass any index.
    m_page = pages.isEmpty() ? 0 : qBound(0, m_page, int(pages.size()) - 1);
    m_view->page = pages.isEmpty() ? nullptr : &pages.at(m_page);
    m_view->zoom = m_zoom;
    m_view->updateSize();
    edPage->setText(pages.isEmpty() ? QString() : QString::number(m_page + 1));
    lblPages->setText(QStringLiteral(" / %1 ").arg(pages.size()));
    // The combo follows only when the zoom matches a step (0.75 → 75); any other zoom leaves its
    // previous selection.
    int i = cbZoom->findData(int(m_zoom * 100 + 0.5));
    if (i >= 0)
        cbZoom->setCurrentIndex(i);
}

void PreviewDialog::setZoom(double zoom)
{
    // Zoom is kept between 10% and 800%.
    m_zoom = qBound(0.1, zoom, 8.0);
    refresh();
}

void PreviewDialog::showPage(int index)
{
    m_page = index;
    refresh();
}

void PreviewDialog::btnPrintClick()
{
    // A failed print shows the error's text; a cancelled print dialog just returns.
    try {
        printReport(m_report, this);
    } catch (const Error &e) {
        ui::Prompter::instance().warning(this, QStringLiteral("打印"), e.text());
    }
}

void PreviewDialog::btnExportClick()
{
    ui::FileChoice f = ui::Prompter::instance().saveFile(this, QStringLiteral("导出 PDF"), QString(),
                                                         QStringLiteral("PDF 文件|*.pdf"), QStringLiteral("pdf"));
    if (f.path.isEmpty())
        return;
    try {
        m_report.exportToPdf(f.path);
    } catch (const Error &e) {
        ui::Prompter::instance().warning(this, QStringLiteral("导出 PDF"), e.text());
    }
}

void PreviewDialog::btnPageSetupClick()
{
    // The dialog starts from the first page's settings and applies them to every page, so all
    // pages end up with the same paper and margins. A failed prepareReport has already shown its
    // own warning.
    auto &pages = m_report.pages();
    if (pages.empty())
        return;
    PageSetupDialog dialog(pages.front(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (auto &p : pages)
        dialog.applyTo(p);
    prepareReport(m_report, this);
    refresh();
}

}  // namespace report
