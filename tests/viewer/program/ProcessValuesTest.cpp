/*
 * Checks values set up for the whole process: the data-folder suffix chosen by the executable's
 * path, and the folders, settings files, cache and instance lock that SetUp makes. It also covers
 * new window IDs, playlist file names encoded from section names, and TWindowSettings reading,
 * writing and clamping to a desktop rectangle. Fixtures hold a TGlimmoraProgram as a member, so it
 * is the current run and Program() works inside each test.
 */
#include "ProcessValues.h"

#include "GlimmoraProgram.h"
#include "ImageCache.h"
#include "ImageLoader.h"
#include "IniFile.h"
#include "LoaderOwner.h"
#include "NamedMutex.h"
#include "TestSupport.h"
#include "WindowSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>

namespace {

struct SuffixCase {
    const char* name;
    QString exePath;
    QString suffix;
};

void PrintTo(const SuffixCase& c, std::ostream* os) {
    *os << c.name;
}

// The development suffix is chosen when the path contains "Projects" anywhere, case-sensitively,
// even inside a longer folder name. Lower-case "projects" gives the ordinary suffix.
const SuffixCase suffixCases[] = {
    {"ordinary path", "/usr/bin/glimmora", "Korvest/Glimmora/"},
    {"Projects folder", "/home/u/Projects/glimmora/build/bin/glimmora", "Korvest/GlimmoraDev/"},
    {"Projects inside a name", "/opt/MyProjectsX/glimmora", "Korvest/GlimmoraDev/"},
    {"lower-case projects does not count", "/home/u/projects/glimmora", "Korvest/Glimmora/"},
};

class DataFolders : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(DataFolders, SuffixByTheProgramsPath) {
    EXPECT_EQ(DataFolderSuffix(GetParam().exePath), GetParam().suffix);
}

INSTANTIATE_TEST_SUITE_P(Table, DataFolders, ::testing::ValuesIn(suffixCases));

class ProcessSetUpTest : public ::testing::Test {
protected:
    // Deletes the folders earlier tests left under each XDG home, so every test starts with no
    // settings files.
    void SetUp() override {
        for (const char* var : {"XDG_DATA_HOME", "XDG_CACHE_HOME"})
            QDir(qEnvironmentVariable(var) + "/Korvest").removeRecursively();
    }
    TGlimmoraProgram program;
};

TEST_F(ProcessSetUpTest, FoldersFilesAndSettingsOfTheProcess) {
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // Written before SetUp so that SetUp reads them: FadeValue from conf.ini, and cache settings
    // from common.ini in the cache home.
    testsupport::WriteBytes(data + "/Korvest/GlimmoraDev/conf.ini", "[Basic]\r\nFadeValue=150\r\n");
    testsupport::WriteBytes(cache + "/Korvest/GlimmoraDev/common.ini",
                            "[Cache]\r\nEnabled=0\r\nMaxSize=1000\r\n");

    // The path contains "Projects", so both folders take the development suffix.
    Program().SetUp("/home/u/Projects/bin/glimmora");

    EXPECT_EQ(Program().UserDataDir, data + "/Korvest/GlimmoraDev/");
    EXPECT_EQ(Program().CommonDataDir, cache + "/Korvest/GlimmoraDev/");
    // UserDataDir ends in a slash while ListsDir and CacheDir do not.
    EXPECT_EQ(Program().ListsDir, Program().UserDataDir + "Lists");
    EXPECT_EQ(Program().CacheDir, Program().CommonDataDir + "Cache");
    EXPECT_TRUE(QFileInfo(Program().ListsDir).isDir());
    EXPECT_TRUE(QFileInfo(Program().CacheDir).isDir());
    EXPECT_EQ(Program().ListIni->FileName(), Program().UserDataDir + "list.ini");
    EXPECT_EQ(Program().ConfIni->FileName(), Program().UserDataDir + "conf.ini");
    EXPECT_EQ(Program().CommonIni->FileName(), Program().CommonDataDir + "common.ini");
    // Opening the settings files creates none of them.
    EXPECT_FALSE(QFileInfo::exists(Program().UserDataDir + "list.ini"));
    EXPECT_EQ(Program().FadeValue, 150);
    ASSERT_TRUE(Program().Loaders && Program().Loaders->Cache());
    EXPECT_EQ(Program().Loaders->Cache()->Directory(), Program().CacheDir);
    EXPECT_FALSE(Program().Loaders->Cache()->Enabled());
    EXPECT_EQ(Program().Loaders->Cache()->MaxSize(), 1000);
    // After SetUp the instance lock is held, so a separate check sees it as taken.
    EXPECT_TRUE(TNamedMutex::HeldElsewhere(TNamedMutex::AtPath{Program().UserDataDir + "GlimmoraMutex"}));
}

TEST_F(ProcessSetUpTest, DefaultsWithoutSettingsFiles) {
    Program().SetUp("/usr/bin/glimmora");
    // Without conf.ini, FadeValue keeps its default of 100.
    EXPECT_EQ(Program().FadeValue, 100);
    EXPECT_TRUE(Program().UserDataDir.endsWith("/Korvest/Glimmora/"));
    EXPECT_TRUE(Program().WindowList.isEmpty());
}

TEST_F(ProcessSetUpTest, NewIDsAvoidSectionsAndPlaylistFilesInUse) {
    Program().SetUp("/usr/bin/glimmora");
    // Take every ID but three: a section, a playlist file and nothing at all stand for the rest.
    QString text;
    // Every number from 0 to 99999 except 17, 42 and 99999 gets a section. 42 and 99999 have
    // playlist files, so 17 is the only free ID and each of the five draws must return it.
    for (int n = 0; n < 100000; ++n)
        if (n != 17 && n != 42 && n != 99999)
            text += "[" + QString::number(n) + "]\r\n";
    testsupport::WriteBytes(Program().UserDataDir + "list.ini", text.toLatin1());
    testsupport::WriteBytes(PlayListFileName("42"), "x\r\n");
    testsupport::WriteBytes(PlayListFileName("99999"), "x\r\n");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(NewWindowID(), "17");
}

// Fifty draws, each a decimal number in the range 0 to 99999.
TEST_F(ProcessSetUpTest, NewIDsAreDecimalNumbersBelowAHundredThousand) {
    Program().SetUp("/usr/bin/glimmora");
    for (int i = 0; i < 50; ++i) {
        bool ok = false;
        const int n = NewWindowID().toInt(&ok);
        EXPECT_TRUE(ok);
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 100000);
    }
}

