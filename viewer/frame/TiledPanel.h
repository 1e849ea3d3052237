#pragma once

#include "WindowMask.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

class QPainter;

// Paints the tile repeatedly from (0, 0) over an area of width x height, rows top to bottom, the last
// row and column cut off at the area's edge. A null tile or an empty area paints nothing.
void TileImage(const QPixmap& tile, QPainter& canvas, int height, int width);

// A frame edge: its tile repeated over the whole panel. A panel without a tile paints nothing.
// Presses on it go nowhere: the edges take no mouse action and do not move the window.
class TTiledPanel : public QWidget, public TMaskKeyed {
    Q_OBJECT
public:
    TTiledPanel(QWidget* parent, const QString& name);

    // A new tile is painted at once, not at the next repaint.
    void SetTile(const QImage& tile);
    const QImage& Tile() const { return FTile; }
    // The window's shape keeps this edge's pixels until its tile changes (the size it keys itself).
    QString MaskKey() const override { return QString::number(FTile.cacheKey()); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage FTile;
    QPixmap FPixmap; // the tile as painted, converted once per tile
};
