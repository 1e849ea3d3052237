#pragma once

#include "Font.h"

#include <QString>

class TIniFile;

// A font as five keys of one section: prefix + Name, CharSet, Color, Size, Style.
void SaveFontToIni(TIniFile& ini, const QString& section, const QString& prefix, const TFont& font);
// Each key read with the font's current value as its default.
void LoadFontFromIni(const TIniFile& ini, const QString& section, const QString& prefix, TFont& font);
