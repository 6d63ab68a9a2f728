// Reading and writing the .fr3 subset: TfrxReport > TfrxReportPage > bands > views.
#include "platform/report/Error.h"
#include "platform/report/Template.h"

namespace report {

namespace {

// Attribute that holds the name of pages, bands and objects, both when reading and when writing.
const QString kName = QStringLiteral("Name");

// Reads a number attribute and accepts a comma as decimal separator, so "12,5" gives 12.5. A
// missing or unparsable value gives the fallback.
double num(const XmlNode &n, const QString &name, double fallback = 0)
{
    QString v = n.attr(name);
    if (v.isEmpty())
        return fallback;
    bool ok = false;
    double d = QString(v).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok ? d : fallback;
}

// Reads the attribute as a decimal integer first. A value starting with '$' is read as
// hexadecimal, so "$FF" gives 255. A missing attribute gives the fallback.
int integer(const XmlNode &n, const QString &name, int fallback)
{
    QString v = n.attr(name).trimmed();
    if (v.isEmpty())
        return fallback;
    bool ok = false;
    qlonglong i = v.toLongLong(&ok);
    if (!ok)
        i = v.startsWith(QLatin1Char('$')) ? v.mid(1).toLongLong(&ok, 16) : qlonglong(num(n, name, fallback));
    return ok ? int(i) : fallback;
}

// Only "true" or "1", in any case, count as true. Any other non-empty value is false even when the
// fallback is true, so "yes" gives false.
bool boolean(const XmlNode &n, const QString &name, bool fallback)
{
    QString v = n.attr(name).trimmed().toLower();
    if (v.isEmpty())
        return fallback;
    return v == QLatin1String("true") || v == QLatin1String("1");
}

QString numText(double v) { return QString::number(v, 'g', 12); }

// Removing first makes a written attribute move to the end of the list, and makes an omitted one
// vanish rather than keep the value read earlier from the node.
void put(XmlNode &n, const QString &name, const QString &value, bool omit)
{
    n.removeAttr(name);
    if (!omit)
        n.attributes.append({name, value});
}

// Zero is left out unless omitZero is false, since num reads a missing attribute back as 0.
void putNum(XmlNode &n, const QString &name, double v, bool omitZero = true)
{
    put(n, name, numText(v), omitZero && v == 0);
}

void readFont(const XmlNode &n, Font &f)
{
    f.name = n.attr(QStringLiteral("Font.Name"), QStringLiteral("Arial"));
    // Heights are stored negated. readFont keeps the magnitude and writeFont negates it again, so
    // -13 reads as 13 and writes back as -13.
    f.height = qAbs(integer(n, QStringLiteral("Font.Height"), -13));
    f.style = integer(n, QStringLiteral("Font.Style"), 0);
    f.color = integer(n, QStringLiteral("Font.Color"), clBlack);
}

void writeFont(XmlNode &n, const Font &f)
{
    put(n, QStringLiteral("Font.Color"), QString::number(f.color), false);
    put(n, QStringLiteral("Font.Height"), QString::number(-f.height), false);
    put(n, QStringLiteral("Font.Name"), f.name, false);
    put(n, QStringLiteral("Font.Style"), QString::number(f.style), false);
}

// Two tags map to Text and two to Barcode. Anything else is Unknown, which writeObject returns
// untouched.
ObjectKind objectKind(const QString &tag)
{
    if (tag == QLatin1String("TfrxMemoView") || tag == QLatin1String("TfrxSysMemoView"))
        return ObjectKind::Text;
    if (tag == QLatin1String("TfrxLineView"))
        return ObjectKind::Line;
    if (tag == QLatin1String("TfrxPictureView"))
        return ObjectKind::Picture;
    if (tag == QLatin1String("TfrxBarCodeView") || tag == QLatin1String("TfrxBarcode2DView"))
        return ObjectKind::Barcode;
    return ObjectKind::Unknown;
}

BandKind bandKind(const QString &tag)
{
    for (BandKind k : {BandKind::ReportTitle, BandKind::PageHeader, BandKind::MasterData, BandKind::DetailData,
                       BandKind::PageFooter, BandKind::ReportSummary})
        if (bandClassName(k) == tag)
            return k;
    return BandKind::Unknown;
}

// Index order must match the HAlign and VAlign enumerations: readObject turns the matching index
// into the enum value, and writeObject indexes these arrays with the enum.
const char *hNames[] = {"haLeft", "haCenter", "haRight", "haBlock"};
const char *vNames[] = {"vaTop", "vaCenter", "vaBottom"};

// The whole source node is kept in o.node, so attributes not read here survive writeObject, which
// starts from that node.
ReportObject readObject(const XmlNode &n)
{
    ReportObject o;
    o.node = n;
    o.kind = objectKind(n.tag);
    o.name = n.attr(kName);
    o.left = num(n, QStringLiteral("Left"));
    o.top = num(n, QStringLiteral("Top"));
    o.width = num(n, QStringLiteral("Width"));
    o.height = num(n, QStringLiteral("Height"));
    readFont(n, o.font);
    o.frame = integer(n, QStringLiteral("Frame.Typ"), 0);
    o.frameWidth = num(n, QStringLiteral("Frame.Width"), 1);
    o.frameColor = integer(n, QStringLiteral("Frame.Color"), clBlack);
    o.color = integer(n, QStringLiteral("Color"), clNone);
    // An alignment name not found in the table leaves the object's default alignment.
    QString h = n.attr(QStringLiteral("HAlign"));
    for (int i = 0; i < 4; ++i)
        if (h == QLatin1String(hNames[i]))
            o.hAlign = HAlign(i);
    QString v = n.attr(QStringLiteral("VAlign"));
    for (int i = 0; i < 3; ++i)
        if (v == QLatin1String(vNames[i]))
            o.vAlign = VAlign(i);
    // Text is preferred over Memo.Text. writeObject removes Memo.Text and writes Text, so a loaded
    // Memo.Text is saved back under Text.
    o.text = n.has(QStringLiteral("Text")) ? n.attr(QStringLiteral("Text")) : n.attr(QStringLiteral("Memo.Text"));
    o.allowExpressions = boolean(n, QStringLiteral("AllowExpressions"), true);
    if (o.kind == ObjectKind::Barcode) {
        o.barType = n.attr(QStringLiteral("BarType"), QStringLiteral("bcCode128"));
        o.expression = n.attr(QStringLiteral("Expression"));
        o.showText = boolean(n, QStringLiteral("ShowText"), true);
    }
    o.diagonal = boolean(n, QStringLiteral("Diagonal"), false);
    // Picture data is stored as hex. A missing attribute gives an empty array, which writeObject
    // then omits.
    o.picture = QByteArray::fromHex(n.attr(QStringLiteral("Picture.PropData")).toLatin1());
    return o;
}

XmlNode writeObject(const ReportObject &o)
{
    if (o.kind == ObjectKind::Unknown)
        return o.node;
    XmlNode n = o.node;
    // A tag that already maps to the same kind is kept, so a TfrxSysMemoView stays one. An empty
    // or mismatching tag is replaced by the kind's class name.
    if (n.tag.isEmpty() || objectKind(n.tag) != o.kind)
        n.tag = objectClassName(o.kind);
    put(n, kName, o.name, o.name.isEmpty());
    putNum(n, QStringLiteral("Left"), o.left);
    putNum(n, QStringLiteral("Top"), o.top);
    putNum(n, QStringLiteral("Width"), o.width);
    putNum(n, QStringLiteral("Height"), o.height);
    // Besides geometry, frame width and frame color, lines write only Diagonal. Their Color, font
    // and Frame.Typ stay as the source node had them.
    if (o.kind == ObjectKind::Line) {
        put(n, QStringLiteral("Diagonal"), QStringLiteral("True"), !o.diagonal);
    } else {
        put(n, QStringLiteral("Color"), QString::number(o.color), o.color == clNone);
        if (o.kind != ObjectKind::Picture)
            writeFont(n, o.font);
        put(n, QStringLiteral("Frame.Typ"), QString::number(o.frame), o.frame == 0);
    }
    // An attribute equal to the fallback the reading side uses is omitted, so a read-write pass
    // adds no defaults.
    put(n, QStringLiteral("Frame.Width"), numText(o.frameWidth), o.frameWidth == 1);
    put(n, QStringLiteral("Frame.Color"), QString::number(o.frameColor), o.frameColor == clBlack);
    if (o.kind == ObjectKind::Text) {
        put(n, QStringLiteral("HAlign"), QLatin1String(hNames[int(o.hAlign)]), o.hAlign == HAlign::Left);
        put(n, QStringLiteral("VAlign"), QLatin1String(vNames[int(o.vAlign)]), o.vAlign == VAlign::Top);
        // Written only as False, since true is the reading default; when true the attribute is
        // removed.
        put(n, QStringLiteral("AllowExpressions"), QStringLiteral("False"), o.allowExpressions);
    }
    if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode) {
        n.removeAttr(QStringLiteral("Memo.Text"));
        // Text is always written, even when empty, while Memo.Text is dropped.
        put(n, QStringLiteral("Text"), o.text, false);
    }
    if (o.kind == ObjectKind::Barcode) {
        put(n, QStringLiteral("BarType"), o.barType, false);
        put(n, QStringLiteral("Expression"), o.expression, o.expression.isEmpty());
        put(n, QStringLiteral("ShowText"), QStringLiteral("False"), o.showText);
    }
    if (o.kind == ObjectKind::Picture)
        put(n, QStringLiteral("Picture.PropData"), QString::fromLatin1(o.picture.toHex().toUpper()),
            o.picture.isEmpty());
    return n;
}

// Known bands drop the source children from b.node, because writing rebuilds them from b.objects.
// An Unknown band keeps its whole node, children included, and writeBand returns it unchanged.
Band readBand(const XmlNode &n)
{
    Band b;
    b.node = n;
    b.node.children.clear();
    b.kind = bandKind(n.tag);
    if (b.kind == BandKind::Unknown) {
        b.node = n;
        return b;
    }
    b.name = n.attr(kName);
    b.left = num(n, QStringLiteral("Left"));
    b.top = num(n, QStringLiteral("Top"));
    b.width = num(n, QStringLiteral("Width"));
    b.height = num(n, QStringLiteral("Height"));
    b.dataSetName = n.attr(QStringLiteral("DataSetName"));
    b.rowCount = integer(n, QStringLiteral("RowCount"), 0);
    for (const auto &c : n.children)
        b.objects.push_back(readObject(c));
    return b;
}

XmlNode writeBand(const Band &b)
{
    if (b.kind == BandKind::Unknown)
        return b.node;
    XmlNode n = b.node;
    n.tag = bandClassName(b.kind);
    put(n, kName, b.name, b.name.isEmpty());
    putNum(n, QStringLiteral("Left"), b.left);
    putNum(n, QStringLiteral("Top"), b.top);
    putNum(n, QStringLiteral("Width"), b.width);
    putNum(n, QStringLiteral("Height"), b.height);
    bool data = b.kind == BandKind::MasterData || b.kind == BandKind::DetailData;
    // DataSetName stays only on data bands, and RowCount only on master bands with a non-zero
    // count. On other bands both are removed.
    put(n, QStringLiteral("DataSetName"), b.dataSetName, !data || b.dataSetName.isEmpty());
    put(n, QStringLiteral("RowCount"), QString::number(b.rowCount), b.kind != BandKind::MasterData || b.rowCount == 0);
    n.children.clear();
    for (const auto &o : b.objects)
        n.children.append(writeObject(o));
    return n;
}

Page readPage(const XmlNode &n)
{
    Page p;
    p.node = n;
    p.node.children.clear();
    p.name = n.attr(kName);
    p.paperSize = integer(n, QStringLiteral("PaperSize"), 9);
    p.landscape = n.attr(QStringLiteral("Orientation")) == QLatin1String("poLandscape");
    // Default paper follows the orientation: 210 by 297 in portrait, swapped in landscape, unless
    // PaperWidth or PaperHeight is given. Margins default to 0.
    double w = p.landscape ? 297 : 210, h = p.landscape ? 210 : 297;
    p.paperWidth = num(n, QStringLiteral("PaperWidth"), w);
    p.paperHeight = num(n, QStringLiteral("PaperHeight"), h);
    p.leftMargin = num(n, QStringLiteral("LeftMargin"));
    p.rightMargin = num(n, QStringLiteral("RightMargin"));
    p.topMargin = num(n, QStringLiteral("TopMargin"));
    p.bottomMargin = num(n, QStringLiteral("BottomMargin"));
    for (const auto &c : n.children)
        p.bands.push_back(readBand(c));
    return p;
}

XmlNode writePage(const Page &p)
{
    XmlNode n = p.node;
    n.tag = QStringLiteral("TfrxReportPage");
    put(n, kName, p.name, p.name.isEmpty());
    // Paper size and margins are always written, zero included. PaperSize is left out when it
    // equals the fallback readPage uses, and Orientation is removed for portrait.
    put(n, QStringLiteral("PaperWidth"), numText(p.paperWidth), false);
    put(n, QStringLiteral("PaperHeight"), numText(p.paperHeight), false);
    put(n, QStringLiteral("PaperSize"), QString::number(p.paperSize), p.paperSize == 9);
    put(n, QStringLiteral("Orientation"), QStringLiteral("poLandscape"), !p.landscape);
    put(n, QStringLiteral("LeftMargin"), numText(p.leftMargin), false);
    put(n, QStringLiteral("RightMargin"), numText(p.rightMargin), false);
    put(n, QStringLiteral("TopMargin"), numText(p.topMargin), false);
    put(n, QStringLiteral("BottomMargin"), numText(p.bottomMargin), false);
    n.children.clear();
    for (const auto &b : p.bands)
        n.children.append(writeBand(b));
    return n;
}

}  // namespace

Template templateFromXml(const XmlNode &root)
{
    // A root with any other tag throws report::Error naming that tag.
    if (root.tag != QLatin1String("TfrxReport"))
        throw Error(QStringLiteral("不是报表模板文件（根元素为 %1）").arg(root.tag));
    Template t;
    t.root = root;
    t.root.children.clear();
    // Non-page children keep their order in t.root, but templateToXml appends all pages after
    // them, so pages placed between other children come out last.
    for (const auto &c : root.children) {
        if (c.tag == QLatin1String("TfrxReportPage"))
            t.pages.push_back(readPage(c));
        else
            t.root.children.append(c);  // data pages, variables, styles: kept as they are
    }
    return t;
}

XmlNode templateToXml(const Template &t)
{
    XmlNode n = t.root;
    // A root with no tag is written as TfrxReport, so a template built only in code still saves
    // with a report root.
    if (n.tag.isEmpty())
        n.tag = QStringLiteral("TfrxReport");
    for (const auto &p : t.pages)
        n.children.append(writePage(p));
    return n;
}

}  // namespace report
