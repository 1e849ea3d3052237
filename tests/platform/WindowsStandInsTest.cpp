/*
 * Tests the version text, the special folder lookup, data folder creation, moving items to the
 * trash, and launching a program. The folder and trash tests point XDG_DATA_HOME, XDG_CACHE_HOME
 * and HOME at temporary places through ScopedEnv objects for the length of a test. TrashedCopyOf
 * finds where the trash put an item by reading the .trashinfo records. The launch test polls for a
 * file that the child shell writes, because the result arrives from another process.
 */
#include "WindowsStandIns.h"

#include "DataFolders.h"
#include "ScopedEnv.h"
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

// From these cases, bit 1 selects major, 2 minor, 4 release and 8 build, joined by dots in that
// order. For example, 9 gives major.build, and bits above the low four add nothing, so 0xF0 is
// empty and 0xFF equals 15.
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
    // Four parts joined give exactly three dots.
    EXPECT_EQ(GetFileVersionText(15).count('.'), 3);
    EXPECT_TRUE(GetFileVersionText(15).startsWith(N(version::Major) + "."));
}

TEST(SpecialFolders, AppDataIsTheDataHomeAndCommonAppDataTheCacheHome) {
    // Any id other than these two gives an empty string, including negative and combined values.
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA), qEnvironmentVariable("XDG_DATA_HOME"));
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_COMMON_APPDATA), qEnvironmentVariable("XDG_CACHE_HOME"));
    for (const int other : {0, 5, 28, 0x1A | 0x8000, -1})
        EXPECT_EQ(GetSpecialFolderPath(other), "") << other;
}

class DataFolderRoutines : public ::testing::Test {
protected:
    // Stops the test if no temporary folder could be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(DataFolderRoutines, MissingFoldersAreCreatedWithTheirParents) {
    const QString data = dir.filePath("a/b/data");
    const QString cache = dir.filePath("c/d/cache");
    // None of these nested folders exists yet, so the getters must create them with their parents
    // and return the value exactly as set.
    ScopedEnv dataEnv("XDG_DATA_HOME", data.toLocal8Bit());
    ScopedEnv cacheEnv("XDG_CACHE_HOME", cache.toLocal8Bit());
    EXPECT_EQ(GetUserDataFolder(), data);
    EXPECT_EQ(GetCommonDataFolder(), cache);
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_TRUE(QFileInfo(cache).isDir());
}

TEST_F(DataFolderRoutines, ExistingFolderIsLeftAsItIs) {
    testsupport::WriteBytes(dir.filePath("data/Glimmora/conf.ini"), "[Main]\n");
    // The value ends in a separator, but the result must not. The file already inside must stay
    // unchanged.
    ScopedEnv dataEnv("XDG_DATA_HOME", dir.filePath("data/").toLocal8Bit());
    EXPECT_EQ(GetUserDataFolder(), dir.filePath("data")) << "no trailing separator";
    EXPECT_EQ(testsupport::ReadBytes(dir.filePath("data/Glimmora/conf.ini")), "[Main]\n");
}

TEST_F(DataFolderRoutines, WithoutAnyFolderBothGiveTheProgramFolder) {
    // With HOME and XDG_DATA_HOME unset and a relative cache value, both getters fall back to the
    // program folder with a trailing separator, and nothing is created relative to the working
    // folder.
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
    // The data value names a plain file and the cache value a path below it. Both are still
    // returned as given, and the file's contents must survive.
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
            // Path= values are percent-encoded, so they are decoded before the comparison. The
            // item in files/ carries the info file's name without the .trashinfo suffix, and an
            // empty result makes the later read fail.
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
    // The whole folder, with its files, must leave its place and appear in the trash.
    EXPECT_TRUE(DeleteToRecycleBin(dir.filePath("Cache")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Cache")));
    EXPECT_EQ(testsupport::ReadBytes(TrashedCopyOf(dir.filePath("Cache")) + "/a.jpg_123.jpg"), "a");
}

TEST_F(RecycleBin, PathLongerThan254CharactersIsNoObstacle) {
    QString folder = dir.path();
    // Adds 50-character segments until the folder path passes 300 characters, so the file path
    // exceeds 254.
    while (folder.size() <= 300)
        folder += "/" + QString(50, QChar('x'));
    testsupport::WriteBytes(folder + "/deep.jpg", "deep");
    ASSERT_GT((folder + "/deep.jpg").size(), 254);
    EXPECT_TRUE(DeleteToRecycleBin(folder + "/deep.jpg"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/deep.jpg"));
    EXPECT_EQ(testsupport::ReadBytes(TrashedCopyOf(folder + "/deep.jpg")), "deep");
}

TEST_F(RecycleBin, FailureIsOnlyTheResult) {
    // A missing item and an empty path must give false rather than raise.
    EXPECT_FALSE(DeleteToRecycleBin(dir.filePath("missing")));
    EXPECT_FALSE(DeleteToRecycleBin(""));
}

TEST(LaunchFileRoutine, ParametersAndFolderReachTheProgram) {
    QTemporaryDir dir;
    // The shell runs pwd, which must print the folder given to LaunchFile, and writes the result
    // to where.txt inside it.
    LaunchFile("/bin/sh", "-c \"pwd > where.txt\"", dir.path(), SW_SHOWNORMAL);
    const QDeadlineTimer deadline(20000);
    // Polls every 10 ms for up to 20 seconds, until pwd's line, ending in a newline, has been
    // written completely.
    while (!testsupport::ReadBytes(dir.filePath("where.txt")).endsWith('\n') && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The canonical path is compared because pwd reports the resolved folder, which differs when
    // the temporary folder is reached through a symbolic link.
    EXPECT_EQ(testsupport::ReadBytes(dir.filePath("where.txt")).trimmed(),
              QFileInfo(dir.path()).canonicalFilePath().toLocal8Bit());
}

} // namespace
