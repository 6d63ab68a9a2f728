// A BIFF8 workbook (the binary .xls format) in an OLE2 compound file: one "Workbook" stream with the
// global records (fonts, formats, cell formats, sheets, shared strings) and one worksheet per 65535 rows.

#include "GridExport.h"
#include "NumberTypes.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace ui {

namespace {

// The most data bytes a record here may carry; StringTable splits its output at this size into
// continuation records.
constexpr int MaxRecord = 8224;
// With the caption row, a sheet holds 65536 rows. writeXls takes one more row off when there is a
// band row.
constexpr int RowsPerSheet = 65535;  // and the caption row
// Cell format indices, matching the order in which writeXls writes format records. The 15 style
// records come first, so cell formats start at 15.
constexpr quint16 XfDefault = 15, XfDate = 16, XfDateTime = 17, XfHead = 18;

// A little-endian byte builder: u8 keeps the low byte, and wider writes put the low half first.
struct Bytes {
    QByteArray b;
    void u8(int v) { b.append(char(v & 0xFF)); }
    void u16(int v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(quint32 v)
    {
        u16(int(v & 0xFFFF));
        u16(int(v >> 16));
    }
    void f64(double d)
    {
        quint64 x;
        // Copies the double's bits unchanged; the 8 bytes go out low word first.
        std::memcpy(&x, &d, 8);
        u32(quint32(x & 0xFFFFFFFFu));
        u32(quint32(x >> 32));
    }
    void utf16(const QString &s)
    {
        for (QChar c : s)
            u16(c.unicode());
    }
};

// Each record is a 16-bit id, a 16-bit data length, then the data.
void record(QByteArray &out, int id, const QByteArray &data)
{
    Bytes h;
    h.u16(id);
    h.u16(int(data.size()));
    out += h.b;
    out += data;
}

// The opening record of a substream. Its type is passed in: writeXls passes the globals' type and
// sheetStream each worksheet's.
QByteArray bof(int type)
{
    Bytes d;
    d.u16(0x0600);
    d.u16(type);
    d.u16(0x0DBB);
    d.u16(0x07CC);
    d.u32(0);
    d.u32(0x06);
    return d.b;
}

// ShortXLUnicodeString (8-bit count) or XLUnicodeString (16-bit count), always UTF-16.
QByteArray unicodeString(const QString &s, bool shortCount)
{
    Bytes d;
    // The count is in UTF-16 units. The flag byte that follows is 1, meaning two-byte characters.
    if (shortCount)
        d.u8(int(s.size()));
    else
        d.u16(int(s.size()));
    d.u8(1);
    d.utf16(s);
    return d.b;
}

QByteArray font(bool bold)
{
    Bytes d;
    d.u16(220);  // 11 points
    d.u16(0);
    d.u16(0x7FFF);
    d.u16(bold ? 700 : 400);
    d.u16(0);
    d.u8(0);
    d.u8(0);
    d.u8(0x86);  // GB2312 character set
    d.u8(0);
    d.b += unicodeString(QStringLiteral("宋体"), true);
    return d.b;
}

// One cell format: font index, number format index, then flags. style is true for the 15 leading
// style records.
QByteArray xf(int fontIndex, int format, bool style)
{
    Bytes d;
    d.u16(fontIndex);
    d.u16(format);
    d.u16(style ? 0xFFF5 : 0x0001);  // locked; a style's parent is 0xFFF, a cell's the Normal style
    d.u8(0x20);                      // bottom aligned
    d.u8(0);
    d.u8(0);
    d.u8(style ? 0 : 0xF8 | (format ? 0x04 : 0));
    d.u16(0);
    d.u16(0);
    d.u32(0);
    d.u16(0x20C0);
    return d.b;
}

// Shared strings in SST and CONTINUE records, a string split at a record end going on behind a
// one-byte flag.
class StringTable {
public:
    // m_total counts every use, duplicates included, while only new strings get an index. Adding
    // "a", "b", "a" gives indices 0, 1, 0, a total of 3 and 2 unique strings.
    int index(const QString &s)
    {
        ++m_total;
        auto it = m_index.constFind(s);
        if (it != m_index.constEnd())
            return *it;
        const int i = m_strings.size();
        m_index.insert(s, i);
        m_strings.append(s);
        return i;
    }

