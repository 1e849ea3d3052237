/*
 * Checks that a TFont goes into a TIniFile and comes back out of it as five keys under one
 * section, each named by a prefix followed by Name, CharSet, Color, Size or Style. Saving is
 * compared with the exact lines on disk. Loading runs a table of partial or malformed sections
 * against one known starting font. A last test makes the INI write fail under a path that cannot
 * be a folder.
 */
#include "FontIni.h"

#include "Exceptions.h"
#include "IniFile.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FontInIni : public ::testing::Test {
protected:
    // Every test builds its list.ini inside dir, so if the folder could not be made the test stops
    // before any path is used.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString IniPath() const { return dir.filePath("list.ini"); }
    QTemporaryDir dir;
};

TEST_F(FontInIni, SavesFiveKeysInOrder) {
    TFont font;
    font.Name = "Verdana";
    font.CharSet = 238;
    font.Color = clWindowText;
    font.Size = 12;
    font.Style = fsBold | fsUnderline;
    {
        TIniFile ini(IniPath());
        SaveFontToIni(ini, "Window1", "CaptionFont", font);
    }
    const QStringList lines =
        QString::fromUtf8(testsupport::ReadBytes(IniPath())).split('\n', Qt::SkipEmptyParts);
    QStringList keys;
    for (const QString& line : lines)
        keys << line.trimmed();
    // Style 5 is fsBold | fsUnderline, and the colour is written as a signed decimal, so
    // clWindowText appears as -2147483640.
    EXPECT_EQ(keys,
              QStringList({"[Window1]", "CaptionFontName=Verdana", "CaptionFontCharSet=238",
                           "CaptionFontColor=-2147483640", "CaptionFontSize=12", "CaptionFontStyle=5"}));
}

TEST_F(FontInIni, LoadsWhatWasSaved) {
    TFont saved;
    saved.Name = "DejaVu Serif";
    saved.CharSet = 0;
    saved.Color = clMaroon;
    saved.Size = 20;
    saved.Style = fsItalic | fsStrikeOut;
    TIniFile ini(IniPath());
    SaveFontToIni(ini, "W", "CaptionFont", saved);
    // A second font under another prefix in the same section must not leak into the first font's
    // keys on load.
    SaveFontToIni(ini, "W", "OtherFont", TFont());
    TFont loaded;
    // The section is asked for as "w" though it was saved as "W", so section lookup must ignore
    // case; a fresh TIniFile reads what ini put on disk.
    LoadFontFromIni(TIniFile(IniPath()), "w", "CaptionFont", loaded);
    EXPECT_EQ(loaded, saved);
}

struct LoadCase {
    const char* label;
    const char* section; // the lines of section [W]
    // Builds the font that loading the section into Start() must give.
    TFont (*expected)();
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.label;
}

// The font every load case starts from; each key missing or unreadable in the section must leave
// its value here untouched.
TFont Start() {
    TFont f;
    f.Name = "Tahoma";
    f.CharSet = 1;
    f.Color = clWhite;
    f.Size = 8;
    f.Style = fsBold;
    return f;
}

const LoadCase loadCases[] = {
    {"only the size key", "CaptionFontSize=14\n",
     [] {
         TFont f = Start();
         f.Size = 14;
         return f;
     }},
    {"no keys at all", "Other=1\n", Start},
    {"values that are not integers keep the font's values",
     "CaptionFontCharSet=abc\nCaptionFontColor=red\nCaptionFontSize=12pt\nCaptionFontStyle=\n", Start},
    {"character set keeps its low 8 bits", "CaptionFontCharSet=494\n",
     [] {
         // 494 masked to its low 8 bits is 494 - 256 = 238.
         TFont f = Start();
         f.CharSet = 238;
         return f;
     }},
    {"style keeps bits 0 to 3", "CaptionFontStyle=21\n",
     [] {
         // 21 is binary 10101; bits 0 to 3 give 0101 = 5, which is fsBold | fsUnderline.
         TFont f = Start();
         f.Style = fsBold | fsUnderline;
         return f;
     }},
    {"negative style", "CaptionFontStyle=-1\n",
     [] {
         // -1 has every bit set, so bits 0 to 3 give 15, all four styles at once.
         TFont f = Start();
         f.Style = 15;
         return f;
     }},
    {"system colour in signed decimal", "CaptionFontColor=-2147483640\n",
     [] {
         TFont f = Start();
         f.Color = clWindowText;
         return f;
     }},
    {"empty name is a name", "CaptionFontName=\n",
     [] {
         TFont f = Start();
         f.Name = "";
         return f;
     }},
    {"other prefixes are not read", "OtherFontSize=30\nCaptionFontNameX=Arial\n", Start},
};

class FontLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(FontLoad, EachKeyDefaultsToTheCurrentValue) {
    QTemporaryDir dir;
    const QString path = dir.filePath("list.ini");
    testsupport::WriteBytes(path, QByteArray("[W]\n") + GetParam().section);
    // Loading into a font that already holds values is what lets each case show which keys were
    // taken and which were left.
    TFont font = Start();
    LoadFontFromIni(TIniFile(path), "W", "CaptionFont", font);
    EXPECT_EQ(font, GetParam().expected());
}

INSTANTIATE_TEST_SUITE_P(Sections, FontLoad, ::testing::ValuesIn(loadCases));

TEST_F(FontInIni, WriteFailurePassesOn) {
    testsupport::WriteBytes(dir.filePath("plainfile"), "keep");
    // A file cannot be made below a plain file, so the save must raise an Exception to the caller
    // and leave that file as it was.
    TIniFile ini(dir.filePath("plainfile/list.ini"));
    EXPECT_THROW(SaveFontToIni(ini, "W", "CaptionFont", TFont()), Exception);
    EXPECT_EQ(testsupport::ReadBytes(dir.filePath("plainfile")), "keep");
}

} // namespace
