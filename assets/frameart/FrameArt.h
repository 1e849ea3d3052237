#pragma once

#include "FrameGeometry.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

// The frames the program ships, drawn rather than stored: each is a moulding seen from the front,
// lit from the top left. A moulding is a height profile across its width (v = 0 at the outer edge,
// Width at the picture) and a surface colour that may vary along its length (u); the edge strips
// are StripLength long and the surface repeats with that period, so a strip tiles without a seam.
// The corners are mitred: each half shows the moulding of its side, so the corners meet the strips.
struct TFrameStyle {
    QString Name;
    int Width = 16;
    int StripLength = 64;
    std::function<double(double v)> Height;                 // in pixels
    std::function<QColor(double u, double v)> SurfaceColor; // u is taken modulo StripLength
    double Ambient = 0.45;
    double Diffuse = 0.65;
    std::function<double(double v)> Gloss; // strength of the highlight across the width; none = matt
    double Shininess = 20;
    // Light passing through a clear moulding comes out on the slopes turned away from it.
    double Translucency = 0;
    QColor Glow;
};

// The frames drawn: "GlassGreen" (the default of a new window), "DarkWood" and "WhitePassePartout".
std::vector<TFrameStyle> FrameStyles();

// One tile of a frame at its natural size: the corners Width x Width, the top and bottom strips
// StripLength x Width, the side strips Width x StripLength. Opaque.
QImage DrawFrameTile(const TFrameStyle& style, TFramePart part);
