#pragma once

#include "VclColor.h"

#include <QFont>
#include <QString>

// A font as the settings files keep it (name, character set, colour, size in points, style bits).
enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFont {
    QString Name = QStringLiteral("Tahoma");
    int CharSet = 1; // DEFAULT_CHARSET
    TColor Color = clWindowText;
    int Size = 8;  // points
    int Style = 0; // TFontStyle bits

    // Face, size and style; the colour is drawn by whoever shows the text. A size that is not
    // positive keeps Qt's default size.
    QFont ToQFont() const;
    // Face, size and style from a Qt font (a pixel-sized font is taken at 96 pixels per inch);
    // colour and character set stay as given.
    static TFont FromQFont(const QFont& font, TColor color = clWindowText, int charSet = 1);
    bool operator==(const TFont&) const = default;
};
