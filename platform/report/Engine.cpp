/*
 * Turns a report template into laid-out pages. runPage compiles each band's object texts into
 * segments once, sorts bands by their top, picks the first title, page header, page footer and
 * summary, and hangs each detail band under the nearest master above it. runData walks each
 * master's records, placing the band per record and running its details. place breaks pages and
 * fills each object's text by resolving segments against the position map of current records.
 * Total page counts are written as a mark and replaced in run once the last page exists.
 */
#include "platform/report/Engine.h"

#include "platform/report/Error.h"

#include <QRegularExpression>
#include <algorithm>

namespace report {

namespace {

// Marks the total page count until the last page is known.
const QChar kTotalMark(0xE000);

}  // namespace

// Compiles one bracketed expression into a single segment: a field, a keyword, a quoted string or
// a number; anything else, or an unknown data set or field, throws.
std::vector<Engine::Segment> Engine::compileExpression(const QString &expression) const
{
    QString e = expression.trimmed();
    if (e.startsWith(QLatin1Char('<')) && e.endsWith(QLatin1Char('>')))
        e = e.mid(1, e.size() - 2).trimmed();
    Segment s;
    // Splits set."field" at the first ." pair, so Orders."Name" gives set Orders and field Name;
    // the field is matched case-insensitively and stored in the source's own spelling.
    static const QRegularExpression field(QStringLiteral("^(.+?)\\.\"(.*)\"$"));
    auto m = field.match(e);
    if (m.hasMatch()) {
        s.type = Segment::Field;
        s.dataSet = m.captured(1).trimmed();
        auto it = r.m_dataSets.constFind(s.dataSet);
        if (it == r.m_dataSets.constEnd() || !it->source)
            throw Error(QStringLiteral("表达式 [%1] 中的数据集 %2 不存在").arg(expression, s.dataSet));
        s.source = it->source;
        const QString wanted = m.captured(2);
        const QStringList names = s.source->fieldNames();
        auto f = std::find_if(names.begin(), names.end(),
                              [&](const QString &n) { return n.compare(wanted, Qt::CaseInsensitive) == 0; });
        if (f == names.end())
            throw Error(QStringLiteral("数据集 %1 中没有字段 %2").arg(s.dataSet, wanted));
        s.text = *f;
        return {s};
    }
    const QString k = e.toLower();
    if (k == QLatin1String("date"))
        s.type = Segment::Date;
    else if (k == QLatin1String("time"))
        s.type = Segment::Time;
    else if (k == QLatin1String("page") || k == QLatin1String("page#"))
        s.type = Segment::Page;
    else if (k == QLatin1String("totalpages") || k == QLatin1String("totalpages#"))
        s.type = Segment::TotalPages;
    else if (k == QLatin1String("line") || k == QLatin1String("line#"))
        s.type = Segment::Line;
    else if (e.size() >= 2 && e.startsWith(QLatin1Char('\'')) && e.endsWith(QLatin1Char('\'')))
        s.text = e.mid(1, e.size() - 2);
    else {
        // A plain number keeps its own text, so [3.50] prints 3.50, not 3.5.
        bool number = false;
        e.toDouble(&number);
        if (!number)
            throw Error(QStringLiteral("无法计算表达式 [%1]").arg(expression));
        s.text = e;
    }
    return {s};
}

// Splits text into literal runs and bracketed expressions: "Page [page] of [totalpages]" gives
// Literal "Page ", Page, Literal " of ", TotalPages.
std::vector<Engine::Segment> Engine::compileText(const QString &text) const
{
    std::vector<Segment> out;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        QChar c = text.at(i);
        if (c != QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        // find the closing bracket outside quotes
        int j = i + 1;
        QChar quote;
        // Brackets inside quotes are ignored and nested ones are counted, so the ] that closes an
        // expression is the one that brings depth back to 0.
        int depth = 1;
        for (; j < text.size(); ++j) {
            QChar d = text.at(j);
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == QLatin1Char('"') || d == QLatin1Char('\'')) {
                quote = d;
            } else if (d == QLatin1Char('[')) {
                ++depth;
            } else if (d == QLatin1Char(']') && --depth == 0) {
                break;
            }
        }
        // An unclosed [ and everything after it are printed as literal text.
        if (j >= text.size()) {
            literal += text.mid(i);
            break;
        }
        if (!literal.isEmpty()) {
            out.push_back(Segment{Segment::Literal, literal, QString(), nullptr});
            literal.clear();
        }
        auto inner = compileExpression(text.mid(i + 1, j - i - 1));
        out.insert(out.end(), inner.begin(), inner.end());
        i = j + 1;
    }
    if (!literal.isEmpty())
        out.push_back(Segment{Segment::Literal, literal, QString(), nullptr});
    return out;
}

