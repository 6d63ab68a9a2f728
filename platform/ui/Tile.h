#pragma once
// Tiles with a gradient: a title at the top left, a picture at the top right and a value centred
// in the middle; and a row of them, centred, with fixed gaps around and between.

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QHBoxLayout;

namespace ui {

class Tile : public QWidget {
    Q_OBJECT
public:
    // An invalid 'to' draws the tile in 'from' alone.
    Tile(const QString &title, const QColor &from, const QColor &to, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString valueText() const { return m_value; }
    void setValueText(const QString &text);
    void setPicture(const QPixmap &picture);
    void setValueFont(const QFont &font);
    QColor gradientFrom() const { return m_from; }
    QColor gradientTo() const { return m_to; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title, m_value;
    QColor m_from, m_to;
    QPixmap m_picture;
    QFont m_valueFont;
};

class TileRow : public QWidget {
    Q_OBJECT
public:
    // gap: between tiles and above and below them.
    explicit TileRow(int gap = 20, QWidget *parent = nullptr);
    void addTile(Tile *tile);
    QList<Tile *> tiles() const { return m_tiles; }
    // Tile size; the row's height follows it.
    void setTileSize(const QSize &size);
    QSize tileSize() const { return m_tileSize; }
    int rowHeight() const { return m_tileSize.height() + 2 * m_gap; }

private:
    QHBoxLayout *m_layout;
    QList<Tile *> m_tiles;
    QSize m_tileSize{220, 110};
    int m_gap;
};

}  // namespace ui
