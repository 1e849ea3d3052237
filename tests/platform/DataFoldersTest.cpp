/*
 * Checks that the data, cache and config folders follow the XDG base-directory variables with HOME
 * as the fallback, that the runtime folder falls back to the temporary folder, and that the
 * program folder ends with a slash. Each case sets or clears the variables it depends on through
 * ScopedEnv objects scoped to that case.
 */
#include "DataFolders.h"

#include "ScopedEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

struct XdgCase {
    const char* label;
    // The same value is given to all three XDG_*_HOME variables; nullopt means they are unset.
    std::optional<QByteArray> variable; // the XDG_* variable
    std::optional<QByteArray> home;
    const char* expectedData; // "" = no folder
    const char* expectedCache;
    const char* expectedConfig;
};

void PrintTo(const XdgCase& c, std::ostream* os) {
    *os << c.label;
}

// A variable counts only when it is absolute, and a trailing slash is dropped, so "/srv/x/" gives
// "/srv/x". Otherwise HOME supplies .local/share, .cache and .config, and HOME must be absolute
// too, or every folder comes back empty.
const XdgCase xdgCases[] = {
    {"variable wins", QByteArray("/srv/x"), QByteArray("/home/ann"), "/srv/x", "/srv/x", "/srv/x"},
    {"trailing slash dropped", QByteArray("/srv/x/"), QByteArray("/home/ann"), "/srv/x", "/srv/x", "/srv/x"},
    {"unset uses home", std::nullopt, QByteArray("/home/ann"), "/home/ann/.local/share", "/home/ann/.cache",
     "/home/ann/.config"},
    {"empty uses home", QByteArray(""), QByteArray("/home/ann"), "/home/ann/.local/share", "/home/ann/.cache",
     "/home/ann/.config"},
    {"relative is ignored", QByteArray("rel/dir"), QByteArray("/home/ann"), "/home/ann/.local/share",
     "/home/ann/.cache", "/home/ann/.config"},
    {"no home, no variable", std::nullopt, std::nullopt, "", "", ""},
    {"relative home counts as none", std::nullopt, QByteArray("ann"), "", "", ""},
};

class XdgFolders : public ::testing::TestWithParam<XdgCase> {};

TEST_P(XdgFolders, FollowTheBaseDirectoryRules) {
    const XdgCase& c = GetParam();
    ScopedEnv home("HOME", c.home);
    ScopedEnv data("XDG_DATA_HOME", c.variable);
    ScopedEnv cache("XDG_CACHE_HOME", c.variable);
    ScopedEnv config("XDG_CONFIG_HOME", c.variable);
    EXPECT_EQ(datafolders::UserDataHome(), QString::fromUtf8(c.expectedData));
    EXPECT_EQ(datafolders::CacheHome(), QString::fromUtf8(c.expectedCache));
    EXPECT_EQ(datafolders::ConfigHome(), QString::fromUtf8(c.expectedConfig));
}

INSTANTIATE_TEST_SUITE_P(Variables, XdgFolders, ::testing::ValuesIn(xdgCases));

// Three distinct values show that each function reads its own variable.
TEST(DataFolders, EachVariableNamesItsOwnFolder) {
    ScopedEnv data("XDG_DATA_HOME", QByteArray("/d"));
    ScopedEnv cache("XDG_CACHE_HOME", QByteArray("/c"));
    ScopedEnv config("XDG_CONFIG_HOME", QByteArray("/f"));
    EXPECT_EQ(datafolders::UserDataHome(), "/d");
    EXPECT_EQ(datafolders::CacheHome(), "/c");
    EXPECT_EQ(datafolders::ConfigHome(), "/f");
}

// An existing absolute folder is used as given and counts as not shared. An unset, empty, relative
// or missing one falls back to QDir::tempPath() and counts as shared.
TEST(DataFolders, RuntimeFolderFallsBackToTheTemporaryFolder) {
    QTemporaryDir runtime;
    {
        // The inner block confines this setting, so the loop below starts again from the outer
        // environment.
        ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        EXPECT_EQ(datafolders::RuntimeDir(), runtime.path());
        EXPECT_FALSE(datafolders::RuntimeDirIsShared());
    }
    for (const std::optional<QByteArray>& value :
         {std::optional<QByteArray>(), std::optional<QByteArray>(""), std::optional<QByteArray>("relative"),
          std::optional<QByteArray>((runtime.path() + "/missing").toLocal8Bit())}) {
        ScopedEnv env("XDG_RUNTIME_DIR", value);
        EXPECT_EQ(datafolders::RuntimeDir(), QDir::tempPath()) << value.value_or("(unset)").constData();
        EXPECT_TRUE(datafolders::RuntimeDirIsShared());
    }
}

// Because of the trailing slash, appending a file name gives a path. Finding the executable's own
// name inside the folder confirms that it is the executable's folder.
TEST(DataFolders, ProgramFolderIsTheExecutablesFolderWithSlash) {
    const QString folder = datafolders::ProgramFolder();
    EXPECT_EQ(folder, QCoreApplication::applicationDirPath() + "/");
    EXPECT_TRUE(QDir(folder).exists(QCoreApplication::applicationFilePath().section('/', -1)));
}

} // namespace
