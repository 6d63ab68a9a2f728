/*
 * Turns a list of named grids and widget properties into one JSON object and back, and saves or
 * restores that object as a file. Items hold QPointer, so a widget destroyed since it was added is
 * skipped both ways. An empty property marks a grid, whose layout and applyLayout handle its part.
 * Any other entry is an object with one key, the property's name.
 */
#include "LayoutStore.h"

#include "Grid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QVariant>

namespace ui {

QString LayoutStore::pathFor(const QString &windowName)
{
    // Relative to the process's current folder, not the executable's.
    return QDir::current().filePath(QStringLiteral("store/") + windowName);
}

void LayoutStore::addGrid(const QString &name, Grid *grid) { m_items.append({name, grid, {}}); }

void LayoutStore::addProperty(const QString &name, QWidget *widget, const char *property)
{
    m_items.append({name, widget, QByteArray(property)});
}

QJsonObject LayoutStore::toJson() const
{
    QJsonObject o;
    for (const Item &i : m_items) {
        if (!i.widget)
            continue;
        if (i.property.isEmpty())
            o.insert(i.name, static_cast<Grid *>(i.widget.data())->layout());
        else
            o.insert(i.name, QJsonObject{{QString::fromLatin1(i.property),
                                          QJsonValue::fromVariant(i.widget->property(i.property.constData()))}});
    }
    return o;
}

void LayoutStore::fromJson(const QJsonObject &o)
{
    for (const Item &i : m_items) {
        // Names missing from the file leave their widgets unchanged.
        if (!i.widget || !o.contains(i.name))
            continue;
        const QJsonObject part = o.value(i.name).toObject();
        if (i.property.isEmpty())
            static_cast<Grid *>(i.widget.data())->applyLayout(part);
        else if (part.contains(QString::fromLatin1(i.property)))
            i.widget->setProperty(i.property.constData(), part.value(QString::fromLatin1(i.property)).toVariant());
    }
}

bool LayoutStore::save(const QString &path) const
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(toJson()).toJson(QJsonDocument::Indented));
    return f.commit();
}

bool LayoutStore::restore(const QString &path)
{
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    // A parse error or a top-level value that is not an object returns false and applies nothing.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    fromJson(doc.object());
    return true;
}

}  // namespace ui
