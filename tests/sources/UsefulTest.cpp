#include "Useful.h"

#include "../platform/ScopedEnv.h"
#include "DataFolders.h"
#include "Exceptions.h"
#include "IniFile.h"
#include "TestSupport.h"
#include "Version.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct BetweenCase {
    const char* label;
    const char* source;
    const char* start;
    const char* end;
    const char* expected;
};

void PrintTo(const BetweenCase& c, std::ostream* os) {
    *os << c.label;
}

const BetweenCase betweenCases[] = {
    {"text between the marks", "<b>bold</b>", "<b>", "</b>", "bold"},
    {"address from a page", "<a><img src=\"http://x.org/a.jpg\" alt=\"\"></a>", "src=\"", "\"",
     "http://x.org/a.jpg"},
    {"first start mark wins", "a[1]b[2]", "[", "]", "1"},
    {"first end mark after the start wins", "[1]2]", "[", "]", "1"},
    {"end mark only before the start", "]x[abc", "[", "]", ""},
    {"equal marks", "|a|b|", "|", "|", "a"},
    {"end mark right after the start", "<b></b>", "<b>", "</b>", ""},
    {"end mark sought only after the start mark", "abc", "ab", "bc", ""},
    {"start mark missing", "bold</b>", "<b>", "</b>", ""},
    {"end mark missing", "<b>bold", "<b>", "</b>", ""},
    {"empty source", "", "<b>", "</b>", ""},
    {"empty start mark", "<b>bold</b>", "", "</b>", ""},
    {"empty end mark", "<b>bold</b>", "<b>", "", ""},
    {"case regarded in the start mark", "<B>bold</b>", "<b>", "</b>", ""},
    {"case regarded in the end mark", "<b>bold</B>", "<b>", "</b>", ""},
    {"marks at both ends", "start-middle-end", "start-", "-end", "middle"},
    {"non-ASCII text",
     "Gr\xc3\xb6\xc3\x9f"
     "e: 12 cm",
     "Gr\xc3\xb6\xc3\x9f"
     "e: ",
     " cm", "12"},
    {"characters beyond the basic plane", "\xf0\x9f\x98\x80x\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80",
     "\xf0\x9f\x98\x80", "x"},
};

class ParseBetweenTable : public ::testing::TestWithParam<BetweenCase> {};

TEST_P(ParseBetweenTable, CutsTheText) {
    const BetweenCase& c = GetParam();
    EXPECT_EQ(ParseBetween(QString::fromUtf8(c.source), QString::fromUtf8(c.start), QString::fromUtf8(c.end)),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseBetweenTable, ::testing::ValuesIn(betweenCases));

struct VersionCase {
    quint8 mask;
    QString expected;
};

void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << "mask " << int(c.mask);
}

QString N(unsigned part) {
    return QString::number(part);
}

const VersionCase versionCases[] = {
    {15, N(version::Major) + "." + N(version::Minor) + "." + N(version::Release) + "." + N(version::Build)},
    {6, N(version::Minor) + "." + N(version::Release)},
    {8, N(version::Build)},
    {1, N(version::Major)},
    {9, N(version::Major) + "." + N(version::Build)},
    {0, ""},
    {0xF0, ""},
    {0xFF, N(version::Major) + "." + N(version::Minor) + "." + N(version::Release) + "." + N(version::Build)},
};

class FileVersionText : public ::testing::TestWithParam<VersionCase> {};

TEST_P(FileVersionText, JoinsTheSelectedParts) {
    EXPECT_EQ(GetFileVersionText(GetParam().mask), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Masks, FileVersionText, ::testing::ValuesIn(versionCases));

TEST(FileVersionText, FullTextMatchesTheBuildsVersion) {
    EXPECT_EQ(GetFileVersionText(15).count('.'), 3);
    EXPECT_TRUE(GetFileVersionText(15).startsWith(N(version::Major) + "."));
}

class FontInIni : public ::testing::Test {
protected:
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
    SaveFontToIni(ini, "W", "OtherFont", TFont());
    TFont loaded;
    LoadFontFromIni(TIniFile(IniPath()), "w", "CaptionFont", loaded);
    EXPECT_EQ(loaded, saved);
}

struct LoadCase {
    const char* label;
    const char* section; // the lines of section [W]
    TFont (*expected)();
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.label;
}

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
         TFont f = Start();
         f.CharSet = 238;
         return f;
     }},
    {"style keeps bits 0 to 3", "CaptionFontStyle=21\n",
     [] {
         TFont f = Start();
         f.Style = fsBold | fsUnderline;
         return f;
     }},
    {"negative style", "CaptionFontStyle=-1\n",
     [] {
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
    TFont font = Start();
    LoadFontFromIni(TIniFile(path), "W", "CaptionFont", font);
    EXPECT_EQ(font, GetParam().expected());
}

INSTANTIATE_TEST_SUITE_P(Sections, FontLoad, ::testing::ValuesIn(loadCases));

TEST_F(FontInIni, WriteFailurePassesOn) {
    testsupport::WriteBytes(dir.filePath("plainfile"), "keep");
    TIniFile ini(dir.filePath("plainfile/list.ini"));
    EXPECT_THROW(SaveFontToIni(ini, "W", "CaptionFont", TFont()), Exception);
    EXPECT_EQ(testsupport::ReadBytes(dir.filePath("plainfile")), "keep");
}

TEST(SpecialFolders, AppDataIsTheDataHomeAndCommonAppDataTheCacheHome) {
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA), qEnvironmentVariable("XDG_DATA_HOME"));
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_COMMON_APPDATA), qEnvironmentVariable("XDG_CACHE_HOME"));
    for (const int other : {0, 5, 28, 0x1A | 0x8000, -1})
        EXPECT_EQ(GetSpecialFolderPath(other), "") << other;
}

