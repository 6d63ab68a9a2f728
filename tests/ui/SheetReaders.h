#pragma once
// Readers of the files the grid exports, for read-back checks: a binary XLS workbook (OLE2 compound
// file with a BIFF8 "Workbook" stream), an XLSX package (zip of XML) and CSV.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace uitest {

struct Sheet {
    QString name;
    QVector<QVector<QVariant>> cells;  // [row][column]; strings, doubles, Booleans; invalid when empty
    QVariant at(int r, int c) const { return r < cells.size() && c < cells[r].size() ? cells[r][c] : QVariant(); }
};

// Throws std::runtime_error with the reason when the file is not a well-formed workbook.
QVector<Sheet> readXls(const QString &path);
QVector<Sheet> readXlsx(const QString &path);
// Entries of a zip file by name (stored or deflated).
QByteArray zipEntry(const QString &zipPath, const QString &name);
// Rows of fields of a CSV file (UTF-8, optional BOM, quoted fields).
QVector<QStringList> readCsv(const QString &path, bool *hadBom = nullptr);

}  // namespace uitest