    QByteArray records() const
    {
        QByteArray out;
        Bytes cur;
        // The header holds the total number of uses and the number of unique strings.
        cur.u32(quint32(m_total));
        cur.u32(quint32(m_strings.size()));
        int id = 0x00FC;
        // The first record gets the SST id and every later one the CONTINUE id.
        auto flush = [&] {
            record(out, id, cur.b);
            cur.b.clear();
            id = 0x003C;
        };
        for (const QString &full : m_strings) {
            // Cut to 32767 characters, dropping a high surrogate the cut left without its pair.
            QString s = full.left(32767);
            if (s.size() == 32767 && s.back().isHighSurrogate())
                s.chop(1);
            // text that fits in 8 bits goes in the compressed form, one byte a character
            const bool wide = std::any_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() > 0xFF; });
            const int charBytes = wide ? 2 : 1;
            // the string's header and its first character (a surrogate pair) in one record
            if (MaxRecord - cur.b.size() < 3 + 2 * charBytes)
                flush();
            cur.u16(int(s.size()));
            cur.u8(wide ? 1 : 0);
            int at = 0;
            while (at < s.size()) {
                // Characters that fit in the space left in the record. A 5000-character wide
                // string starting at byte 11 has room for (8224 - 11) / 2 = 4106 characters; the
                // other 894 go into a CONTINUE record behind a new flag byte.
                const int room = (MaxRecord - int(cur.b.size())) / charBytes;
                int n = std::min(room, int(s.size()) - at);
                // a surrogate pair never straddles two records
                if (n > 0 && at + n < s.size() && s.at(at + n - 1).isHighSurrogate())
                    --n;
                appendChars(cur, s.mid(at, n), wide);
                at += n;
                if (at < s.size()) {
                    flush();
                    // The continuation repeats the string's flag byte before its next characters.
                    cur.u8(wide ? 1 : 0);
                }
            }
        }
        flush();
        return out;
    }

private:
    static void appendChars(Bytes &b, const QString &s, bool wide)
    {
        if (wide)
            b.utf16(s);
        else
            for (QChar c : s)
                b.u8(c.unicode());
    }
    QHash<QString, int> m_index;
    QVector<QString> m_strings;
    int m_total = 0;
};

double serialDate(const CellDate &d)
{
    // Days since 1899-12-30 plus the fraction of the day, so 1900-01-01 at 12:00 gives 2.5.
    const qint64 days = QDate(1899, 12, 30).daysTo(d.date);
    return double(days) + d.time.msecsSinceStartOfDay() / 86400000.0;
}

// Data of a shared-string cell: row, column, cell format and the string's index in the table.
QByteArray labelCell(int row, int col, int xfIndex, int sst)
{
    Bytes d;
    d.u16(row);
    d.u16(col);
    d.u16(xfIndex);
    d.u32(quint32(sst));
    return d.b;
}

