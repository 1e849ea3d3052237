/*
 * Writes and reads a font as five keys of one section. Loading keeps the font's current value for
 * any key that is missing, then masks character set and style to their ranges.
 */
#include "FontIni.h"

#include "IniFile.h"

void SaveFontToIni(TIniFile& ini, const QString& section, const QString& prefix, const TFont& font) {
    ini.WriteString(section, prefix + QStringLiteral("Name"), font.Name);
    ini.WriteInteger(section, prefix + QStringLiteral("CharSet"), font.CharSet);
    ini.WriteInteger(section, prefix + QStringLiteral("Color"), font.Color);
    ini.WriteInteger(section, prefix + QStringLiteral("Size"), font.Size);
    ini.WriteInteger(section, prefix + QStringLiteral("Style"), font.Style);
}

void LoadFontFromIni(const TIniFile& ini, const QString& section, const QString& prefix, TFont& font) {
    font.Name = ini.ReadString(section, prefix + QStringLiteral("Name"), font.Name);
    // Only the low byte is kept, so 256 gives 0.
    font.CharSet = ini.ReadInteger(section, prefix + QStringLiteral("CharSet"), font.CharSet) & 0xFF;
    font.Color = ini.ReadInteger(section, prefix + QStringLiteral("Color"), font.Color);
    font.Size = ini.ReadInteger(section, prefix + QStringLiteral("Size"), font.Size);
    // Only the four style bits are kept, so 17 gives 1 (bold).
    font.Style = ini.ReadInteger(section, prefix + QStringLiteral("Style"), font.Style) & 0x0F;
}
