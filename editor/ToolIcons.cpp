/*
 * Paints the tool bar's four icons in code. Paint gives each drawing function a transparent,
 * antialiased 32 x 32 image and wraps the result in an icon. PaintToolIcons returns the icons in
 * the order the tool bar indexes them.
 */
#include "ToolIcons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace oseditor {

namespace {

constexpr int IconSize = 32;

QIcon Paint(const std::function<void(QPainter&)>& draw) {
    QImage image(IconSize, IconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Ends painting before the image is converted, so every stroke is in the pixmap.
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

// A disk in the square (x, y, size).
void DrawDisk(QPainter& p, qreal x, qreal y, qreal size) {
    // Shapes are laid out on a 28-unit grid scaled to the requested size: size 28 gives u = 1, and
    // size 24 gives about 0.857.
    const qreal u = size / 28.0;
    QPainterPath body;
    body.moveTo(x + 2 * u, y + 1 * u);
    body.lineTo(x + 22 * u, y + 1 * u);
    body.lineTo(x + 27 * u, y + 6 * u);
    body.lineTo(x + 27 * u, y + 25 * u);
    body.quadTo(x + 27 * u, y + 27 * u, x + 25 * u, y + 27 * u);
    body.lineTo(x + 3 * u, y + 27 * u);
    body.quadTo(x + 1 * u, y + 27 * u, x + 1 * u, y + 25 * u);
    body.lineTo(x + 1 * u, y + 3 * u);
    body.quadTo(x + 1 * u, y + 1 * u, x + 2 * u, y + 1 * u);
    p.setPen(QPen(QColor(0x1A, 0x33, 0x66), 1.2));
    p.setBrush(QColor(0x2F, 0x5F, 0xB0));
    p.drawPath(body);
    // Shutter with its slot.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD8, 0xDC, 0xE4));
    p.drawRect(QRectF(x + 7 * u, y + 1.5 * u, 13 * u, 8 * u));
    p.setBrush(QColor(0x2F, 0x5F, 0xB0));
    p.drawRect(QRectF(x + 15 * u, y + 3 * u, 3 * u, 5 * u));
    // Label with its lines.
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(x + 5 * u, y + 14 * u, 18 * u, 11.5 * u), 1.5 * u, 1.5 * u);
    // The line width scales with u, so the label lines are thinner on the smaller disk.
    p.setPen(QPen(QColor(0x9A, 0xA8, 0xC0), 1.0 * u));
    for (qreal ly : {17.5, 20.5, 23.0})
        p.drawLine(QPointF(x + 7.5 * u, y + ly * u), QPointF(x + 20.5 * u, y + ly * u));
}

void DrawSave(QPainter& p) {
    // Full size, with 2 px of margin on each side.
    DrawDisk(p, 2, 2, 28);
}

void DrawSaveAs(QPainter& p) {
    // Smaller and moved to the top left, leaving the lower right corner to the pencil.
    DrawDisk(p, 1, 1, 24);
    // A pencil across the lower right corner.
    p.save();
    p.translate(22, 22);
    // The pencil is drawn in local coordinates around (22, 22) and turned so its length lies along
    // a diagonal.
    p.rotate(-45);
    p.setPen(QPen(QColor(0x60, 0x48, 0x10), 1.0));
    p.setBrush(QColor(0xF5, 0xC2, 0x2E));
    p.drawRect(QRectF(-9, -3, 14, 6));
    p.setBrush(QColor(0xE8, 0x8A, 0x9A));
    // The other end, at positive x, in its own colour.
    p.drawRect(QRectF(5, -3, 4, 6));
    QPainterPath tip;
    tip.moveTo(-9, -3);
    tip.lineTo(-15, 0);
    tip.lineTo(-9, 3);
    tip.closeSubpath();
    p.setBrush(QColor(0xF2, 0xDC, 0xB0));
    p.drawPath(tip);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    QPainterPath lead;
    lead.moveTo(-13, -1);
    lead.lineTo(-15, 0);
    lead.lineTo(-13, 1);
    lead.closeSubpath();
    // The dark lead covers the last 2 units of the wooden tip.
    p.drawPath(lead);
    p.restore();
}

void DrawOpen(QPainter& p) {
    // Drawn in the order back, sheet, front, so the sheet appears between the two halves of the
    // folder.
    const QPen outline(QColor(0x8A, 0x60, 0x10), 1.2);
    // Back of the folder with its tab.
    QPainterPath back;
    back.moveTo(2, 7);
    back.lineTo(11, 7);
    back.lineTo(14, 10);
    back.lineTo(27, 10);
    back.lineTo(27, 27);
    back.lineTo(2, 27);
    back.closeSubpath();
    p.setPen(outline);
    p.setBrush(QColor(0xE0, 0xA8, 0x30));
    p.drawPath(back);
    // A sheet sticking out.
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1.0));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 5, 17, 14));
    // The open front.
    QPainterPath front;
    front.moveTo(2, 27);
    front.lineTo(7, 14);
    front.lineTo(31, 14);
    front.lineTo(27, 27);
    front.closeSubpath();
    p.setPen(outline);
    p.setBrush(QColor(0xF8, 0xD0, 0x60));
    p.drawPath(front);
}

void DrawRun(QPainter& p) {
    QPainterPath triangle;
    triangle.moveTo(8, 4);
    triangle.lineTo(28, 16);
    triangle.lineTo(8, 28);
    triangle.closeSubpath();
    // The gradient runs from the upper left down toward the bottom middle, from light to dark
    // green.
    QLinearGradient fill(8, 4, 20, 28);
    fill.setColorAt(0, QColor(0x6C, 0xD0, 0x5A));
    fill.setColorAt(1, QColor(0x1E, 0x8C, 0x2A));
    p.setPen(QPen(QColor(0x14, 0x5C, 0x1C), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(triangle);
}

} // namespace

QList<QIcon> PaintToolIcons() {
    // The order must match the image indices: save, save as, open, run.
    return {Paint(DrawSave), Paint(DrawSaveAs), Paint(DrawOpen), Paint(DrawRun)};
}

} // namespace oseditor
