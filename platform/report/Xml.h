#pragma once
// A small XML tree for report templates: elements with ordered attributes and children.
// Attribute values that are not valid UTF-8 are read in the file's declared code page, else code page 936.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace report {

struct XmlNode {
    QString tag;
    QList<QPair<QString, QString>> attributes;
    QList<XmlNode> children;
    QString text;  // character data directly inside the element, if any

    bool has(const QString &name) const;
    QString attr(const QString &name, const QString &fallback = QString()) const;
    void setAttr(const QString &name, const QString &value);
    void removeAttr(const QString &name);
};

// Parses a document and returns its root element; throws report::Error with the reason.
XmlNode parseXml(const QByteArray &bytes);
// Writes the document as UTF-8 with an XML declaration.
QByteArray writeXml(const XmlNode &root);

}  // namespace report