// Writes rows from firstRow up to, but not including, lastRow as one worksheet, adding its texts
// to the shared sst.
QByteArray sheetStream(const ExportSource &src, const QVector<BandRun> &bands, int firstRow, int lastRow,
                       StringTable &sst)
{
    QByteArray out;
    record(out, 0x0809, bof(0x0010));
    Bytes dim;
    dim.u32(0);
    // With bands, row 0 holds the band captions, row 1 the column captions, and data starts at row
    // 2. Without bands, the captions are row 0 and data starts at row 1.
    const int top = bands.isEmpty() ? 0 : 1;  // the captions' row
    // The number of rows the sheet uses: 100 data rows with bands give 100 + 1 + 1 = 102, rows 0
    // to 101.
    dim.u32(quint32(lastRow - firstRow + 1 + top));
    dim.u16(0);
    dim.u16(src.columnCount());
    dim.u16(0);
    record(out, 0x0200, dim.b);
    for (int c = 0; c < src.columnCount(); ++c) {
        Bytes ci;
        ci.u16(c);
        ci.u16(c);
        // The width in 1/256ths of a character, counting 7 per character and capped at 255
        // characters. A width of 70 gives 2560.
        ci.u16(std::min(255 * 256, src.width(c) * 256 / 7));
        ci.u16(XfDefault);
        ci.u16(0);
        ci.u16(0);
        record(out, 0x007D, ci.b);
    }
    Bytes w2;
    w2.u16(0x06B6);
    w2.u16(0);
    w2.u16(0);
    w2.u32(0x40);
    w2.u16(0);
    w2.u16(0);
    w2.u32(0);
    record(out, 0x023E, w2.b);
    // A band caption goes into the band's first column; an empty caption writes no cell.
    for (const BandRun &b : bands)
        if (!b.caption.isEmpty())
            record(out, 0x00FD, labelCell(0, b.first, XfHead, sst.index(b.caption)));
    for (int c = 0; c < src.columnCount(); ++c)
        record(out, 0x00FD, labelCell(top, c, XfHead, sst.index(src.caption(c))));
    for (int r = firstRow; r < lastRow; ++r) {
        const int row = r - firstRow + 1 + top;
        // A group row writes only its text, in column 0.
        if (src.isGroupRow(r)) {
            record(out, 0x00FD, labelCell(row, 0, XfDefault, sst.index(src.groupText(r))));
            continue;
        }
        for (int c = 0; c < src.columnCount(); ++c) {
            const QVariant v = src.value(r, c);
            // Empty values write no cell.
            if (!v.isValid() || v.isNull())
                continue;
            Bytes d;
            d.u16(row);
            d.u16(c);
            if (isNumberType(v.typeId())) {
                d.u16(XfDefault);
                d.f64(v.toDouble());
                record(out, 0x0203, d.b);
            } else if (v.typeId() == QMetaType::Bool) {
                d.u16(XfDefault);
                d.u8(v.toBool() ? 1 : 0);
                d.u8(0);
                record(out, 0x0205, d.b);
            } else if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
                // Dates use the same number record as numbers; only the format index, 16 or 17,
                // makes them show as dates.
                const CellDate cd = cellDate(v);
                d.u16(cd.hasTime ? XfDateTime : XfDate);
                d.f64(serialDate(cd));
                record(out, 0x0203, d.b);
            } else {
                record(out, 0x00FD, labelCell(row, c, XfDefault, sst.index(v.toString())));
            }
        }
    }
    record(out, 0x000A, {});
    return out;
}

}  // namespace