struct ListNameCase {
    const char* name;
    QString id;
    QString file; // the file name in ListsDir
};

void PrintTo(const ListNameCase& c, std::ostream* os) {
    *os << c.name;
}

// These cases pin the encoding. Plain letters, digits, underscore and hyphen stay as they are.
// Dots, slashes, backslashes, spaces and tildes become upper-case %XX, so "." and ".." cannot name
// folders. A literal percent becomes %25, so a plain name never looks encoded. Accented letters
// are encoded from their UTF-8 bytes. The empty name gives a lone "%", which the other cases never
// produce, since each of their % signs is followed by two hex digits.
const ListNameCase listNameCases[] = {
    {"drawn ID", "12345", "12345.lst"},
    {"drawn ID 0", "0", "0.lst"},
    {"plain name", "Holiday_2-b", "Holiday_2-b.lst"},
    {"parent folders", "../../x", "%2E%2E%2F%2E%2E%2Fx.lst"},
    {"parent folder alone", "..", "%2E%2E.lst"},
    {"this folder", ".", "%2E.lst"},
    {"absolute path", "/etc/passwd", "%2Fetc%2Fpasswd.lst"},
    {"backslash", "a\\b", "a%5Cb.lst"},
    {"percent sign", "%41", "%2541.lst"},
    {"spaces and tilde", " a ~", "%20a%20%7E.lst"},
    {"accented letters", QString::fromUtf8("\xc3\xa9t\xc3\xa9"), "%C3%A9t%C3%A9.lst"},
    {"empty", "", "%.lst"},
};

class PlayListNames : public ::testing::TestWithParam<ListNameCase> {
protected:
    // Points ListsDir at a fresh temporary folder. The members, including the program, already
    // exist when SetUp runs.
    void SetUp() override { Program().ListsDir = dir.path() + "/Lists"; }
    TGlimmoraProgram program;
    QTemporaryDir dir;
};

