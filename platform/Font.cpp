/*
 * Converts between the stored font and a Qt font, mapping each style bit to its own Qt flag.
 */
#include "Font.h"

#include <cmath>

QFont TFont::ToQFont() const {
    QFont f(Name);
    // With no point size set, Qt keeps the family's default size.
    if (Size > 0)
        f.setPointSize(Size);
    f.setBold((Style & fsBold) != 0);
    f.setItalic((Style & fsItalic) != 0);
    f.setUnderline((Style & fsUnderline) != 0);
    f.setStrikeOut((Style & fsStrikeOut) != 0);
    return f;
}

TFont TFont::FromQFont(const QFont& font, TColor color, int charSet) {
    TFont result;
    result.Name = font.family();
    if (font.pointSizeF() > 0)
        result.Size = int(std::nearbyint(font.pointSizeF()));
    else if (font.pixelSize() > 0)
        result.Size = int(std::nearbyint(font.pixelSize() * 72.0 / 96.0));
    result.Style = (font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) |
                   (font.underline() ? fsUnderline : 0) | (font.strikeOut() ? fsStrikeOut : 0);
    result.Color = color;
    result.CharSet = charSet;
    return result;
}
