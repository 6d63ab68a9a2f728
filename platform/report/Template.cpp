/*
 * Converts between the engine's integer colour numbers and QColor, turns pages, resets a template
 * to an empty report element and finds names not yet used in the design, and maps band and object
 * kinds to element class names and designer captions. Non-negative colour numbers hold red in the
 * low byte, then green, then blue; negative ones index a fixed table of system colours by their
 * low byte.
 */
#include "platform/report/Template.h"

#include "platform/report/Error.h"

namespace report {

namespace {

const QRgb systemColours[] = {
    qRgb(200, 200, 200), qRgb(0, 0, 0),       qRgb(153, 180, 209), qRgb(191, 205, 219), qRgb(240, 240, 240),
    qRgb(255, 255, 255), qRgb(100, 100, 100), qRgb(0, 0, 0),       qRgb(0, 0, 0),       qRgb(0, 0, 0),
    qRgb(180, 180, 180), qRgb(244, 247, 252), qRgb(171, 171, 171), qRgb(0, 120, 215),   qRgb(255, 255, 255),
    qRgb(240, 240, 240), qRgb(160, 160, 160), qRgb(109, 109, 109), qRgb(0, 0, 0),       qRgb(0, 0, 0),
    qRgb(255, 255, 255), qRgb(105, 105, 105), qRgb(227, 227, 227), qRgb(0, 0, 0),       qRgb(255, 255, 225),
};

}  // namespace

// clNone gives an invalid QColor. A negative number uses only its low byte as a table index, so
// clBtnFace (0x8000000F) picks entry 15, and an index past the table's end gives black. Any other
// value is unpacked, so 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
QColor toQColor(int colour)
{
    if (colour == clNone)
        return QColor();
    if (colour < 0) {
        int index = colour & 0xFF;
        if (index < int(sizeof systemColours / sizeof systemColours[0]))
            return QColor(systemColours[index]);
        return QColor(Qt::black);
    }
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

int fromQColor(const QColor &c)
{
    // Alpha is dropped, and an invalid colour maps back to clNone, so toQColor and fromQColor
    // round-trip.
    if (!c.isValid())
        return clNone;
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

void Page::setLandscape(bool on)
{
    // Swapping only on a change makes repeated calls with the same value harmless: 210 x 297
    // portrait becomes 297 x 210 once and stays so.
    if (on != landscape)
        std::swap(paperWidth, paperHeight);
    landscape = on;
}

void Template::clear()
{
    pages.clear();
    // The root is rebuilt from nothing, so attributes and children kept from a loaded file are
    // dropped along with the pages.
    root = XmlNode();
    root.tag = QStringLiteral("TfrxReport");
    root.setAttr(QStringLiteral("Version"), QStringLiteral("5.0"));
}

QString Template::uniqueName(const QString &prefix) const
{
    // Checks page, band and object names alike, so one counter serves every element; each
    // candidate costs a scan of the whole design.
    auto used = [this](const QString &n) {
        for (const auto &p : pages) {
            if (p.name == n)
                return true;
            for (const auto &b : p.bands) {
                if (b.name == n)
                    return true;
                for (const auto &o : b.objects)
                    if (o.name == n)
                        return true;
            }
        }
        return false;
    };
    // Tries prefix1, prefix2 and so on and returns the first free one: with Memo1 and Memo2 taken,
    // the prefix Memo yields Memo3.
    for (int i = 1;; ++i) {
        QString n = prefix + QString::number(i);
        if (!used(n))
            return n;
    }
}

QString bandClassName(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle: return QStringLiteral("TfrxReportTitle");
    case BandKind::PageHeader: return QStringLiteral("TfrxPageHeader");
    case BandKind::MasterData: return QStringLiteral("TfrxMasterData");
    case BandKind::DetailData: return QStringLiteral("TfrxDetailData");
    case BandKind::PageFooter: return QStringLiteral("TfrxPageFooter");
    case BandKind::ReportSummary: return QStringLiteral("TfrxReportSummary");
    // Unknown yields an empty class name.
    case BandKind::Unknown: break;
    }
    return QString();
}

QString objectClassName(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text: return QStringLiteral("TfrxMemoView");
    case ObjectKind::Line: return QStringLiteral("TfrxLineView");
    case ObjectKind::Picture: return QStringLiteral("TfrxPictureView");
    case ObjectKind::Barcode: return QStringLiteral("TfrxBarCodeView");
    case ObjectKind::Unknown: break;
    }
    return QString();
}

QString bandCaption(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle: return QStringLiteral("报表标题");
    case BandKind::PageHeader: return QStringLiteral("页眉");
    case BandKind::MasterData: return QStringLiteral("主数据");
    case BandKind::DetailData: return QStringLiteral("从数据");
    case BandKind::PageFooter: return QStringLiteral("页脚");
    case BandKind::ReportSummary: return QStringLiteral("报表合计");
    // Unknown gets a generic caption instead of an empty string, so the designer always has
    // something to draw.
    case BandKind::Unknown: break;
    }
    return QStringLiteral("未知");
}

}  // namespace report