TEST_P(PlayListNames, EverySectionNameGivesAFileInListsDir) {
    const QString path = PlayListFileName(GetParam().id);
    EXPECT_EQ(path, Program().ListsDir + "/" + GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Table, PlayListNames, ::testing::ValuesIn(listNameCases));

TEST_F(PlayListNames, LongNamesStayShortAndApart) {
    // Names whose encoding is too long for a file name differ only at their ends.
    const QString a = QString("../").repeated(80) + "a";
    const QString b = QString("../").repeated(80) + "b";
    // 255 plain characters plus the .lst ending would also pass the 255-byte limit.
    const QString plainLong = QString("x").repeated(255);
    QStringList seen;
    for (const QString& id : {a, b, plainLong}) {
        const QFileInfo file(PlayListFileName(id));
        ASSERT_EQ(file.absolutePath(), Program().ListsDir);
        EXPECT_LE(file.fileName().toUtf8().size(), 255);
        EXPECT_FALSE(seen.contains(file.fileName()));
        seen << file.fileName();
        // Creating the file shows that the file system accepts the name.
        testsupport::WriteBytes(file.filePath(), "x\r\n"); // the system takes the name
    }
}

TEST(WindowSettings, ASectionWithoutKeysGivesTheDefaults) {
    QTemporaryDir dir;
    testsupport::WriteBytes(dir.path() + "/list.ini", "[123]\r\n");
    TIniFile ini(dir.path() + "/list.ini");
    const TWindowSettings s = TWindowSettings::Read(ini, "123");
    // A section with no keys reads as a default-constructed TWindowSettings. The checks that
    // follow pin those defaults.
    EXPECT_EQ(s, TWindowSettings());
    EXPECT_FALSE(s.RealSize);
    EXPECT_FALSE(s.RandomOrder);
    EXPECT_TRUE(s.CaptionVisible);
    EXPECT_TRUE(s.LoadingVisible);
    EXPECT_EQ(s.CaptionFont.Name, "Tahoma");
    EXPECT_EQ(s.CaptionFont.Color, clWhite);
    EXPECT_EQ(s.CaptionFont.Size, 8);
    EXPECT_EQ(s.CaptionFont.Style, fsBold);
    EXPECT_EQ(s.ImageWidth, 320);
    EXPECT_EQ(s.ImageHeight, 240);
    EXPECT_EQ(s.FrameWidth, 8);
    EXPECT_EQ(s.MaxBlendValue, 255);
    EXPECT_EQ(s.FrameColor, clSilver);
    EXPECT_EQ(s.Interval, 30);
    EXPECT_FALSE(s.StayOnTop);
    EXPECT_EQ(s.Top, 0);
    EXPECT_EQ(s.Left, 0);
}

TEST(WindowSettings, EveryKeyIsRead) {
    QTemporaryDir dir;
    testsupport::WriteBytes(
        dir.path() + "/list.ini",
        "[7]\r\nRealSize=1\r\nRandomOrder=1\r\nCaptionVisible=0\r\nLoadingVisible=0\r\n"
        "CaptionFontName=Courier\r\nCaptionFontCharSet=0\r\nCaptionFontColor=255\r\n"
        "CaptionFontSize=12\r\nCaptionFontStyle=6\r\nImageWidth=400\r\nImageHeight=300\r\n"
        "FrameWidth=3\r\nImageFrame=/f/Glass\r\nMaxBlendValue=128\r\nFrameColor=65280\r\n"
        "Interval=45\r\nStayOnTop=1\r\nTop=-10\r\nLeft=700\r\nCaption=never read\r\n");
    TIniFile ini(dir.path() + "/list.ini");
    const TWindowSettings s = TWindowSettings::Read(ini, "7");
    EXPECT_TRUE(s.RealSize);
    EXPECT_TRUE(s.RandomOrder);
    EXPECT_FALSE(s.CaptionVisible);
    EXPECT_FALSE(s.LoadingVisible);
    // The TFont fields are name, charset, colour, size and style, in that order, matching the five
    // CaptionFont keys above.
    EXPECT_EQ(s.CaptionFont, (TFont{"Courier", 0, 255, 12, 6}));
    EXPECT_EQ(s.ImageWidth, 400);
    EXPECT_EQ(s.ImageHeight, 300);
    EXPECT_EQ(s.FrameWidth, 3);
    EXPECT_EQ(s.ImageFrame, "/f/Glass");
    EXPECT_EQ(s.MaxBlendValue, 128);
    EXPECT_EQ(s.FrameColor, 65280);
    EXPECT_EQ(s.Interval, 45);
    EXPECT_TRUE(s.StayOnTop);
    EXPECT_EQ(s.Top, -10);
    EXPECT_EQ(s.Left, 700);
}

TEST(WindowSettings, IntervalInMilliseconds) {
    // Seconds become milliseconds. Zero or negative gives 0, and a product beyond int saturates:
    // 3000000 s would be 3000000000 ms but gives 2147483647.
    EXPECT_EQ(IntervalMilliseconds(30), 30000);
    EXPECT_EQ(IntervalMilliseconds(0), 0);
    EXPECT_EQ(IntervalMilliseconds(-5), 0);
    EXPECT_EQ(IntervalMilliseconds(3000000), 2147483647);
}

TEST(WindowSettings, WrittenInTheOrderTheSettingsAreSavedAndReadBackWhole) {
    QTemporaryDir dir;
    TIniFile ini(dir.path() + "/list.ini");
    TWindowSettings s;
    s.RealSize = true;
    s.CaptionVisible = false;
    s.CaptionFont = TFont{"Courier", 0, 255, 12, 6};
    s.ImageWidth = 401;
    s.FrameWidth = 3;
    s.ImageFrame = "/f/Glass";
    s.MaxBlendValue = 128;
    s.FrameColor = 65280;
    s.Interval = 45;
    s.StayOnTop = true;
    s.Top = -10;
    s.Left = 700;
    s.Write(ini, "7");
    EXPECT_EQ(TWindowSettings::Read(TIniFile(dir.path() + "/list.ini"), "7"), s);
    // ReadSection lists keys in the order Write stored them, so this list fixes the write order.
    // RandomOrder and LoadingVisible are written even though they keep their defaults.
    EXPECT_EQ(ini.ReadSection("7"),
              QStringList({"Interval", "MaxBlendValue", "RealSize", "CaptionFontName", "CaptionFontCharSet",
                           "CaptionFontColor", "CaptionFontSize", "CaptionFontStyle", "FrameColor",
                           "FrameWidth", "RandomOrder", "CaptionVisible", "LoadingVisible", "ImageFrame",
                           "ImageWidth", "ImageHeight", "StayOnTop", "Top", "Left"}));
}

} // namespace

