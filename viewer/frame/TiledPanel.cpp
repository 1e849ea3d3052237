/*
 * A frame edge widget that converts its tile to a pixmap once and paints it repeated over its
 * whole area.
 */
#include "TiledPanel.h"

#include <QPainter>

void TileImage(const QPixmap& tile, QPainter& canvas, int height, int width) {
    if (tile.isNull() || width <= 0 || height <= 0)
        return;
    canvas.drawTiledPixmap(QRect(0, 0, width, height), tile);
}

TTiledPanel::TTiledPanel(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_NoMousePropagation);
}

void TTiledPanel::SetTile(const QImage& tile) {
    FTile = tile;
    // Converting here spares the conversion on every paint.
    FPixmap = tile.isNull() ? QPixmap() : QPixmap::fromImage(tile);
    // A hidden panel gets its new tile at its next paint.
    if (isVisible())
        repaint();
}

void TTiledPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    TileImage(FPixmap, painter, height(), width());
}
