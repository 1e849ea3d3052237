/*
 * Tests three helpers for dropped items. IsAcceptedDropPath decides by extension or by an existing
 * folder. LocalDropPaths keeps only local file URLs from dropped data. DropSteps turns a drop mode
 * and a path list into actions. The fixture builds a temporary folder with two folders and a text
 * file. A folder named like a picture shows that folders are accepted on their own terms.
 */
#include "DroppedPaths.h"

#include "TestSupport.h"

#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class DropFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(Path("Holiday")));
        // A folder with a picture-like name. A .png file is rejected, but this folder is accepted
        // because it is a folder.
        ASSERT_TRUE(QDir().mkpath(Path("named.png")));
        testsupport::WriteBytes(Path("notes.txt"), "text");
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(DropFolder, PicturesScriptsAndFoldersAreAccepted) {
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"a.jpg", true},           {"a.JPG", true},    {"b.bmp", true},      {"b.Bmp", true},
        {"c.script", true},        {"c.SCRIPT", true}, {"Holiday", true},    {"named.png", true},
        {"a.jpeg", false},         {"a.png", false},   {"a.gif", false},     {"notes.txt", false},
        {"no-such-folder", false}, {"jpg", false},     {"x.jpg.txt", false},
    };
    // jpg, bmp and script pass in any case, even for files that were never created (a.jpg). jpeg,
    // png, gif, a bare "jpg" and a later extension (x.jpg.txt) fail, as does a missing folder.
    for (const auto& c : cases)
        EXPECT_EQ(IsAcceptedDropPath(Path(c.name)), c.accepted) << c.name;
    // The extension is the file name's: a dot in a folder name does not count.
    EXPECT_FALSE(IsAcceptedDropPath(Path("pics.jpg/readme")));
    // An empty path is rejected.
    EXPECT_FALSE(IsAcceptedDropPath(QString()));
}

TEST_F(DropFolder, OnlyLocalFilesComeOutWholeAndInOrder) {
    // A 300-character name shows that long paths come out uncut.
    const QString longPath = Path(QString(300, 'x') + ".jpg");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Path("a.jpg")), QUrl("http://example.com/b.jpg"),
                  QUrl::fromLocalFile(longPath), QUrl("file://otherhost/share/c.jpg"),
                  QUrl::fromLocalFile(Path("Holiday")), QUrl("file://localhost/tmp/d.jpg")});
    // The http URL and the other host's file URL are dropped. The localhost file URL yields a
    // plain path, and the order of the rest is kept.
    EXPECT_EQ(LocalDropPaths(data), (QStringList{Path("a.jpg"), longPath, Path("Holiday"), "/tmp/d.jpg"}));
    EXPECT_EQ(LocalDropPaths(QMimeData()), QStringList{});
}

struct StepsCase {
    const char* label;
    TDropMode mode;
    QList<TDropStep> expected;
};

void PrintTo(const StepsCase& c, std::ostream* os) {
    *os << c.label;
}

using A = TDropAction;

class DropModes : public ::testing::TestWithParam<StepsCase> {};

// Dropped in this order: a picture, a text file that is skipped, a picture, a script.
TEST_P(DropModes, FirstPathOfReplaceOrNewDecidesTheRestJoinIt) {
    const QStringList dropped{"/p/one.jpg", "/p/skip.txt", "/p/two.BMP", "/p/three.script"};
    EXPECT_EQ(DropSteps(GetParam().mode, dropped), GetParam().expected);
}

// With replace or new, the first accepted path gets SetSource or NewWindow and the rest join with
// AddToList. No choice, and a value outside the menu, give no steps.
const StepsCase stepsCases[] = {
    {"replace",
     dmReplace,
     {{A::SetSource, "/p/one.jpg"}, {A::AddToList, "/p/two.BMP"}, {A::AddToList, "/p/three.script"}}},
    {"new",
     dmNew,
     {{A::NewWindow, "/p/one.jpg"}, {A::AddToList, "/p/two.BMP"}, {A::AddToList, "/p/three.script"}}},
    {"add to list",
     dmAddToList,
     {{A::AddToList, "/p/one.jpg"}, {A::AddToList, "/p/two.BMP"}, {A::AddToList, "/p/three.script"}}},
    {"cancel or no choice", dmNone, {}},
    {"a value the menu never gives", TDropMode(7), {}},
};
INSTANTIATE_TEST_SUITE_P(Modes, DropModes, ::testing::ValuesIn(stepsCases));

TEST(DropModes, NothingAcceptedDoesNothingInAnyMode) {
    // Neither png nor jpeg is accepted, so no mode has anything to act on.
    for (const TDropMode mode : {dmNone, dmReplace, dmAddToList, dmNew})
        EXPECT_TRUE(DropSteps(mode, {"/p/a.png", "/p/b.jpeg"}).isEmpty()) << mode;
}

} // namespace
