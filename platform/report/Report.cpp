#include "platform/report/Report.h"

#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Render.h"
#include "platform/ui/Prompter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>

namespace report {

std::function<bool(QPrinter &, QWidget *)> Report::printDialogHook;
std::function<void(Report &, QWidget *)> Report::previewHook;

std::shared_ptr<const ObjectStyle> ObjectStyle::of(const ReportObject &o)
{
    auto s = std::make_shared<ObjectStyle>();
    s->kind = o.kind;
    s->name = o.name;
    s->font = o.font;
    s->frame = o.frame;
    s->frameWidth = o.frameWidth;
    s->frameColor = o.frameColor;
    s->hAlign = o.hAlign;
    s->vAlign = o.vAlign;
    s->color = o.color;
    s->barType = o.barType;
    s->showText = o.showText;
    s->diagonal = o.diagonal;
    s->picture = o.picture;
    return s;
}

QStringList PreparedPage::texts() const
{
    QStringList out;
    for (const auto &o : objects)
        if (o.style->kind == ObjectKind::Text)
            out << o.text;
    return out;
}

QList<PreparedObject> PreparedPage::named(const QString &name) const
{
    QList<PreparedObject> out;
    for (const auto &o : objects)
        if (o.style->name == name)
            out << o;
    return out;
}

Report::Report()
{
    m_template.clear();
}

void Report::loadFromBytes(const QByteArray &bytes)
{
    m_template = templateFromXml(parseXml(bytes));
    m_prepared.clear();
}

void Report::loadFromFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法打开报表文件 %1：%2").arg(path, f.errorString()));
    loadFromBytes(f.readAll());
    m_fileName = path;
}

QByteArray Report::saveToBytes() const
{
    return writeXml(templateToXml(m_template));
}

void Report::saveToFile(const QString &path)
{
    QFile f(path);
    QByteArray bytes = saveToBytes();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw Error(QStringLiteral("无法保存报表文件 %1：%2").arg(path, f.errorString()));
    f.close();
    m_fileName = path;
}

void Report::clear()
{
    m_template.clear();
    m_prepared.clear();
}

Page &Report::addPage()
{
    Page p;
    p.name = m_template.uniqueName(QStringLiteral("Page"));
    m_template.pages.push_back(p);
    return m_template.pages.back();
}

Band &Report::addBand(Page &page, BandKind kind, double top, double height, const QString &dataSetName)
{
    static const char *prefixes[] = {"ReportTitle", "PageHeader", "MasterData", "DetailData",
                                     "PageFooter", "ReportSummary", "Band"};
    Band b;
    b.kind = kind;
    b.name = m_template.uniqueName(QLatin1String(prefixes[int(kind)]));
    b.top = top;
    b.height = height;
    b.width = page.contentWidthPx();
    b.dataSetName = dataSetName;
    b.node.tag = bandClassName(kind);
    page.bands.push_back(b);
    return page.bands.back();
}

namespace {

ReportObject &addObject(Template &t, Band &band, ObjectKind kind, const QString &prefix, double left, double top,
                        double width, double height)
{
    ReportObject o;
    o.kind = kind;
    o.name = t.uniqueName(prefix);
    o.left = left;
    o.top = top;
    o.width = width;
    o.height = height;
    o.node.tag = objectClassName(kind);
    band.objects.push_back(o);
    return band.objects.back();
}

}  // namespace

ReportObject &Report::addText(Band &band, double left, double top, double width, double height, const QString &text)
{
    ReportObject &o = addObject(m_template, band, ObjectKind::Text, QStringLiteral("Memo"), left, top, width, height);
    o.text = text;
    return o;
}

ReportObject &Report::addLine(Band &band, double left, double top, double width, double height)
{
    return addObject(m_template, band, ObjectKind::Line, QStringLiteral("Line"), left, top, width, height);
}

ReportObject &Report::addPicture(Band &band, double left, double top, double width, double height)
{
    return addObject(m_template, band, ObjectKind::Picture, QStringLiteral("Picture"), left, top, width, height);
}

ReportObject &Report::addBarcode(Band &band, double left, double top, double width, double height,
                                 const QString &barType)
{
    ReportObject &o =
        addObject(m_template, band, ObjectKind::Barcode, QStringLiteral("BarCode"), left, top, width, height);
    o.barType = barType;
    return o;
}

void Report::registerDataSet(const QString &userName, DataSource *source, Range range)
{
    m_dataSets.insert(userName, Registered{source, range});
}

void Report::setRange(const QString &userName, Range range)
{
    auto it = m_dataSets.find(userName);
    if (it != m_dataSets.end())
        it->range = range;
}

void Report::unregisterDataSet(const QString &userName)
{
    m_dataSets.remove(userName);
}

DataSource *Report::dataSet(const QString &userName) const
{
    return m_dataSets.value(userName).source;
}

void Report::prepare()
{
    m_prepared.clear();
    m_prepared = Engine(*this).run();
}

bool Report::prepareReport(QWidget *owner)
{
    try {
        prepare();
        return true;
    } catch (const Error &e) {
        ui::Prompter::instance().warning(owner, QStringLiteral("报表"), e.text());
        return false;
    }
}

namespace {
// Pages are laid out in pixels at 96 dpi; a device of another resolution scales them.
void paintAtResolution(QPainter &painter, int resolution, const PreparedPage &page)
{
    painter.save();
    const double scale = resolution / 96.0;
    painter.scale(scale, scale);
    paintPage(painter, page);
    painter.restore();
}
}  // namespace

void Report::printTo(QPrinter &printer)
{
    int from = 0, to = int(m_prepared.size()) - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = qMin(to, qMax(from, printer.toPage() - 1));
    }
    QPainter painter;
    for (int i = from; i <= to; ++i) {
        const PreparedPage &pg = m_prepared.at(i);
        QPageLayout layout(QPageSize(QSizeF(pg.paperWidth, pg.paperHeight), QPageSize::Millimeter),
                           QPageLayout::Portrait, QMarginsF());
        printer.setPageLayout(layout);
        if (i == from) {
            if (!painter.begin(&printer))
                throw Error(QStringLiteral("无法开始打印"));
        } else if (!printer.newPage()) {
            throw Error(QStringLiteral("打印失败"));
        }
        paintAtResolution(painter, printer.resolution(), pg);
    }
    if (painter.isActive())
        painter.end();
}

bool Report::print(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setFromTo(1, int(m_prepared.size()));
    bool accepted = printDialogHook ? printDialogHook(printer, parent) : showPrintDialog(printer, parent);
    if (!accepted)
        return false;
    printTo(printer);
    return true;
}

void Report::exportToPdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setCreator(QCoreApplication::applicationName());
    QPainter painter;
    for (int i = 0; i < m_prepared.size(); ++i) {
        const PreparedPage &pg = m_prepared.at(i);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(pg.paperWidth, pg.paperHeight), QPageSize::Millimeter),
                                         QPageLayout::Portrait, QMarginsF()));
        if (i == 0) {
            if (!painter.begin(&writer))
                throw Error(QStringLiteral("无法写入 PDF 文件 %1").arg(path));
        } else {
            writer.newPage();
        }
        paintAtResolution(painter, writer.resolution(), pg);
    }
    if (painter.isActive())
        painter.end();
    if (m_prepared.isEmpty() || !QFileInfo(path).exists())
        throw Error(QStringLiteral("无法写入 PDF 文件 %1").arg(path));
}

}  // namespace report
