#include "PultGlyphs.h"

#include <QImage>
#include <cmath>

namespace {

constexpr QRgb Ink = qRgb(0, 0, 0);
constexpr int Top = 2;     // the symbols span rows 2 .. 12
constexpr int Bottom = 13; // exclusive

// Filled pixel by pixel at the device resolution: a pixel belongs to the symbol when its centre
// does, so edges come out sharp at any ratio.
class GlyphCanvas {
public:
    explicit GlyphCanvas(qreal ratio)
        : FRatio(ratio), FImage(Side(ratio), Side(ratio), QImage::Format_RGB32),
          FScale(qreal(FImage.width()) / PultGlyphSide) {
        FImage.fill(Qt::white);
    }

    // Columns [left, right) of rows [Top, Bottom), in 15 x 15 units.
    void Bar(qreal left, qreal right) {
        Fill([&](qreal x, qreal) { return x >= left && x < right; });
    }
    // A triangle whose upright base stands at baseX and whose point lies at tipX, midway down.
    void Triangle(qreal baseX, qreal tipX) {
        const qreal middle = (Top + Bottom) / 2.0;
        const qreal half = (Bottom - Top) / 2.0;
        Fill([&](qreal x, qreal y) {
            const qreal reach = (tipX - baseX) * (1.0 - std::abs(y - middle) / half);
            const qreal along = x - baseX;
            return reach >= 0 ? along >= 0 && along < reach : along < 0 && along >= reach;
        });
    }

    QPixmap Pixmap() {
        FImage.setDevicePixelRatio(FRatio);
        return QPixmap::fromImage(FImage);
    }

private:
    static int Side(qreal ratio) { return qMax(1, int(std::lround(PultGlyphSide * ratio))); }

    template <typename Inside> void Fill(Inside inside) {
        for (int py = 0; py < FImage.height(); ++py) {
            const qreal y = (py + 0.5) / FScale;
            if (y < Top || y >= Bottom)
                continue;
            auto* line = reinterpret_cast<QRgb*>(FImage.scanLine(py));
            for (int px = 0; px < FImage.width(); ++px)
                if (inside((px + 0.5) / FScale, y))
                    line[px] = Ink;
        }
    }

    qreal FRatio;
    QImage FImage;
    qreal FScale; // device pixels per 15 x 15 unit; the whole side, so the symbols stay symmetric
};

} // namespace

QPixmap PultGlyph(TPultGlyph glyph, qreal devicePixelRatio) {
    GlyphCanvas canvas(devicePixelRatio > 0 ? devicePixelRatio : 1.0);
    switch (glyph) {
    case TPultGlyph::Previous:
        canvas.Bar(2, 4);
        canvas.Triangle(12, 5);
        break;
    case TPultGlyph::Next:
        canvas.Triangle(3, 10);
        canvas.Bar(11, 13);
        break;
    case TPultGlyph::Pause:
        canvas.Bar(3, 6);
        canvas.Bar(9, 12);
        break;
    case TPultGlyph::Play:
        canvas.Triangle(4, 12);
        break;
    }
    return canvas.Pixmap();
}
