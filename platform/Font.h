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
    int Size = 8;
    int Style = 0; // TFontStyle bits

    QFont ToQFont() const;
    bool operator==(const TFont&) const = default;
};