// Doubles print with up to 15 significant digits, dates and times in fixed ISO-like forms, and
// bools as True or False; null or invalid values print nothing.
QString Engine::format(const QVariant &v) const
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

QString Engine::resolve(const std::vector<Segment> &segments) const
{
    QString out;
    for (const auto &s : segments) {
        switch (s.type) {
        case Segment::Literal: out += s.text; break;
        case Segment::Field: {
            // A field reads the record that position holds for its source; a source with no
            // position, or an out-of-range one, prints nothing.
            int rec = position.value(s.source, -1);
            if (rec >= 0 && rec < s.source->recordCount())
                out += format(s.source->value(rec, s.text));
            break;
        }
        case Segment::Date: out += now.date().toString(QStringLiteral("yyyy-MM-dd")); break;
        case Segment::Time: out += now.time().toString(QStringLiteral("hh:mm:ss")); break;
        // The page being filled is always the last in pages, so its count is its number.
        case Segment::Page: out += QString::number(pages.size()); break;
        case Segment::TotalPages: out += kTotalMark; break;
        case Segment::Line: out += QString::number(line); break;
        }
    }
    return out;
}

// Only Text and Barcode objects get segments; Unknown objects are dropped and other kinds keep
// empty text. Barcodes use their expression when set, and otherwise their text with brackets.
Engine::CompiledBand Engine::compile(const Band &band) const
{
    CompiledBand c;
    c.band = &band;
    for (const auto &o : band.objects) {
        CompiledObject co{&o, ObjectStyle::of(o), {}, false};
        if (o.kind == ObjectKind::Text)
            co.segments = o.allowExpressions ? compileText(o.text)
                                             : std::vector<Segment>{Segment{Segment::Literal, o.text, {}, nullptr}};
        else if (o.kind == ObjectKind::Barcode)
            co.segments = o.expression.trimmed().isEmpty() ? compileText(o.text) : compileExpression(o.expression);
        else if (o.kind == ObjectKind::Unknown)
            continue;
        co.totalPages = std::any_of(co.segments.begin(), co.segments.end(),
                                    [](const Segment &s) { return s.type == Segment::TotalPages; });
        c.objects.push_back(std::move(co));
    }
    // Only data bands with a named set get a source; one without a name keeps source null and
    // repeats rowCount times in runData.
    bool data = band.kind == BandKind::MasterData || band.kind == BandKind::DetailData;
    if (data && !band.dataSetName.isEmpty()) {
        auto it = r.m_dataSets.constFind(band.dataSetName);
        if (it == r.m_dataSets.constEnd() || !it->source)
            throw Error(QStringLiteral("数据带 %1 的数据集 %2 不存在").arg(band.name, band.dataSetName));
        c.source = it->source;
        c.dataSet = band.dataSetName;
    }
    return c;
}

// The lowest y a body band may reach: with paper 297 mm, a bottom margin of 10 mm, 4 pixels per mm
// and a 40-pixel footer, it is 287 × 4 − 40 = 1108.
double Engine::limit() const
{
    double bottom = (page->paperHeight - page->bottomMargin) * pixelsPerMm;
    return footer ? bottom - footer->band->height : bottom;
}

void Engine::startPage(CompiledBand *title)
{
    // Checked before a page is added, so a template that breaks on every band stops at MaxPages
    // instead of running on.
    if (pages.size() >= MaxPages)
        throw Error(QStringLiteral("报表超过 %1 页，已停止准备。请缩小打印范围或检查模板的数据带。").arg(MaxPages));
    PreparedPage p;
    p.paperWidth = page->paperWidth;
    p.paperHeight = page->paperHeight;
    p.landscape = page->landscape;
    // pages mostly hold as many objects as the one before: one allocation instead of regrowing per page
    if (!pages.isEmpty())
        p.objects.reserve(pages.last().objects.size());
    pages.append(std::move(p));
    cursor = page->topMargin * pixelsPerMm;
    if (title)
        place(*title, false);
    if (header)
        place(*header, false);
}

void Engine::endPage()
{
    if (!footer)
        return;
    // The footer goes at the bottom limit, not after the last band placed.
    cursor = limit();
    place(*footer, false);
}