class DataFolderRoutines : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(DataFolderRoutines, MissingFoldersAreCreatedWithTheirParents) {
    const QString data = dir.filePath("a/b/data");
    const QString cache = dir.filePath("c/d/cache");
    ScopedEnv dataEnv("XDG_DATA_HOME", data.toLocal8Bit());
    ScopedEnv cacheEnv("XDG_CACHE_HOME", cache.toLocal8Bit());
    EXPECT_EQ(GetUserDataFolder(), data);
    EXPECT_EQ(GetCommonDataFolder(), cache);
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_TRUE(QFileInfo(cache).isDir());
}

TEST_F(DataFolderRoutines, ExistingFolderIsLeftAsItIs) {
    testsupport::WriteBytes(dir.filePath("data/Glimmora/conf.ini"), "[Main]\n");
    ScopedEnv dataEnv("XDG_DATA_HOME", dir.filePath("data/").toLocal8Bit());
    EXPECT_EQ(GetUserDataFolder(), dir.filePath("data")) << "no trailing separator";
    EXPECT_EQ(testsupport::ReadBytes(dir.filePath("data/Glimmora/conf.ini")), "[Main]\n");
}

TEST_F(DataFolderRoutines, WithoutAnyFolderBothGiveTheProgramFolder) {
    ScopedEnv home("HOME", std::nullopt);
    ScopedEnv dataEnv("XDG_DATA_HOME", std::nullopt);
    ScopedEnv cacheEnv("XDG_CACHE_HOME", QByteArray("relative/cache"));
    const QString program = QCoreApplication::applicationDirPath() + "/";
    EXPECT_EQ(GetUserDataFolder(), program);
    EXPECT_EQ(GetCommonDataFolder(), program);
    EXPECT_FALSE(QFileInfo::exists("relative")) << "a relative value names no folder";
}

TEST_F(DataFolderRoutines, UnusableFolderIsReturnedQuietlyAndNothingIsHarmed) {
    testsupport::WriteBytes(dir.filePath("plainfile"), "keep");
    ScopedEnv dataEnv("XDG_DATA_HOME", dir.filePath("plainfile").toLocal8Bit());
    ScopedEnv cacheEnv("XDG_CACHE_HOME", dir.filePath("plainfile/cache").toLocal8Bit());
    EXPECT_EQ(GetUserDataFolder(), dir.filePath("plainfile"));
    EXPECT_EQ(GetCommonDataFolder(), dir.filePath("plainfile/cache"));
    EXPECT_EQ(testsupport::ReadBytes(dir.filePath("plainfile")), "keep");
}

class RecycleBin : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Where the trash keeps an item that was at `original`: found through its .trashinfo, because
    // the trash renames an item whose name is taken by an earlier one.
    static QString TrashedCopyOf(const QString& original) {
        const QString trash = datafolders::UserDataHome() + "/Trash/";
        const QDir info(trash + "info");
        for (const QString& name : info.entryList({"*.trashinfo"}, QDir::Files)) {
            const QByteArray text = testsupport::ReadBytes(info.filePath(name));
            for (const QByteArray& line : text.split('\n'))
                if (line.startsWith("Path=") && QUrl::fromPercentEncoding(line.mid(5)) == original)
                    return trash + "files/" + name.chopped(QStringLiteral(".trashinfo").size());
        }
        return {};
    }
    QTemporaryDir dir;
};

TEST_F(RecycleBin, CacheFolderGoesWithItsFiles) {
    testsupport::WriteBytes(dir.filePath("Cache/a.jpg_123.jpg"), "a");
    testsupport::WriteBytes(dir.filePath("Cache/index.txt"), "i");
    EXPECT_TRUE(DeleteToRecycleBin(dir.filePath("Cache")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Cache")));
    EXPECT_EQ(testsupport::ReadBytes(TrashedCopyOf(dir.filePath("Cache")) + "/a.jpg_123.jpg"), "a");
}

TEST_F(RecycleBin, PathLongerThan254CharactersIsNoObstacle) {
    QString folder = dir.path();
    while (folder.size() <= 300)
        folder += "/" + QString(50, QChar('x'));
    testsupport::WriteBytes(folder + "/deep.jpg", "deep");
    ASSERT_GT((folder + "/deep.jpg").size(), 254);
    EXPECT_TRUE(DeleteToRecycleBin(folder + "/deep.jpg"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/deep.jpg"));
    EXPECT_EQ(testsupport::ReadBytes(TrashedCopyOf(folder + "/deep.jpg")), "deep");
}

TEST_F(RecycleBin, FailureIsOnlyTheResult) {
    EXPECT_FALSE(DeleteToRecycleBin(dir.filePath("missing")));
    EXPECT_FALSE(DeleteToRecycleBin(""));
}

TEST(LaunchFileRoutine, ParametersAndFolderReachTheProgram) {
    QTemporaryDir dir;
    LaunchFile("/bin/sh", "-c \"pwd > where.txt\"", dir.path(), SW_SHOWNORMAL);
    const QDeadlineTimer deadline(20000);
    while (!testsupport::ReadBytes(dir.filePath("where.txt")).endsWith('\n') && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(testsupport::ReadBytes(dir.filePath("where.txt")).trimmed(),
              QFileInfo(dir.path()).canonicalFilePath().toLocal8Bit());
}

} // namespace
