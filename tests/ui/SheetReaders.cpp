/*
 * Parses the files the grid exports back into values that tests can check. readXls takes an OLE2
 * compound file, follows its FAT to get the Workbook stream, and splits that stream into BIFF
 * records. It decodes the shared-string table and fills one Sheet for each sheet record, from
 * string, number and Boolean cells. readXlsx takes two entries out of the zip through zipEntry,
 * inflating with zlib, and walks their XML; only sheet1 is read. readCsv splits UTF-8 text into
 * rows and fields with a quote-aware state machine. Bad input throws std::runtime_error through
 * bad(), and every byte read passes through the bounds-checked little-endian helpers.
 */
#include "SheetReaders.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QtEndian>
#include <cstring>
#include <stdexcept>
#include <zlib.h>

namespace uitest {

namespace {

// Every failure of the readers ends here. Because it never returns, oleStream can end on
// bad("stream not found") without a return value.
[[noreturn]] void bad(const char *why) { throw std::runtime_error(why); }

// Reads little-endian: the bytes 0x34 0x12 give 0x1234. An offset that leaves fewer than two bytes
// throws before any read.
quint16 u16(const QByteArray &b, qsizetype at)
{
    if (at + 2 > b.size())
        bad("read past the end");
    // byte by byte: gcc takes the empty array's one byte for the bound of constData()
    return quint16(uchar(b.at(at)) | uchar(b.at(at + 1)) << 8);
}
quint32 u32(const QByteArray &b, qsizetype at)
{
    // The four bytes must lie wholly inside the array, otherwise it throws.
    if (at + 4 > b.size())
        bad("read past the end");
    return qFromLittleEndian<quint32>(b.constData() + at);
}
double f64(const QByteArray &b, qsizetype at)
{
    // Builds the little-endian 8-byte IEEE double from two checked halves, low word first. The
    // bits are copied with memcpy, not a pointer cast.
    quint64 x = quint64(u32(b, at)) | (quint64(u32(b, at + 4)) << 32);
    double d;
    std::memcpy(&d, &x, 8);
    return d;
}

// The stream of the compound file with the given name, following FAT chains read through the DIFAT.
QByteArray oleStream(const QByteArray &f, const QString &name)
{
    // The 512-byte header must be whole and start with the compound-file signature.
    if (f.size() < 512 || !f.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        bad("not a compound file");
    // A shift of 9 means 2^9 = 512-byte sectors, which is the only size the fixed sector below
    // handles.
    if (u16(f, 0x1C) != 0xFFFE || u16(f, 0x1E) != 9)
        bad("unexpected byte order or sector size");
    const int sector = 512;
    // Sector s starts after the 512-byte header: sector 3 is at 512 + 3 * 512 = 2048. The whole
    // sector must lie inside the file.
    auto sectorAt = [&](quint32 s) -> qsizetype {
        const qsizetype at = 512 + qsizetype(s) * sector;
        if (at + sector > f.size())
            bad("sector outside the file");
        return at;
    };
    const quint32 fatCount = u32(f, 0x2C);
    QVector<quint32> fatSectors;
    // The header holds up to 109 FAT sector numbers from 0x4C. 109 * 4 = 436 bytes, which ends
    // exactly at offset 512.
    for (int i = 0; i < 109 && quint32(fatSectors.size()) < fatCount; ++i)
        fatSectors.append(u32(f, 0x4C + i * 4));
    quint32 difat = u32(f, 0x44);
    // The DIFAT count from 0x48 gives the number of extra sectors to follow. Each holds 127 more
    // FAT sector numbers, and its last slot, at 127 * 4 = 508, points to the next one.
    for (quint32 n = 0; n < u32(f, 0x48); ++n) {
        const qsizetype at = sectorAt(difat);
        for (int i = 0; i < 127 && quint32(fatSectors.size()) < fatCount; ++i)
            fatSectors.append(u32(f, at + i * 4));
        difat = u32(f, at + 127 * 4);
    }
    // A short DIFAT chain would leave the FAT incomplete, so a count mismatch throws.
    if (quint32(fatSectors.size()) != fatCount)
        bad("FAT sector count does not match");
    QVector<quint32> fat;
    // The FAT is each FAT sector's 128 entries in order, so fat[i] is the sector that follows
    // sector i.
    for (quint32 s : fatSectors) {
        const qsizetype at = sectorAt(s);
        for (int i = 0; i < 128; ++i)
            fat.append(u32(f, at + i * 4));
    }
    // Each FAT sector must be marked in the FAT itself. fat.value gives 0 past the end, so a
    // sector number outside the table fails too.
    for (quint32 s : fatSectors)
        if (fat.value(int(s)) != 0xFFFFFFFD)
            bad("a FAT sector is not marked as such");
    // Follows the chain until the end-of-chain value. A missing entry defaults to 0xFFFFFFFF and
    // fails the range check, and guard stops a cycle after fat.size() steps. A negative size keeps
    // whole sectors. Otherwise the result is cut to size: a 5000-byte stream over 10 sectors (5120
    // bytes) keeps 5000.
    auto chain = [&](quint32 start, qint64 size) {
        QByteArray out;
        int guard = 0;
        for (quint32 s = start; s != 0xFFFFFFFE; s = fat.value(int(s), 0xFFFFFFFF)) {
            if (s >= quint32(fat.size()) || ++guard > fat.size())
                bad("broken sector chain");
            out += f.mid(sectorAt(s), sector);
        }
        if (size >= 0) {
            if (out.size() < size)
                bad("stream shorter than its size");
            out.truncate(size);
        }
        return out;
    };
    // The directory starts at the sector given at 0x30. It has no size of its own, so all of its
    // sectors are kept.
    const QByteArray dir = chain(u32(f, 0x30), -1);
    // Directory entries are 128 bytes each. The name length at 64 counts bytes including the
    // closing null, so "Workbook" stores 18 and gives 18 / 2 - 1 = 8 characters.
    for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
        const int len = u16(dir, at + 64);
        // Lengths outside 2 to 64 mark empty or unusable entries, which are skipped.
        if (len < 2 || len > 64)
            continue;
        QString n;
        for (int i = 0; i < len / 2 - 1; ++i)
            n += QChar(u16(dir, at + i * 2));
        if (n == name) {
            // The size is at 120 and the first sector at 116. Streams under 4096 bytes live in the
            // mini stream, which this reader does not follow.
            const quint32 size = u32(dir, at + 120);
            if (size < 4096)
                bad("stream below the mini-stream cutoff");
            return chain(u32(dir, at + 116), size);
        }
    }
    bad("stream not found");
}

// One record: its two-byte id and its payload without the four-byte header.
struct Record {
    int id;
    QByteArray data;
};

// Splits records starting at from, each a 2-byte id, a 2-byte length and the payload. It stops
// after the first EOF, so a sheet's records end at its own EOF even though the stream goes on. The
// list must start with BOF and end with EOF.
QVector<Record> records(const QByteArray &s, qsizetype from)
{
    QVector<Record> out;
    qsizetype at = from;
    while (at + 4 <= s.size()) {
        const int id = u16(s, at), len = u16(s, at + 2);
        if (len > 8224)
            bad("record longer than 8224 bytes");
        if (at + 4 + len > s.size())
            bad("record past the end of the stream");
        out.append({id, s.mid(at + 4, len)});
        at += 4 + len;
        // Ends at the first EOF, so the records of the next substream are not read.
        if (id == 0x000A)
            break;
    }
    if (out.isEmpty() || out.first().id != 0x0809 || out.last().id != 0x000A)
        bad("substream without BOF and EOF");
    return out;
}

// Shared strings, reading through CONTINUE records.
QStringList sharedStrings(const QVector<Record> &globals)
{
    // Keeps the shared-string record and the CONTINUE records right after it, each as a separate
    // part.
    QVector<QByteArray> parts;
    for (int i = 0; i < globals.size(); ++i)
        if (globals[i].id == 0x00FC) {
            parts.append(globals[i].data);
            for (int j = i + 1; j < globals.size() && globals[j].id == 0x003C; ++j)
                parts.append(globals[j].data);
            break;
        }
    QStringList out;
    // A workbook without a shared-string record gives an empty list.
    if (parts.isEmpty())
        return out;
    int part = 0;
    // The payload starts with the total count and the unique count (at 4), so strings begin at 8.
    qsizetype at = 8;
    const quint32 unique = u32(parts[0], 4);
    // When the current part is used up, moves to offset 0 of the next part and returns true. It
    // throws if no part is left.
    auto need = [&] {
        if (at >= parts[part].size()) {
            if (++part >= parts.size())
                bad("shared strings end early");
            at = 0;
            return true;
        }
        return false;
    };
    for (quint32 k = 0; k < unique; ++k) {
        // A string's header may start exactly at a part boundary.
        need();
        // cch counts characters, not bytes. Flag bit 0 chooses 16-bit over 8-bit characters.
        const int cch = u16(parts[part], at);
        int flags = quint8(parts[part].at(at + 2));
        at += 3;
        if (flags & 0x0C)
            bad("rich or extended strings are not written");
        // each record's piece is decoded on its own, as strict readers do: a surrogate pair split
        // between two records is an error
        QString s, piece;
        // Adds one part's decoded characters to the string. A piece that ends on a high surrogate,
        // or starts on a low one, would need its other half from a neighbouring part, so it
        // throws.
        auto endPiece = [&] {
            if (!piece.isEmpty() && (piece.back().isHighSurrogate() || piece.front().isLowSurrogate()))
                bad("a character split between two records");
            s += piece;
            piece.clear();
        };
        // The character count, not the byte count, decides the end. One string may span several
        // parts, each with its own flag byte.
        while (s.size() + piece.size() < cch) {
            if (need()) {
                endPiece();
                flags = quint8(parts[part].at(at++));  // a continued string repeats its flag
            }
            // With bit 0 set, each character takes 2 bytes. Otherwise each takes 1 byte, widened
            // as Latin-1: "AB" is 2 bytes compressed and 4 bytes uncompressed.
            if (flags & 1) {
                piece += QChar(u16(parts[part], at));
                at += 2;
            } else {
                piece += QChar(char16_t(quint8(parts[part].at(at))));
                at += 1;
            }
        }
        endPiece();
        out.append(s);
    }
    return out;
}

}  // namespace

// Sheets come out in the order of their sheet records in the globals substream.
QVector<Sheet> readXls(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        bad("cannot open");
    // Reads the whole file, then takes only the Workbook stream out of it.
    const QByteArray stream = oleStream(file.readAll(), QStringLiteral("Workbook"));
    const QVector<Record> globals = records(stream, 0);
    // The first record is the BOF, and its payload must carry the version and type the code
    // accepts as BIFF8 workbook globals.
    if (u16(globals[0].data, 0) != 0x0600 || u16(globals[0].data, 2) != 0x0005)
        bad("not a BIFF8 workbook");
    const QStringList sst = sharedStrings(globals);
    QVector<Sheet> sheets;
    for (const Record &r : globals) {
        if (r.id != 0x0085)
            continue;
        Sheet sh;
        // The name's character count is the byte at 6, and its characters are read as 16-bit units
        // from offset 8.
        const int cch = quint8(r.data.at(6));
        for (int i = 0; i < cch; ++i)
            sh.name += QChar(u16(r.data, 8 + i * 2));
        // The offset at 0 points at the sheet's own BOF inside the stream.
        const QVector<Record> cells = records(stream, u32(r.data, 0));
        // Grows the grid just enough and leaves the gaps as invalid values. put(2, 3, v) on an
        // empty sheet makes 3 rows, and row 2 gets 4 cells.
        auto put = [&](int row, int col, const QVariant &v) {
            if (sh.cells.size() <= row)
                sh.cells.resize(row + 1);
            if (sh.cells[row].size() <= col)
                sh.cells[row].resize(col + 1);
            sh.cells[row][col] = v;
        };
        for (const Record &c : cells) {
            // In each cell record the row is at 0 and the column at 2. Here the value at 6 is an
            // index into the shared strings.
            if (c.id == 0x00FD) {
                const quint32 i = u32(c.data, 6);
                if (i >= quint32(sst.size()))
                    bad("string index outside the shared strings");
                put(u16(c.data, 0), u16(c.data, 2), sst[int(i)]);
            } else if (c.id == 0x0203) {
                // An 8-byte double at 6.
                put(u16(c.data, 0), u16(c.data, 2), f64(c.data, 6));
            } else if (c.id == 0x0205) {
                // A Boolean from the byte at 6. Cell records of any other kind are ignored.
                put(u16(c.data, 0), u16(c.data, 2), bool(c.data.at(6)));
            }
        }
        sheets.append(sh);
    }
    return sheets;
}

QByteArray zipEntry(const QString &zipPath, const QString &name)
{
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly))
        bad("cannot open");
    const QByteArray z = file.readAll();
    // end of central directory
    qsizetype eocd = z.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0)
        bad("not a zip file");
    // The entry count is at +10 and the central directory's offset at +16.
    const int count = u16(z, eocd + 10);
    qsizetype at = u32(z, eocd + 16);
    for (int i = 0; i < count; ++i) {
        if (u32(z, at) != 0x02014b50)
            bad("broken central directory");
        const int method = u16(z, at + 10);
        const quint32 csize = u32(z, at + 20), usize = u32(z, at + 24);
        const int nlen = u16(z, at + 28), xlen = u16(z, at + 30), clen = u16(z, at + 32);
        const QString n = QString::fromUtf8(z.mid(at + 46, nlen));
        const quint32 local = u32(z, at + 42);
        // A central header is 46 fixed bytes followed by the name, extra and comment fields.
        at += 46 + nlen + xlen + clen;
        if (n != name)
            continue;
        // The data follows the 30-byte local header and that header's own name and extra lengths,
        // which may differ from the central ones.
        const qsizetype data = local + 30 + u16(z, local + 26) + u16(z, local + 28);
        const QByteArray raw = z.mid(data, csize);
        if (method == 0)
            return raw;
        if (method != 8)
            bad("unknown compression");
        // The output is sized to the declared uncompressed size. A single call with Z_FINISH must
        // reach the stream end inside it.
        QByteArray out(int(usize), '\0');
        z_stream s{};
        // A negative window size selects raw deflate without a zlib header, which is how zip
        // stores it.
        if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
            bad("inflate");
        s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData()));
        s.avail_in = uInt(raw.size());
        s.next_out = reinterpret_cast<Bytef *>(out.data());
        s.avail_out = uInt(out.size());
        const int rc = inflate(&s, Z_FINISH);
        // Frees the inflate state before the result check, so a failure throws without leaking it.
        inflateEnd(&s);
        if (rc != Z_STREAM_END)
            bad("inflate failed");
        return out;
    }
    // No entry of that name gives an empty array.
    return {};
}

