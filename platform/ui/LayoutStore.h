#pragma once
// A window's saved layout: the grids and widget properties it lists, written as one JSON file
// "store/<window name>" under the current folder and read back when the window is made.

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QVector>

class QWidget;

namespace ui {

class Grid;

class LayoutStore {
public:
    // The file of a window's layout: <current folder>/store/<windowName>.
    static QString pathFor(const QString &windowName);

    void addGrid(const QString &name, Grid *grid);
    // A widget property (for example a radio button's "checked").
    void addProperty(const QString &name, QWidget *widget, const char *property);

    QJsonObject toJson() const;
    void fromJson(const QJsonObject &o);
    // Writes the file (making the folder); false when it cannot be written.
    bool save(const QString &path) const;
    // Reads the file when it exists; false when it is missing or not a layout.
    bool restore(const QString &path);

private:
    struct Item {
        QString name;
        QPointer<QWidget> widget;
        QByteArray property;  // empty: a grid
    };
    QVector<Item> m_items;
};

}  // namespace ui