void writeXls(const ExportSource &src, const QString &path)
{
    // Sources with more than 256 columns throw before anything is built or written.
    if (src.columnCount() > 256)
        throw std::runtime_error("XLS 文件最多 256 列");
    // The sheets are built before the globals because building them fills this table, and its
    // records belong in the globals.
    StringTable sst;
    QVector<QByteArray> sheets;
    const int rows = src.rowCount();
    const QVector<BandRun> bands = bandRuns(src);
    const int perSheet = RowsPerSheet - (bands.isEmpty() ? 0 : 1);  // a band row takes one
    // Runs once even with no rows, so the workbook always has a sheet. With 100000 rows and no
    // bands, the sheets hold rows 0 to 65534 and 65535 to 99999.
    for (int first = 0; first < rows || sheets.isEmpty(); first += perSheet)
        sheets.append(sheetStream(src, bands, first, std::min(rows, first + perSheet), sst));

    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    Bytes cp;
    cp.u16(1200);  // UTF-16
    record(globals, 0x0042, cp.b);
    Bytes w1;
    w1.u16(0);
    w1.u16(0);
    w1.u16(0x4000);
    w1.u16(0x2000);
    w1.u16(0x0038);
    w1.u16(0);
    w1.u16(0);
    w1.u16(1);
    w1.u16(0x0258);
    record(globals, 0x003D, w1.b);
    Bytes dm;
    dm.u16(0);
    record(globals, 0x0022, dm.b);
    for (int i = 0; i < 4; ++i)
        record(globals, 0x0031, font(false));
    record(globals, 0x0031, font(true));  // index 5: index 4 does not exist in the format
    const QStringList formats = {QStringLiteral("yyyy-mm-dd"), QStringLiteral("yyyy-mm-dd hh:mm:ss")};
    for (int i = 0; i < formats.size(); ++i) {
        Bytes f;
        // Numbers 164 and 165, which the cell formats at indices 16 and 17 refer to.
        f.u16(164 + i);
        f.b += unicodeString(formats[i], false);
        record(globals, 0x041E, f.b);
    }
    // The 15 style formats take indices 0 to 14.
    for (int i = 0; i < 15; ++i)
        record(globals, 0x00E0, xf(0, 0, true));
    record(globals, 0x00E0, xf(0, 0, false));    // 15: default cell
    record(globals, 0x00E0, xf(0, 164, false));  // 16: date
    record(globals, 0x00E0, xf(0, 165, false));  // 17: date and time
    record(globals, 0x00E0, xf(5, 0, false));    // 18: caption row, bold
    Bytes st;
    st.u16(0x8000);
    st.u8(0);
    st.u8(0xFF);
    record(globals, 0x0293, st.b);
    QVector<int> sheetPos;
    for (int i = 0; i < sheets.size(); ++i) {
        // Position of the 32-bit offset field, just past the 4-byte record header. It is filled in
        // once the sheet's place in the stream is known.
        sheetPos.append(globals.size() + 4);
        Bytes bs;
        bs.u32(0);  // patched below
        bs.u16(0);
        bs.b += unicodeString(QStringLiteral("Sheet%1").arg(i + 1), true);
        record(globals, 0x0085, bs.b);
    }
    globals += sst.records();
    record(globals, 0x000A, {});

    QByteArray stream = globals;
    for (int i = 0; i < sheets.size(); ++i) {
        // Each sheet's offset is where its opening record starts in the whole stream.
        qToLittleEndian<quint32>(quint32(stream.size()), stream.data() + sheetPos[i]);
        stream += sheets[i];
    }
    const QByteArray file = compoundFile(QStringLiteral("Workbook"), stream);
    QFile f(path);
    // A failed open, a short write or a failed flush throws with the path and Qt's error text.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(file) != file.size() || !f.flush())
        throw std::runtime_error(QStringLiteral("无法写入文件 %1：%2").arg(path, f.errorString()).toStdString());
}

