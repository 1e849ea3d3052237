#include "FrameArt.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double Pi = 3.14159265358979323846;

enum class TSide { Top, Left, Bot, Right };

struct TVec {
    double x, y, z;
};

TVec Normalized(TVec a) {
    const double length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return {a.x / length, a.y / length, a.z / length};
}

double Dot(TVec a, TVec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Light from the top left and a little in front; the viewer straight in front.
const TVec toLight = Normalized({-1, -1, 1.3});

// The highlight of a moulding lit by a broad light: the light's direction seen across the moulding,
// so that every side shows a gloss line where its profile faces the light and the viewer.
TVec Halfway(TSide side) {
    const bool across = side == TSide::Top || side == TSide::Bot;
    const TVec seen = Normalized({across ? 0 : toLight.x, across ? toLight.y : 0, toLight.z});
    return Normalized({seen.x, seen.y, seen.z + 1});
}

QRgb Shade(const TFrameStyle& style, TSide side, double u, double v) {
    const double d = 0.25;
    const double slope = (style.Height(v + d) - style.Height(v - d)) / (2 * d);
    // v grows downwards on the top side, upwards on the bottom, and so on.
    double gx = 0;
    double gy = 0;
    switch (side) {
    case TSide::Top:
        gy = slope;
        break;
    case TSide::Bot:
        gy = -slope;
        break;
    case TSide::Left:
        gx = slope;
        break;
    case TSide::Right:
        gx = -slope;
        break;
    }
    const TVec normal = Normalized({-gx, -gy, 1});
    const double light = style.Ambient + style.Diffuse * std::max(0.0, Dot(normal, toLight));
    const double gloss = style.Gloss ? style.Gloss(v) : 0.0;
    const double highlight =
        255 * gloss * std::pow(std::max(0.0, Dot(normal, Halfway(side))), style.Shininess);
    const double away =
        std::max(0.0, -(normal.x * toLight.x + normal.y * toLight.y)) / std::hypot(toLight.x, toLight.y);
    const double glow = style.Translucency * std::pow(away, 2.0);
    const double period = style.StripLength;
    const QColor colour = style.SurfaceColor(u - period * std::floor(u / period), v);
    const auto channel = [&](int c, int g) {
        return std::clamp(int(std::lround(c * light + g * glow + highlight)), 0, 255);
    };
    return qRgb(channel(colour.red(), style.Glow.red()), channel(colour.green(), style.Glow.green()),
                channel(colour.blue(), style.Glow.blue()));
}

// The moulding of one side drawn over a tile, sampled 3 x 3 per pixel. uOffset is where the tile
// begins along the side, so a corner's half continues the strip it meets.
QImage DrawSide(const TFrameStyle& style, TSide side, QSize size, double uOffset) {
    constexpr int samples = 3;
    const double w = style.Width;
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            int r = 0;
            int g = 0;
            int b = 0;
            for (int j = 0; j < samples; ++j)
                for (int i = 0; i < samples; ++i) {
                    const double px = x + (i + 0.5) / samples;
                    const double py = y + (j + 0.5) / samples;
                    double u = px;
                    double v = py;
                    if (side == TSide::Bot)
                        v = w - py;
                    else if (side == TSide::Left)
                        u = py, v = px;
                    else if (side == TSide::Right)
                        u = py, v = w - px;
                    const QRgb c = Shade(style, side, u + uOffset, v);
                    r += qRed(c);
                    g += qGreen(c);
                    b += qBlue(c);
                }
            constexpr int n = samples * samples;
            line[x] = qRgb((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n);
        }
    }
    return image;
}

// A mitred corner: the first side's moulding, and the second's over the triangle of the corner
// that lies nearer to its outer edge.
QImage DrawCorner(const TFrameStyle& style, TSide first, double firstOffset, TSide second,
                  double secondOffset, const QPolygonF& secondHalf) {
    const QSize size(style.Width, style.Width);
    QImage corner = DrawSide(style, first, size, firstOffset);
    QPainter painter(&corner);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(DrawSide(style, second, size, secondOffset)));
    QPainterPath path;
    path.addPolygon(secondHalf);
    painter.drawPath(path);
    return corner;
}

// Smooth value noise, repeating every `period` cells along x.
double Hash(int i, int j) {
    auto h = static_cast<uint32_t>(i) * 374761393u + static_cast<uint32_t>(j) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffffu) / 65535.0;
}

