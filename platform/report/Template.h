#pragma once
// The design of a report: pages with bands, and on the bands text, line, picture and barcode objects.
// Positions of bands and objects are screen pixels at 96 dpi (objects relative to their band); paper sizes
// and margins are millimetres. Each element keeps the XML element it was read from, so that attributes and
// children the engine does not know survive a save.

#include "platform/report/Xml.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <deque>

namespace report {

enum class BandKind { ReportTitle, PageHeader, MasterData, DetailData, PageFooter, ReportSummary, Unknown };
enum class ObjectKind { Text, Line, Picture, Barcode, Unknown };
enum class HAlign { Left, Center, Right, Block };
enum class VAlign { Top, Center, Bottom };

enum FrameLines { FrameLeft = 1, FrameRight = 2, FrameTop = 4, FrameBottom = 8, FrameAll = 15 };
enum FontStyles { FontBold = 1, FontItalic = 2, FontUnderline = 4, FontStrikeOut = 8 };

// Colours are numbers 0x00BBGGRR; negative numbers are system colours.
constexpr int clNone = 536870911;
constexpr int clBlack = 0;
constexpr int clWhite = 0xFFFFFF;
constexpr int clBtnFace = int(0x8000000F);
constexpr int clInactiveBorder = int(0x8000000B);
QColor toQColor(int colour);  // invalid QColor for clNone
int fromQColor(const QColor &c);

constexpr double pixelsPerMm = 96.0 / 25.4;

struct Font {
    QString name = QStringLiteral("Arial");
    int height = 13;  // pixels
    int style = 0;    // FontStyles bits
    int color = clBlack;
    void setPointSize(double points) { height = int(points * 96.0 / 72.0 + 0.5); }
};

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    Font font;
    int frame = 0;  // FrameLines bits
    double frameWidth = 1;
    int frameColor = clBlack;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    int color = clNone;  // fill
    QString text;        // text objects: with [expressions]; barcodes: the data when there is no expression
    bool allowExpressions = true;
    QString barType = QStringLiteral("bcCode128");  // barcodes: bcCode128, bcCodeEAN13, bcCodeQR
    QString expression;                             // barcodes: e.g. <主表."barcode">
    bool showText = true;                           // barcodes: the human-readable line
    bool diagonal = false;                          // lines
    QByteArray picture;                             // pictures: the stored picture data
    XmlNode node;                                   // as read; the element name gives the class
};

struct Band {
    BandKind kind = BandKind::MasterData;
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    QString dataSetName;  // data bands
    int rowCount = 0;     // a master band without data set prints this many times
    std::deque<ReportObject> objects;
    XmlNode node;
};

struct Page {
    QString name;
    int paperSize = 9;  // 9 = A4, 256 = custom
    double paperWidth = 210, paperHeight = 297;
    bool landscape = false;
    double leftMargin = 10, rightMargin = 10, topMargin = 10, bottomMargin = 10;
    std::deque<Band> bands;
    XmlNode node;

    double widthPx() const { return paperWidth * pixelsPerMm; }
    double heightPx() const { return paperHeight * pixelsPerMm; }
    double contentWidthPx() const { return (paperWidth - leftMargin - rightMargin) * pixelsPerMm; }
    // Turns the page, swapping width and height when the orientation changes.
    void setLandscape(bool on);
};

struct Template {
    std::deque<Page> pages;
    XmlNode root;  // the report element with everything that is not a page

    void clear();
    QString uniqueName(const QString &prefix) const;
};

QString bandClassName(BandKind kind);
QString objectClassName(ObjectKind kind);
QString bandCaption(BandKind kind);  // the designer's word for a band kind

// Conversion between the XML tree and the design; throws report::Error for a file that is not a report.
Template templateFromXml(const XmlNode &root);
XmlNode templateToXml(const Template &t);

}  // namespace report
