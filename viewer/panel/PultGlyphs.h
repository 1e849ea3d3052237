#pragma once

#include <QPixmap>

// The play panel's button symbols: 15 x 15 on white, drawn for the screen's pixel ratio so they
// stay crisp (every pixel is the background or the symbol, none in between).
enum class TPultGlyph {
    Previous, // a bar and a left-pointing triangle
    Next,     // a right-pointing triangle and a bar
    Pause,    // two bars
    Play      // a right-pointing triangle
};
constexpr int PultGlyphSide = 15;
QPixmap PultGlyph(TPultGlyph glyph, qreal devicePixelRatio = 1.0);
