/*
 * Implements Report, together with ObjectStyle::of and the PreparedPage lookups. Loading parses
 * XML into the template through templateFromXml and drops prepared pages, and saving goes the
 * other way through templateToXml. The add methods name each new item through Template::uniqueName
 * and set its node tag, so writing keeps its kind. prepare runs Engine over the report, and
 * paintTo or exportToPdf then draw the prepared pages.
 */
#include "platform/report/Report.h"

#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Render.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace report {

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

// Matches the template object's name held in the style; the returned copies share their style
// pointers with the page's objects.
QList<PreparedObject> PreparedPage::named(const QString &name) const
{
    QList<PreparedObject> out;
    for (const auto &o : objects)
        if (o.style->name == name)
            out << o;
    return out;
}

Report::Report() { m_template.clear(); }

void Report::loadFromBytes(const QByteArray &bytes)
{
    // templateFromXml runs before the assignment, so bytes that fail to parse leave the current
    // template and prepared pages as they were.
    m_template = templateFromXml(parseXml(bytes));
    m_prepared.clear();
}

void Report::loadFromFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法打开报表文件 %1：%2").arg(path, f.errorString()));
    loadFromBytes(f.readAll());
    // The name changes only after loading succeeded.
    m_fileName = path;
}

QByteArray Report::saveToBytes() const { return writeXml(templateToXml(m_template)); }

void Report::saveToFile(const QString &path)
{
    QFile f(path);
    // The bytes are built before the file is opened with Truncate. A failed open or a short write
    // throws, and the name is kept only on success.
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
    // Indexed by int(kind), so the order must follow the BandKind enumeration.
    static const char *prefixes[] = {"ReportTitle", "PageHeader",    "MasterData", "DetailData",
                                     "PageFooter",  "ReportSummary", "Band"};
    Band b;
    b.kind = kind;
    b.name = m_template.uniqueName(QLatin1String(prefixes[int(kind)]));
    b.top = top;
    b.height = height;
    // A new band spans the page's content width in pixels.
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
    ReportObject &o = addObject(m_template, band, ObjectKind::Barcode, QStringLiteral("BarCode"), left, top, width,
                                height);
    o.barType = barType;
    return o;
}

void Report::registerDataSet(const QString &userName, DataSource *source, Range range)
{
    // Registering a name again replaces its source and range but keeps the name's first position
    // in m_order.
    if (!m_dataSets.contains(userName))
        m_order << userName;
    m_dataSets.insert(userName, Registered{source, range});
}

void Report::setRange(const QString &userName, Range range)
{
    auto it = m_dataSets.find(userName);
    // An unregistered name is ignored.
    if (it != m_dataSets.end())
        it->range = range;
}

void Report::unregisterDataSet(const QString &userName)
{
    m_dataSets.remove(userName);
    m_order.removeAll(userName);
}

// An unknown name gives a default Registered, whose source is null.
DataSource *Report::dataSet(const QString &userName) const { return m_dataSets.value(userName).source; }

void Report::prepare()
{
    // Cleared first, so that if the engine throws, no pages from an earlier run remain.
    m_prepared.clear();
    m_prepared = Engine(*this).run();
}

namespace {
// Pages are laid out in pixels at 96 dpi; a device of another resolution scales them.
void paintAtResolution(QPainter &painter, int resolution, const PreparedPage &page)
{
    painter.save();
    // At 300 dpi the scale is 300 / 96 = 3.125, so 96 layout pixels span 300 device dots, one
    // inch.
    const double scale = resolution / 96.0;
    painter.scale(scale, scale);
    paintPage(painter, page);
    painter.restore();
}
}  // namespace

Report::PaintResult Report::paintTo(QPagedPaintDevice &device, int resolution, int from, int to) const
{
    // A to of -1 or past the end means the last page, and a negative from means the first. With no
    // prepared pages the loop never runs and Painted is returned.
    if (to < 0 || to >= m_prepared.size())
        to = int(m_prepared.size()) - 1;
    QPainter painter;
    for (int i = qMax(from, 0); i <= to; ++i) {
        const PreparedPage &pg = m_prepared.at(i);
        // The layout is set before begin or newPage so that each page gets its own size.
        // Orientation stays Portrait, with the page's width and height carrying it.
        device.setPageLayout(QPageLayout(QPageSize(QSizeF(pg.paperWidth, pg.paperHeight), QPageSize::Millimeter),
                                         QPageLayout::Portrait, QMarginsF()));
        // The first page begins the painter on the device; each later page asks the device for a
        // new page.
        if (!painter.isActive()) {
            if (!painter.begin(&device))
                return NotBegun;
        } else if (!device.newPage()) {
            return PageFailed;
        }
        paintAtResolution(painter, resolution, pg);
    }
    if (painter.isActive())
        painter.end();
    return Painted;
}

void Report::exportToPdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setCreator(QCoreApplication::applicationName());
    // Throws when nothing was prepared, when painting stops early, or when the file does not exist
    // afterwards.
    if (m_prepared.isEmpty() || paintTo(writer, writer.resolution()) != Painted || !QFileInfo(path).exists())
        throw Error(QStringLiteral("无法写入 PDF 文件 %1").arg(path));
}

}  // namespace report
