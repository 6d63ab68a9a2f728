#pragma once
// Painting of prepared objects. The painter works in pixels at 96 dpi; the caller scales it to its device.

#include "platform/report/Prepared.h"

#include <QImage>

class QPainter;

namespace report {

void paintPage(QPainter &painter, const PreparedPage &page);
void paintObject(QPainter &painter, const PreparedObject &object);

// Barcodes through zint; false with the reason when the data cannot be encoded in that type.
bool paintBarcode(QPainter &painter, const QRectF &rect, const QString &barType, const QString &data, bool showText,
                  QString *error = nullptr);
bool barcodeKnown(const QString &barType);

// Picture data as stored in templates: a class name, then the image file's bytes.
QImage decodePicture(const QByteArray &data);
QByteArray encodePicture(const QImage &image);

QFont toQFont(const Font &font);

}  // namespace report
