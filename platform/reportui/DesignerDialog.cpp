/*
 * Builds the designer window around a report: toolbar actions to save, add and remove bands and
 * objects, and close, a page chooser, a scrolling DesignCanvas and a DesignerPanel that edits the
 * selection. Canvas and panel hold pointers into the report's page, band and object deques, so
 * each removal clears the canvas selection before erasing. Changes from either side set a modified
 * flag, and accept, reject and closing the window all pass through done, which offers to save
 * first.
 */
#include "platform/reportui/DesignerDialog.h"

#include "platform/reportui/DesignCanvas.h"
#include "platform/reportui/DesignerPanel.h"
#include "platform/report/Error.h"
#include "platform/report/Report.h"
#include "platform/ui/Prompter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

DesignerDialog::DesignerDialog(Report &report, QWidget *parent) : QDialog(parent), m_report(report)
{
    setObjectName(QStringLiteral("frmDesigner"));
    setWindowTitle(QStringLiteral("报表设计"));
    resize(1200, 800);
    // At least one page must exist because the canvas is given pages().front() below.
    if (m_report.pages().empty())
        m_report.addPage();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    layout->addWidget(bar);
    // Creates a toolbar action with the given object name and connects it to slot, which may be a
    // member function or a lambda.
    auto add = [&](const char *name, const QString &text, auto slot) {
        QAction *a = bar->addAction(text, this, slot);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    add("actSave", QStringLiteral("保存"), &DesignerDialog::save);
    bar->addSeparator();
    auto *bandMenu = new QMenu(this);
    bandMenu->setObjectName(QStringLiteral("mnuAddBand"));
    for (BandKind k : {BandKind::ReportTitle, BandKind::PageHeader, BandKind::MasterData, BandKind::DetailData,
                       BandKind::PageFooter, BandKind::ReportSummary}) {
        QAction *a = bandMenu->addAction(bandCaption(k), this, [this, k] { addBand(k); });
        // Drops the first four characters of the band class name: TfrxMasterData gives
        // actAddMasterData.
        a->setObjectName(QStringLiteral("actAdd") + bandClassName(k).mid(4));
    }
    auto *bandButton = new QToolButton(this);
    bandButton->setObjectName(QStringLiteral("btnAddBand"));
    bandButton->setText(QStringLiteral("添加数据带"));
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(bandButton);
    add("actRemoveBand", QStringLiteral("删除数据带"), &DesignerDialog::removeBand);
    bar->addSeparator();
    add("actAddText", QStringLiteral("文本"), [this] { addObject(ObjectKind::Text); });
    add("actAddLine", QStringLiteral("线条"), [this] { addObject(ObjectKind::Line); });
    add("actAddPicture", QStringLiteral("图片"), [this] { addObject(ObjectKind::Picture); });
    add("actAddBarcode", QStringLiteral("条码"), [this] { addObject(ObjectKind::Barcode); });
    add("actRemoveObject", QStringLiteral("删除对象"), &DesignerDialog::removeObject);
    bar->addSeparator();
    cbPage = new QComboBox(this);
    cbPage->setObjectName(QStringLiteral("cbPage"));
    for (const auto &p : m_report.pages())
        cbPage->addItem(p.name);
    bar->addWidget(cbPage);
    bar->addSeparator();
    add("actClose", QStringLiteral("关闭"), &QDialog::accept);

    auto *body = new QHBoxLayout;
    layout->addLayout(body, 1);
    auto *scroll = new QScrollArea(this);
    m_canvas = new DesignCanvas(scroll);
    scroll->setWidget(m_canvas);
    body->addWidget(scroll, 1);
    // The canvas starts on the first page, matching the combo box's first entry.
    m_canvas->setPage(&m_report.pages().front());
    m_panel = new DesignerPanel(m_report, m_canvas, this);
    m_panel->setFixedWidth(330);
    body->addWidget(m_panel);
    connect(m_canvas, &DesignCanvas::selectionChanged, m_panel, &DesignerPanel::load);
    // A drag changes position or size, so the panel reloads its fields before the report is marked
    // modified.
    connect(m_canvas, &DesignCanvas::changed, this, [this] {
        m_panel->load();
        setModified();
    });
    connect(m_panel, &DesignerPanel::changed, this, &DesignerDialog::setModified);
    connect(cbPage, qOverload<int>(&QComboBox::activated), this, &DesignerDialog::showPage);
}

void DesignerDialog::showPage(int index)
{
    auto &pages = m_report.pages();
    // An out-of-range index is ignored.
    if (index >= 0 && index < int(pages.size()))
        m_canvas->setPage(&pages[size_t(index)]);
}

void DesignerDialog::setModified()
{
    m_modified = true;
    m_canvas->update();
}

void DesignerDialog::addBand(BandKind kind)
{
    Page *page = m_canvas->page();
    double top = 0;
    // Places the new band 20 pixels below the lowest one: with bands spanning 0 to 30 and 50 to 70
    // the new top is 90; on an empty page it is 0.
    for (const auto &b : page->bands)
        top = qMax(top, b.top + b.height + 20);
    const bool data = kind == BandKind::MasterData || kind == BandKind::DetailData;
    QString dataSet;
    if (data && !m_report.dataSetNames().isEmpty()) {
        // the caller registers the master's dataset first and the detail's second
        const QStringList names = m_report.dataSetNames();
        // With data sets A and B a master band gets A and a detail band gets B; with only A both
        // get A.
        dataSet = kind == BandKind::DetailData && names.size() > 1 ? names.at(1) : names.first();
    }
    // Data bands start 20 pixels high, the others 30.
    Band &b = m_report.addBand(*page, kind, top, data ? 20 : 30, dataSet);
    m_canvas->updateSize();
    m_canvas->select(&b, nullptr);
    setModified();
}

void DesignerDialog::removeBand()
{
    Page *page = m_canvas->page();
    Band *band = m_canvas->selectedBand();
    if (!band)
        return;
    // The band is found by address since the canvas holds only a pointer; the selection is cleared
    // before erase because erasing from a deque can invalidate pointers into it.
    for (auto it = page->bands.begin(); it != page->bands.end(); ++it)
        if (&*it == band) {
            m_canvas->select(nullptr, nullptr);
            page->bands.erase(it);
            break;
        }
    m_canvas->updateSize();
    setModified();
}

void DesignerDialog::addObject(ObjectKind kind)
{
    Page *page = m_canvas->page();
    Band *band = m_canvas->selectedBand();
    if (!band) {
        if (page->bands.empty()) {
            ui::Prompter::instance().info(this, QStringLiteral("报表设计"), QStringLiteral("请先添加数据带"));
            return;
        }
        // With no band selected, new objects go on the first band.
        band = &page->bands.front();
    }
    ReportObject *o = nullptr;
    switch (kind) {
    // Text height is the band height capped at 20 and raised to at least 1: a 30-pixel band gives
    // 20, a 12-pixel band gives 12.
    case ObjectKind::Text: o = &m_report.addText(*band, 0, 0, 100, qMin(20.0, qMax(band->height, 1.0))); break;
    case ObjectKind::Line: o = &m_report.addLine(*band, 0, 0, 100, 0); break;
    case ObjectKind::Picture: o = &m_report.addPicture(*band, 0, 0, 64, 64); break;
    case ObjectKind::Barcode: o = &m_report.addBarcode(*band, 0, 0, 150, 50); break;
    case ObjectKind::Unknown: return;
    }
    // A new barcode gets sample data so it draws a code straight away.
    if (kind == ObjectKind::Barcode)
        o->text = QStringLiteral("12345678");
    m_canvas->select(band, o);
    m_canvas->updateSize();
    setModified();
}

void DesignerDialog::removeObject()
{
    Band *band = m_canvas->selectedBand();
    ReportObject *o = m_canvas->selectedObject();
    if (!band || !o)
        return;
    for (auto it = band->objects.begin(); it != band->objects.end(); ++it)
        if (&*it == o) {
            m_canvas->select(band, nullptr);
            band->objects.erase(it);
            break;
        }
    setModified();
}

bool DesignerDialog::save()
{
    QString path = m_report.fileName();
    // Without a file name the user is asked for one; cancelling returns false, which done treats
    // like a failed save.
    if (path.isEmpty()) {
        path = ui::Prompter::instance()
                   .saveFile(this, QStringLiteral("保存报表"), QString(), QStringLiteral("报表模板|*.fr3"),
                             QStringLiteral("fr3"))
                   .path;
        if (path.isEmpty())
            return false;
    }
    // A failed save is reported and leaves the modified flag set.
    try {
        m_report.saveToFile(path);
    } catch (const Error &e) {
        ui::Prompter::instance().warning(this, QStringLiteral("保存报表"), e.text());
        return false;
    }
    m_modified = false;
    return true;
}

void DesignerDialog::done(int result)
{
    if (m_modified) {
        // When question returns true and the save fails or is cancelled, the dialog stays open;
        // otherwise the changes are dropped and the dialog closes.
        if (ui::Prompter::instance().question(this, QStringLiteral("报表设计"),
                                              QStringLiteral("报表已修改，是否保存？"))
            && !save())
            return;
        m_modified = false;
    }
    QDialog::done(result);
}

}  // namespace report
