/*
 * Writes an ExportSource to a file as CSV or XLSX and reports any failure by throwing
 * std::runtime_error through fail. Both writers put an optional band row first, from bandRuns,
 * then the captions, then one line per source row; a group row holds only its text in the first
 * cell. The CSV writer emits the shown text with fields quoted where needed and writes in blocks
 * of about a megabyte. The XLSX writer stores native numbers, Booleans and dates, using cellDate
 * to split out the day and time.
 */
#include "GridExport.h"
#include "NumberTypes.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <stdexcept>
#include <xlsxwriter.h>

namespace ui {

namespace {

[[noreturn]] void fail(const QString &text) { throw std::runtime_error(text.toStdString()); }

// A field is quoted when it holds a comma, a quote, a line break, or leading or trailing space,
// and inner quotes are doubled; for example, a"b becomes "a""b". An empty field stays bare.
QString csvField(const QString &s)
{
    const bool quote = s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n'))
                       || s.contains(QLatin1Char('\r'))
                       || (!s.isEmpty() && (s.front().isSpace() || s.back().isSpace()));
    if (!quote)
        return s;
    QString q = s;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

CellDate cellDate(const QVariant &v)
{
    // a date is its calendar day: going through local midnight would shift it where midnight does not exist
    if (v.typeId() == QMetaType::QDate)
        return {v.toDate(), QTime(0, 0), false};
    const QDateTime dt = v.toDateTime();
    // A date-time counts as timed unless its time is exactly 00:00:00.000; a midnight value is
    // written as a plain date.
    return {dt.date(), dt.time(), dt.time() != QTime(0, 0)};
}

QVector<BandRun> bandRuns(const ExportSource &src)
{
    QVector<BandRun> runs;
    // Neighbouring columns with the same band caption join one run. For example, bands A, A,
    // (empty), B give runs {0,2,A}, {2,1,empty} and {3,1,B}.
    bool any = false;
    for (int c = 0; c < src.columnCount(); ++c) {
        const QString b = src.band(c);
        any = any || !b.isEmpty();
        if (!runs.isEmpty() && runs.last().caption == b)
            ++runs.last().count;
        else
            runs.append({c, 1, b});
    }
    // When every caption is empty, no runs are returned and no band row is written.
    return any ? runs : QVector<BandRun>();
}

void writeCsv(const ExportSource &src, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("无法写入文件 %1：%2").arg(path, f.errorString()));
    QByteArray out("\xEF\xBB\xBF");  // BOM, so that spreadsheet programs read UTF-8
    QStringList line;
    // Each band run puts its caption in its first field and empty fields after it, so the band row
    // lines up with the caption columns.
    for (const BandRun &b : bandRuns(src)) {
        line << csvField(b.caption);
        for (int i = 1; i < b.count; ++i)
            line << QString();
    }
    if (!line.isEmpty()) {
        out += line.join(QLatin1Char(',')).toUtf8() + "\r\n";
        line.clear();
    }
    for (int c = 0; c < src.columnCount(); ++c)
        line << csvField(src.caption(c));
    out += line.join(QLatin1Char(',')).toUtf8() + "\r\n";
    for (int r = 0; r < src.rowCount(); ++r) {
        line.clear();
        if (src.isGroupRow(r)) {
            line << csvField(src.groupText(r));
        } else {
            for (int c = 0; c < src.columnCount(); ++c)
                line << csvField(src.text(r, c));
        }
        out += line.join(QLatin1Char(',')).toUtf8() + "\r\n";
        // Output is buffered and written each time it passes 1 MiB, which bounds memory on large
        // exports; a short write throws at once.
        if (out.size() > (1 << 20)) {
            if (f.write(out) != out.size())
                fail(QStringLiteral("无法写入文件 %1：%2").arg(path, f.errorString()));
            out.clear();
        }
    }
    // The last block is written and flushed, so a failure while flushing also throws, with the
    // path and the device's error.
    if (f.write(out) != out.size() || !f.flush())
        fail(QStringLiteral("无法写入文件 %1：%2").arg(path, f.errorString()));
}

void writeXlsx(const ExportSource &src, const QString &path)
{
    // The path is encoded with the local file name encoding, since libxlsxwriter takes a byte
    // string.
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new(file.constData());
    if (!wb)
        fail(QStringLiteral("无法写入文件 %1").arg(path));
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *head = workbook_add_format(wb);
    format_set_bold(head);
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *dateTime = workbook_add_format(wb);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
    const QVector<BandRun> bands = bandRuns(src);
    // With bands, the captions move to row 1 and data starts at row 2; without bands, captions are
    // in row 0 and data starts at row 1.
    const lxw_row_t top = bands.isEmpty() ? 0 : 1;  // the captions' row
    if (!bands.isEmpty()) {
        lxw_format *band = workbook_add_format(wb);
        format_set_bold(band);
        format_set_align(band, LXW_ALIGN_CENTER);
        for (const BandRun &b : bands) {
            // Runs without a caption leave their band cells empty, and runs over several columns
            // are merged into one cell.
            if (b.caption.isEmpty())
                continue;
            const QByteArray text = b.caption.toUtf8();
            if (b.count > 1)
                worksheet_merge_range(ws, 0, lxw_col_t(b.first), 0, lxw_col_t(b.first + b.count - 1), text.constData(),
                                      band);
            else
                worksheet_write_string(ws, 0, lxw_col_t(b.first), text.constData(), band);
        }
    }
    for (int c = 0; c < src.columnCount(); ++c) {
        // Widths go from pixels to spreadsheet character units at 7 pixels each; for example, 80
        // pixels give about 11.4.
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), src.width(c) / 7.0, nullptr);
        worksheet_write_string(ws, top, lxw_col_t(c), src.caption(c).toUtf8().constData(), head);
    }
    for (int r = 0; r < src.rowCount(); ++r) {
        const lxw_row_t row = lxw_row_t(r + 1) + top;
        if (src.isGroupRow(r)) {
            worksheet_write_string(ws, row, 0, src.groupText(r).toUtf8().constData(), nullptr);
            continue;
        }
        for (int c = 0; c < src.columnCount(); ++c) {
            const QVariant v = src.value(r, c);
            const lxw_col_t col = lxw_col_t(c);
            // Invalid and null values leave their cells unwritten rather than empty strings.
            if (!v.isValid() || v.isNull())
                continue;
            if (isNumberType(v.typeId())) {
                worksheet_write_number(ws, row, col, v.toDouble(), nullptr);
            } else if (v.typeId() == QMetaType::Bool) {
                worksheet_write_boolean(ws, row, col, v.toBool(), nullptr);
            } else if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
                const CellDate cd = cellDate(v);
                lxw_datetime x{cd.date.year(), cd.date.month(),  cd.date.day(),
                               cd.time.hour(), cd.time.minute(), cd.time.second() + cd.time.msec() / 1000.0};
                worksheet_write_datetime(ws, row, col, &x, cd.hasTime ? dateTime : date);
            } else {
                worksheet_write_string(ws, row, col, v.toString().toUtf8().constData(), nullptr);
            }
        }
    }
    // The file is written only at workbook_close, so write errors surface here with
    // libxlsxwriter's own message.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR)
        fail(QStringLiteral("无法写入文件 %1：%2").arg(path, QString::fromUtf8(lxw_strerror(err))));
}

}  // namespace ui
