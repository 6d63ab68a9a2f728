#pragma once
// Prepared pages: what a report prints, object by object, with every expression resolved.
// Rectangles are pixels at 96 dpi from the paper's top left corner.

#include "platform/report/Template.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <memory>

namespace report {

// How a prepared object looks: taken unchanged from its template object and shared by all its copies,
// so that a long report holds per object only its place and its text.
struct ObjectStyle {
    ObjectKind kind = ObjectKind::Text;
    QString name;  // the template object's name
    Font font;
    int frame = 0;
    double frameWidth = 1;
    int frameColor = clBlack;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    int color = clNone;
    QString barType;
    bool showText = true;
    bool diagonal = false;
    QByteArray picture;

    static std::shared_ptr<const ObjectStyle> of(const ReportObject &o);
};

struct PreparedObject {
    PreparedObject() : style(std::make_shared<const ObjectStyle>()) {}
    PreparedObject(std::shared_ptr<const ObjectStyle> look, const QRectF &place, QString printed)
        : style(std::move(look)), rect(place), text(std::move(printed))
    {
    }

    std::shared_ptr<const ObjectStyle> style;  // never null
    QRectF rect;
    QString text;  // text objects: the printed text; barcodes: the encoded data
};

struct PreparedPage {
    double paperWidth = 210, paperHeight = 297;  // millimetres
    bool landscape = false;
    QList<PreparedObject> objects;

    QSizeF sizePx() const { return QSizeF(paperWidth * pixelsPerMm, paperHeight * pixelsPerMm); }
    // The printed texts of text objects, top to bottom and left to right as placed.
    QStringList texts() const;
    // The objects made from the template object of that name.
    QList<PreparedObject> named(const QString &name) const;
};

}  // namespace report