namespace {

struct ClampCase {
    const char* name;
    const char* keys;
    int imageWidth, imageHeight, frameWidth, left, top, fontSize;
};

void PrintTo(const ClampCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowSettingsClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(WindowSettingsClamp, KeepsEverySizeAndPositionWithinTheDesktop) {
    const ClampCase& c = GetParam();
    QTemporaryDir dir;
    testsupport::WriteBytes(dir.path() + "/list.ini", QByteArray("[1]\r\n") + c.keys);
    TIniFile ini(dir.path() + "/list.ini");
    TWindowSettings s = TWindowSettings::Read(ini, "1");
    // The desktop runs from x -1920 to 1919 and y 0 to 1079, 3840 by 1080 in all.
    s.ClampToDesktop(QRect(-1920, 0, 3840, 1080));
    EXPECT_EQ(s.ImageWidth, c.imageWidth);
    EXPECT_EQ(s.ImageHeight, c.imageHeight);
    EXPECT_EQ(s.FrameWidth, c.frameWidth);
    EXPECT_EQ(s.Left, c.left);
    EXPECT_EQ(s.Top, c.top);
    EXPECT_EQ(s.CaptionFont.Size, c.fontSize);
}

// For the largest integers, the square box shrinks to 1080 by 1080, keeping its shape, and the
// frame width becomes 540. Left becomes 1919 and Top 1079, the desktop's last pixels, and the font
// size 270. For the smallest, sizes become 0, while Left -5760 and Top -1080 lie one desktop size
// before the origin. The font size is left as read. A 2400 by 1300 box scales to 2400 × 1080 /
// 1300 = 1993.8, rounded to 1994. A 2000000 by 1 box keeps a height of 1.
const ClampCase clampCases[] = {
    {"ordinary values stay",
     "ImageWidth=400\r\nImageHeight=300\r\nFrameWidth=30\r\nLeft=-700\r\nTop=900\r\n"
     "CaptionFontSize=12\r\n",
     400, 300, 30, -700, 900, 12},
    {"largest integers",
     "ImageWidth=2147483647\r\nImageHeight=2147483647\r\nFrameWidth=2147483647\r\n"
     "Left=2147483647\r\nTop=2147483647\r\nCaptionFontSize=2147483647\r\n",
     1080, 1080, 540, 1919, 1079, 270},
    {"smallest integers",
     "ImageWidth=-2147483648\r\nImageHeight=-2147483648\r\nFrameWidth=-2147483648\r\n"
     "Left=-2147483648\r\nTop=-2147483648\r\nCaptionFontSize=-2147483648\r\n",
     0, 0, 0, -5760, -1080, -2147483647 - 1},
    {"the desktop's own size stays", "ImageWidth=3840\r\nImageHeight=1080\r\n", 3840, 1080, 8, 0, 0, 8},
    {"a box too high keeps its shape", "ImageWidth=2400\r\nImageHeight=1300\r\n", 1994, 1080, 8, 0, 0, 8},
    {"a box too wide keeps its shape", "ImageWidth=7680\r\nImageHeight=1000\r\n", 3840, 500, 8, 0, 0, 8},
    {"a thin box keeps a pixel", "ImageWidth=2000000\r\nImageHeight=1\r\n", 3840, 1, 8, 0, 0, 8},
};

INSTANTIATE_TEST_SUITE_P(Table, WindowSettingsClamp, ::testing::ValuesIn(clampCases));

// Read stores values as they are in the file, out of range or negative. Only ClampToDesktop limits
// them.
TEST(WindowSettingsClamp, ReadingClampsNothing) {
    QTemporaryDir dir;
    testsupport::WriteBytes(dir.path() + "/list.ini",
                            "[1]\r\nImageWidth=2147483647\r\nImageHeight=-3\r\nLeft=99999\r\n");
    const TWindowSettings s = TWindowSettings::Read(TIniFile(dir.path() + "/list.ini"), "1");
    EXPECT_EQ(s.ImageWidth, 2147483647);
    EXPECT_EQ(s.ImageHeight, -3);
    EXPECT_EQ(s.Left, 99999);
}

struct BoxCase {
    QSize box, limit, inside;
};

TEST(FitBoxInside, KeepsTheProportionsOfWhatDoesNotFit) {
    // A box that does not fit is scaled by the smaller of the two limit-to-box ratios, so 2400 by
    // 1300 in 800 by 800 gives 1300 / 3 = 433.3, rounded to 433. A negative side becomes 0, a zero
    // side stays 0, and a side rounded to 0 from a positive size is kept at 1.
    const BoxCase cases[] = {
        {{2400, 1300}, {800, 800}, {800, 433}}, // 433.3
        {{1300, 2400}, {800, 800}, {433, 800}},
        {{2400, 1300}, {3840, 2160}, {2400, 1300}}, // fits: unchanged
        {{1000, 600}, {800, 600}, {800, 480}},
        {{900, 1000}, {800, 600}, {540, 600}},  // the height overflows most
        {{1600, 1000}, {800, 500}, {800, 500}}, // both exactly twice
        {{1000, 5}, {100, 100}, {100, 1}},      // 0.5 rounds to the even 0, kept at 1
        {{3000, 0}, {800, 600}, {800, 0}},
        {{-5, 900}, {800, 600}, {0, 600}},
        {{2147483647, 2147483647}, {32767, 32767}, {32767, 32767}},
    };
    for (const BoxCase& c : cases)
        EXPECT_EQ(FitBoxInside(c.box, c.limit), c.inside)
            << c.box.width() << "x" << c.box.height() << " in " << c.limit.width() << "x" << c.limit.height();
}

// With an empty desktop rectangle, sizes fall back to 32767 and the frame width to 16383. Both
// positions become 32766.
TEST(WindowSettingsClampFallback, WithoutAScreenTheWindowSystemsLimitsHold) {
    TWindowSettings s;
    s.ImageWidth = s.ImageHeight = s.FrameWidth = s.Left = s.Top = INT_MAX;
    s.ClampToDesktop(QRect());
    EXPECT_EQ(s.ImageWidth, 32767);
    EXPECT_EQ(s.ImageHeight, 32767);
    EXPECT_EQ(s.FrameWidth, 16383);
    EXPECT_EQ(s.Left, 32766);
    EXPECT_EQ(s.Top, 32766);
}

} // namespace
