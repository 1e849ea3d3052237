#pragma once

#include <QColor>

// Colours as the settings files store them: 0x00BBGGRR, system colours negative (0x80000000 | index).
using TColor = qint32;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
constexpr TColor clWindow = static_cast<TColor>(0x80000005);
constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
constexpr TColor clInactiveBorder = static_cast<TColor>(0x8000000B);
constexpr TColor clInfoBk = static_cast<TColor>(0x80000018);
constexpr TColor clHighlight = static_cast<TColor>(0x8000000D);

// System colours are taken from the application's palette.
QColor ColorToQColor(TColor color);
// An explicit RGB colour; the alpha channel is dropped.
TColor QColorToColor(const QColor& color);