QVector<Sheet> readXlsx(const QString &path)
{
    QStringList shared;
    {
        // Joins the text of every t inside an si, so rich-text runs make one string. Strings keep
        // their order, so an s cell's number indexes this list.
        QXmlStreamReader x(zipEntry(path, QStringLiteral("xl/sharedStrings.xml")));
        QString cur;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inSi = true;
                cur.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
                cur += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                shared << cur;
                inSi = false;
            }
        }
    }
    Sheet sh;
    QXmlStreamReader x(zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    if (x.atEnd())
        bad("no sheet1");
    // Turns a reference into zero-based indexes: "C12" gives column 3 - 1 = 2 and row 11, and
    // "AB3" gives 1 * 26 + 2 - 1 = 27 and row 2.
    auto ref = [](const QString &r, int *row, int *col) {
        int c = 0, i = 0;
        while (i < r.size() && r.at(i).isLetter())
            c = c * 26 + (r.at(i++).unicode() - 'A' + 1);
        *col = c - 1;
        *row = r.mid(i).toInt() - 1;
    };
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != QLatin1String("c"))
            continue;
        int row = 0, col = 0;
        ref(x.attributes().value(QLatin1String("r")).toString(), &row, &col);
        const QString t = x.attributes().value(QLatin1String("t")).toString();
        QString v;
        bool hasValue = false;
        // Reads up to the cell's end element and keeps the text of its v element.
        while (!(x.isEndElement() && x.name() == QLatin1String("c")) && !x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("v")) {
                v = x.readElementText();
                hasValue = true;
            }
        }
        if (!hasValue)
            continue;  // a blank cell with a format only (the rest of a merged range)
        QVariant value;
        // The type attribute picks the value: s indexes the shared strings, b is true only for
        // "1", str and inlineStr keep the text, and anything else is a number.
        if (t == QLatin1String("s"))
            value = shared.value(v.toInt());
        else if (t == QLatin1String("b"))
            value = v == QLatin1String("1");
        else if (t == QLatin1String("str") || t == QLatin1String("inlineStr"))
            value = v;
        else
            value = v.toDouble();
        if (sh.cells.size() <= row)
            sh.cells.resize(row + 1);
        if (sh.cells[row].size() <= col)
            sh.cells[row].resize(col + 1);
        sh.cells[row][col] = value;
    }
    // Errors from the XML reader surface only here, after the loop has stopped at them.
    if (x.hasError())
        bad("sheet XML is not well formed");
    return {sh};
}

QVector<QStringList> readCsv(const QString &path, bool *hadBom)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        bad("cannot open");
    QByteArray b = file.readAll();
    // The BOM is stripped before decoding and reported through hadBom when a pointer is given.
    const bool bom = b.startsWith("\xEF\xBB\xBF");
    if (hadBom)
        *hadBom = bom;
    const QString s = QString::fromUtf8(bom ? b.mid(3) : b);
    QVector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, any = false;
    // Inside quotes, a doubled quote adds one quote, and commas and newlines are kept. Outside
    // quotes, \r is dropped, so CRLF and LF both end a row. For example, a,"b,c" then CRLF then
    // "x""y" gives the rows [a, b,c] and [x"y].
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\r')) {
        } else if (c == QLatin1Char('\n')) {
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else {
            field += c;
            any = true;
        }
    }
    // A last row without a closing newline is still added. A file ending in a newline adds no
    // empty row.
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    Q_UNUSED(any);
    return rows;
}

}  // namespace uitest