double Noise(double x, double y, int period) {
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const auto ease = [](double t) {
        return t * t * (3 - 2 * t);
    };
    const double tx = ease(x - fx);
    const double ty = ease(y - fy);
    const int i0 = ((int(fx) % period) + period) % period;
    const int i1 = (i0 + 1) % period;
    const int j0 = int(fy);
    const double top = Hash(i0, j0) + (Hash(i1, j0) - Hash(i0, j0)) * tx;
    const double bottom = Hash(i0, j0 + 1) + (Hash(i1, j0 + 1) - Hash(i0, j0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

double Smooth(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

double Round(double v, double from, double to, double height) {
    const double t = std::clamp((2 * v - from - to) / (to - from), -1.0, 1.0);
    return height * std::sqrt(1 - t * t);
}

QColor Mix(QColor a, QColor b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

QColor Scaled(QColor c, double k) {
    return QColor::fromRgbF(float(std::clamp(c.redF() * k, 0.0, 1.0)),
                            float(std::clamp(c.greenF() * k, 0.0, 1.0)),
                            float(std::clamp(c.blueF() * k, 0.0, 1.0)));
}

// Green glass: a thick round rod between a fine outer lip and a narrow inner step.
TFrameStyle GlassGreen() {
    TFrameStyle s;
    s.Name = QStringLiteral("GlassGreen");
    s.Width = 22;
    s.Height = [](double v) {
        if (v < 2.5)
            return 2.0 + Round(v, 0, 2.5, 1.2);
        if (v < 17.5)
            return 2.0 + Round(v, 2.5, 17.5, 6.0);
        if (v < 20)
            return 1.6;
        return 1.0 + Round(v, 20, 22, 0.8);
    };
    s.SurfaceColor = [](double, double v) {
        const QColor deep(8, 62, 38);
        const QColor clear(60, 176, 112);
        if (v < 2.5 || v >= 20)
            return QColor(22, 96, 60);
        if (v >= 17.5)
            return QColor(14, 76, 46);
        // Thin at the sides of the rod, bright where the light passes through its middle.
        const double t = std::abs(v - 10) / 7.5;
        QColor c = Mix(clear, deep, t * t);
        // A faint inner reflection line.
        const double line = std::exp(-std::pow((v - 13.5) / 0.9, 2));
        return Mix(c, QColor(150, 230, 180), 0.35 * line);
    };
    s.Ambient = 0.5;
    s.Diffuse = 0.6;
    s.Gloss = [](double v) {
        return v < 17.5 ? 0.7 : 0.3;
    };
    s.Shininess = 70;
    s.Translucency = 0.6;
    s.Glow = QColor(90, 220, 150);
    return s;
}

// Thin dark walnut with a fine gilded fillet at the picture.
TFrameStyle DarkWood() {
    TFrameStyle s;
    s.Name = QStringLiteral("DarkWood");
    s.Width = 12;
    s.StripLength = 96;
    s.Height = [](double v) {
        if (v < 4)
            return 3.0 + Round(v, 0, 4, 1.6);
        if (v < 9)
            return 3.0 - 0.08 * (v - 4);
        if (v < 10.5)
            return 2.6 - 1.4 * Smooth(9, 10.5, v);
        return 1.0 + Round(v, 10.5, 12, 0.6);
    };
    s.SurfaceColor = [period = s.StripLength](double u, double v) {
        if (v >= 10.5)
            return QColor(196, 156, 78);
        // Long streaks along the moulding, wavering a little.
        const double wave = 0.7 * std::sin(2 * Pi * u / period) + 0.35 * std::sin(4 * Pi * u / period + 1.3);
        const double across = v * 1.1 + wave;
        const double streak = Noise(u / 32.0, across, period / 32);
        const double fine = Noise(u / 12.0, across * 2.3 + 7, period / 12);
        const double k = 0.74 + 0.32 * streak + 0.06 * fine;
        return Scaled(QColor(88, 54, 33), k);
    };
    s.Ambient = 0.5;
    s.Diffuse = 0.65;
    s.Gloss = [](double v) {
        return v >= 10.5 ? 0.45 : 0.12;
    };
    s.Shininess = 14;
    return s;
}

// A white mat with a bevelled window cut, held by a narrow black lacquered rim.
TFrameStyle WhitePassePartout() {
    TFrameStyle s;
    s.Name = QStringLiteral("WhitePassePartout");
    s.Width = 28;
    s.Height = [](double v) {
        if (v < 4)
            return 2.0 + Round(v, 0, 4, 2.2);
        if (v < 25)
            return 2.0;
        return 2.0 - (std::min(v, 28.0) - 25);
    };
    s.SurfaceColor = [period = s.StripLength](double u, double v) {
        if (v < 4)
            return QColor(34, 34, 38);
        if (v >= 25)
            return QColor(246, 242, 232); // the board's core shows in the cut
        const double grain = Noise(u / 2.0, v / 2.0, period / 2) - 0.5;
        // The rim's shadow on the mat.
        const double shade = 0.9 + 0.1 * Smooth(4, 6.5, v);
        return Scaled(QColor(250, 249, 245), shade * (1 + 0.025 * grain));
    };
    s.Ambient = 0.62;
    s.Diffuse = 0.52;
    s.Gloss = [](double v) {
        return v < 4 ? 0.5 : 0.0;
    };
    s.Shininess = 30;
    return s;
}

} // namespace

std::vector<TFrameStyle> FrameStyles() {
    return {GlassGreen(), DarkWood(), WhitePassePartout()};
}

QImage DrawFrameTile(const TFrameStyle& style, TFramePart part) {
    const double w = style.Width;
    const QSize along(style.StripLength, style.Width);
    switch (part) {
    case TFramePart::Top:
        return DrawSide(style, TSide::Top, along, 0);
    case TFramePart::Bot:
        return DrawSide(style, TSide::Bot, along, 0);
    case TFramePart::Left:
        return DrawSide(style, TSide::Left, along.transposed(), 0);
    case TFramePart::Right:
        return DrawSide(style, TSide::Right, along.transposed(), 0);
    // The strips start where the top-left corner ends (top, left) and where the bottom-left and
    // top-right corners end (bottom, right): those halves continue them.
    case TFramePart::TopLeft:
        return DrawCorner(style, TSide::Left, -w, TSide::Top, -w, QPolygonF({{0, 0}, {w, 0}, {w, w}}));
    case TFramePart::TopRight:
        return DrawCorner(style, TSide::Right, -w, TSide::Top, 0, QPolygonF({{0, 0}, {w, 0}, {0, w}}));
    case TFramePart::BotLeft:
        return DrawCorner(style, TSide::Left, 0, TSide::Bot, -w, QPolygonF({{w, 0}, {w, w}, {0, w}}));
    case TFramePart::BotRight:
        return DrawCorner(style, TSide::Right, 0, TSide::Bot, 0, QPolygonF({{0, 0}, {w, w}, {0, w}}));
    }
    return {};
}