// Wraps one stream in a compound file of 512-byte sectors, in this order: header, data sectors,
// one directory sector, the FAT, then any DIFAT sectors.
QByteArray compoundFile(const QString &streamName, QByteArray stream)
{
    constexpr quint32 Free = 0xFFFFFFFF, End = 0xFFFFFFFE, FatSect = 0xFFFFFFFD, DifSect = 0xFFFFFFFC;
    // at least the mini-stream cutoff, so that the stream lives in ordinary sectors
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    const quint32 streamSize = quint32(stream.size());
    // A 10000-byte stream takes 20 sectors, and the rest of the last sector is zero-padded.
    const int dataSectors = int((stream.size() + 511) / 512);
    stream.append(QByteArray(dataSectors * 512 - stream.size(), '\0'));
    const int dirSectors = 1;
    int fat = 1, difat = 0;
    // Finds the fewest FAT sectors whose 128 entries each cover every sector, the FAT and DIFAT
    // sectors included. The header lists 109 FAT sectors, and each DIFAT sector lists 127 more.
    // Example: 20 data sectors need 20 + 1 + 1 = 22 entries, so one FAT sector.
    for (;;) {
        difat = fat > 109 ? (fat - 109 + 126) / 127 : 0;
        if ((dataSectors + dirSectors + fat + difat) <= fat * 128)
            break;
        ++fat;
    }
    const int dirStart = dataSectors, fatStart = dirStart + dirSectors, difatStart = fatStart + fat;
    const int total = difatStart + difat;

    QVector<quint32> table(fat * 128, Free);
    // The data sectors chain one to the next, and the last ends with End.
    for (int i = 0; i < dataSectors; ++i)
        table[i] = i + 1 < dataSectors ? quint32(i + 1) : End;
    table[dirStart] = End;
    for (int i = 0; i < fat; ++i)
        table[fatStart + i] = FatSect;
    for (int i = 0; i < difat; ++i)
        table[difatStart + i] = DifSect;
    // Sector numbers count from the first sector after the 512-byte header.
    Q_ASSERT(total <= table.size());

    Bytes head;
    head.b.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    head.b.append(QByteArray(16, '\0'));
    head.u16(0x003E);
    head.u16(0x0003);
    head.u16(0xFFFE);
    head.u16(9);
    head.u16(6);
    head.b.append(QByteArray(6, '\0'));
    head.u32(0);
    head.u32(quint32(fat));
    head.u32(quint32(dirStart));
    head.u32(0);
    head.u32(4096);
    head.u32(End);
    head.u32(0);
    head.u32(difat ? quint32(difatStart) : End);
    head.u32(quint32(difat));
    // The header ends with the first 109 FAT sector numbers, which brings it to exactly 512 bytes.
    for (int i = 0; i < 109; ++i)
        head.u32(i < fat ? quint32(fatStart + i) : Free);

    // Each directory entry is 128 bytes: the name in UTF-16 zero-padded to 64 bytes, its byte
    // length with the terminator, the type, links, start sector and size.
    auto entry = [](Bytes &d, const QString &name, int type, quint32 child, quint32 start, quint32 size) {
        const int at = int(d.b.size());
        d.utf16(name);
        d.b.append(QByteArray(64 - name.size() * 2, '\0'));
        d.u16(name.isEmpty() ? 0 : int(name.size() + 1) * 2);
        d.u8(type);
        d.u8(type ? 1 : 0);
        d.u32(0xFFFFFFFF);
        d.u32(0xFFFFFFFF);
        d.u32(child);
        d.b.append(QByteArray(16 + 4 + 16, '\0'));
        d.u32(start);
        d.u32(size);
        d.u32(0);
        Q_ASSERT(d.b.size() - at == 128);
    };
    Bytes dir;
    // The root entry's child is the stream at index 1, which starts at sector 0. Two empty entries
    // fill out the 512-byte sector.
    entry(dir, QStringLiteral("Root Entry"), 5, 1, End, 0);
    // The size counts the 4096-byte padding but not the padding to whole sectors.
    entry(dir, streamName, 2, 0xFFFFFFFF, 0, streamSize);
    entry(dir, QString(), 0, 0xFFFFFFFF, 0, 0);
    entry(dir, QString(), 0, 0xFFFFFFFF, 0, 0);

    Bytes fats;
    for (quint32 v : table)
        fats.u32(v);
    Bytes difats;
    for (int i = 0; i < difat; ++i) {
        for (int j = 0; j < 127; ++j) {
            const int n = 109 + i * 127 + j;
            difats.u32(n < fat ? quint32(fatStart + n) : Free);
        }
        // Each DIFAT sector ends with the number of the next one, or End for the last.
        difats.u32(i + 1 < difat ? quint32(difatStart + i + 1) : End);
    }
    return head.b + stream + dir.b + fats.b + difats.b;
}

}  // namespace ui