void Engine::place(CompiledBand &band, bool mayBreak)
{
    const double top = page->topMargin * pixelsPerMm + (header ? header->band->height : 0);
    // Breaks only when the band overflows and something already lies below the header, so a band
    // taller than the page is placed once instead of breaking again on each new page; the 0.01
    // absorbs rounding.
    if (mayBreak && cursor + band.band->height > limit() + 0.01 && cursor > top + 0.01) {
        endPage();
        startPage(nullptr);
    }
    units += 1 + qint64(band.objects.size());
    if (units > MaxUnits)
        throw Error(
            QStringLiteral("报表内容超过 %1 个对象，已停止准备。请缩小打印范围或检查模板的数据带。").arg(MaxUnits));
    PreparedPage &out = pages.last();
    const double x0 = page->leftMargin * pixelsPerMm + band.band->left;
    for (const auto &co : band.objects) {
        const ReportObject &o = *co.object;
        PreparedObject p(co.style, QRectF(x0 + o.left, cursor + o.top, o.width, o.height),
                         co.segments.empty() ? QString() : resolve(co.segments));
        // Records the page and object index so run can replace the total mark in this text later.
        if (co.totalPages)
            totalMarks.push_back({int(pages.size()) - 1, int(out.objects.size())});
        out.objects.append(std::move(p));
    }
    cursor += band.band->height;
}

void Engine::runData(CompiledBand &band)
{
    if (!band.source) {
        for (line = 1; line <= band.band->rowCount; ++line)
            place(band);
        return;
    }
    DataSource *src = band.source;
    const int current = src->currentRecord();
    std::vector<int> records;
    // Detail bands always run every record. A master runs all records only when its data set's
    // range is AllRecords; otherwise it runs just the current record, or nothing when there is
    // none.
    const bool all = band.band->kind == BandKind::DetailData
                     || r.m_dataSets.value(band.dataSet).range == Range::AllRecords;
    if (all) {
        for (int i = 0, n = src->recordCount(); i < n; ++i)
            records.push_back(i);
    } else if (current >= 0 && current < src->recordCount()) {
        records.push_back(current);
    }
    const int before = position.value(src, -1);
    int n = 0;
    for (int rec : records) {
        if (rec != src->currentRecord())
            src->setCurrentRecord(rec);
        position[src] = rec;
        line = ++n;
        place(band);
        // A nested run overwrites line and may move the position of a shared source, so both are
        // set back for this master record after each detail.
        for (CompiledBand *d : band.details) {
            runData(*d);
            position[src] = rec;
            line = n;
        }
    }
    // The user's record is restored after the walk, and position keeps the last record printed, so
    // a summary placed afterwards shows the last row.
    if (src->currentRecord() != current && current >= 0)
        src->setCurrentRecord(current);
    position[src] = records.empty() ? before : records.back();
}

void Engine::runPage(const Page &p)
{
    page = &p;
    std::vector<CompiledBand> bands;
    bands.reserve(p.bands.size());
    for (const auto &b : p.bands)
        if (b.kind != BandKind::Unknown)
            bands.push_back(compile(b));
    // stable_sort keeps template order for bands with equal tops, which decides the first band of
    // each kind and which master a detail joins.
    std::stable_sort(bands.begin(), bands.end(),
                     [](const CompiledBand &a, const CompiledBand &b) { return a.band->top < b.band->top; });
    CompiledBand *title = nullptr, *summary = nullptr;
    std::vector<CompiledBand *> masters;
    header = footer = nullptr;
    for (auto &b : bands) {
        switch (b.band->kind) {
        case BandKind::ReportTitle:
            if (!title)
                title = &b;
            break;
        case BandKind::PageHeader:
            if (!header)
                header = &b;
            break;
        case BandKind::PageFooter:
            if (!footer)
                footer = &b;
            break;
        case BandKind::ReportSummary:
            if (!summary)
                summary = &b;
            break;
        case BandKind::MasterData: masters.push_back(&b); break;
        case BandKind::DetailData:
            // a detail band belongs to the nearest master above it
            if (!masters.empty())
                masters.back()->details.push_back(&b);
            break;
        case BandKind::Unknown: break;
        }
    }
    startPage(title);
    for (CompiledBand *m : masters)
        runData(*m);
    if (summary)
        place(*summary);
    endPage();
}

QList<PreparedPage> Engine::run()
{
    pages.clear();
    totalMarks.clear();
    position.clear();
    units = 0;
    // Each data set starts at its current record when its range is CurrentRecord, and otherwise at
    // record 0 (or -1 when empty), so title and header fields show that record.
    for (auto it = r.m_dataSets.cbegin(); it != r.m_dataSets.cend(); ++it) {
        DataSource *src = it->source;
        if (!src)
            continue;
        int cur = src->currentRecord();
        position[src] = it->range == Range::CurrentRecord ? cur : (src->recordCount() > 0 ? 0 : -1);
    }
    for (const auto &p : r.m_template.pages)
        runPage(p);
    const QString total = QString::number(pages.size());
    for (const auto &[pageIndex, objectIndex] : totalMarks)
        pages[pageIndex].objects[objectIndex].text.replace(kTotalMark, total);
    // pages is left empty, ready for the next run.
    return std::exchange(pages, {});
}

}  // namespace report
