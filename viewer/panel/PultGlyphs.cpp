#include "PultGlyphs.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <cmath>

namespace {

constexpr int Top = 2;     // the symbols span rows 2 .. 12
constexpr int Bottom = 13; // exclusive
// Triangles reach 6 units from base to point over their 11 rows: one pixel a row, no jagged steps.

// Draws in 15 x 15 units on a white square of the device's pixels, without smoothing: a pixel is
// the symbol's when its centre lies inside it, so edges stay sharp at any ratio.
class GlyphCanvas {
public:
    explicit GlyphCanvas(qreal ratio)
        : FRatio(ratio), FImage(Side(ratio), Side(ratio), QImage::Format_RGB32) {
        FImage.fill(Qt::white);
        FPainter.begin(&FImage);
        FPainter.setRenderHint(QPainter::Antialiasing, false);
        FPainter.setPen(Qt::NoPen);
        FPainter.setBrush(Qt::black);
        // The whole side, not the ratio, maps the square, so the symbols stay symmetric.
        const qreal scale = qreal(FImage.width()) / PultGlyphSide;
        FPainter.scale(scale, scale);
    }

    // Columns [left, right) of rows [Top, Bottom).
    void Bar(qreal left, qreal right) { FPainter.drawRect(QRectF(left, Top, right - left, Bottom - Top)); }
    // A triangle whose upright base stands at baseX and whose point lies at tipX, midway down.
    void Triangle(qreal baseX, qreal tipX) {
        FPainter.drawPolygon(
            QPolygonF{{baseX, qreal(Top)}, {baseX, qreal(Bottom)}, {tipX, (Top + Bottom) / 2.0}});
    }

    QPixmap Pixmap() {
        FPainter.end();
        FImage.setDevicePixelRatio(FRatio);
        return QPixmap::fromImage(FImage);
    }

private:
    static int Side(qreal ratio) { return qMax(1, int(std::lround(PultGlyphSide * ratio))); }

    qreal FRatio;
    QImage FImage;
    QPainter FPainter;
};

} // namespace

QPixmap PultGlyph(TPultGlyph glyph, qreal devicePixelRatio) {
    GlyphCanvas canvas(devicePixelRatio > 0 ? devicePixelRatio : 1.0);
    switch (glyph) {
    case TPultGlyph::Previous:
        canvas.Bar(3, 5);
        canvas.Triangle(12, 6);
        break;
    case TPultGlyph::Next:
        canvas.Triangle(3, 9);
        canvas.Bar(10, 12);
        break;
    case TPultGlyph::Pause:
        canvas.Bar(3, 6);
        canvas.Bar(9, 12);
        break;
    case TPultGlyph::Play:
        canvas.Triangle(5, 11);
        break;
    }
    return canvas.Pixmap();
}
