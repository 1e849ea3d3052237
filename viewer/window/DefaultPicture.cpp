#include "DefaultPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace {

// A range of hills: a smooth wave across the picture, filled down to the bottom edge.
QPainterPath Hills(int width, int height, double base, double amplitude, double waves, double phase) {
    QPainterPath path;
    path.moveTo(0, height);
    for (int x = 0; x <= width; x += 4) {
        const double t = double(x) / width;
        const double y = base + amplitude * std::sin(t * waves * 2 * M_PI + phase) +
                         amplitude * 0.35 * std::sin(t * waves * 5.3 * M_PI + phase * 1.7);
        path.lineTo(x, y);
    }
    path.lineTo(width, height);
    path.closeSubpath();
    return path;
}

QImage Drawn() {
    const int w = 400;
    const int h = 300;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, QColor(24, 32, 78));
    sky.setColorAt(0.55, QColor(170, 92, 120));
    sky.setColorAt(0.8, QColor(246, 176, 108));
    p.fillRect(image.rect(), sky);

    // A few stars high up, placed by a fixed rule so every window shows the same picture.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        const int x = (i * 97 + 31) % w;
        const int y = (i * 53 + 11) % (h / 3);
        const int alpha = 90 + (i * 37) % 150;
        p.setBrush(QColor(255, 255, 240, alpha));
        const double r = (i % 5 == 0) ? 1.6 : 0.9;
        p.drawEllipse(QPointF(x, y), r, r);
    }

    // The setting sun with its glow.
    const QPointF sun(w * 0.68, h * 0.62);
    QRadialGradient glow(sun, 120);
    glow.setColorAt(0.0, QColor(255, 236, 170, 230));
    glow.setColorAt(0.25, QColor(255, 196, 120, 120));
    glow.setColorAt(1.0, QColor(255, 160, 100, 0));
    p.setBrush(glow);
    p.drawEllipse(sun, 120, 120);
    p.setBrush(QColor(255, 240, 196));
    p.drawEllipse(sun, 26, 26);

    p.setBrush(QColor(92, 58, 96));
    p.drawPath(Hills(w, h, h * 0.70, 14, 1.3, 0.4));
    p.setBrush(QColor(58, 40, 72));
    p.drawPath(Hills(w, h, h * 0.80, 12, 1.8, 2.1));
    p.setBrush(QColor(30, 24, 46));
    p.drawPath(Hills(w, h, h * 0.90, 9, 2.4, 4.0));
    p.end();
    return image;
}

} // namespace

QImage DefaultPicture() {
    // Drawn once: every window starts with it, and a start with many windows drew it for each.
    static const QImage picture = Drawn();
    return picture;
}
