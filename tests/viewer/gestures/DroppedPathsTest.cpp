/*
 * Tests how dropped items are turned into work. IsAcceptedDropPath accepts regular files with a
 * .jpg, .bmp or .script extension in any case, plus folders. LocalDropPaths takes the local file
 * paths from a drop's URLs. DropSteps turns a drop mode and the dropped paths into a list of
 * actions. The fixture fills a temporary folder with files, folders named like pictures, a fifo,
 * symlinks and a bound Unix socket, so every kind of directory entry is tried.
 */
#include "DroppedPaths.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class DropFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // These folders carry picture-like names and are expected to be accepted as folders, not
        // judged by the extension.
        ASSERT_TRUE(QDir().mkpath(Path("Holiday")));
        ASSERT_TRUE(QDir().mkpath(Path("named.png")));
        ASSERT_TRUE(QDir().mkpath(Path("folder.jpg")));
        testsupport::WriteBytes(Path("notes.txt"), "text");
        // Pairs that differ only in the case of the extension, names with no real extension, and
        // names containing a line break.
        for (const char* name :
             {"a.jpg", "a.JPG", "b.bmp", "b.Bmp", "c.script", "c.SCRIPT", "a.jpeg", "a.png", "a.gif", "jpg",
              "x.jpg.txt", "line\nbreak.jpg", "carriage\rreturn.bmp"})
            testsupport::WriteBytes(Path(name), "picture");
        // A fifo named like a picture. Opening it would block, which is what the watchdog below
        // watches for.
        testsupport::MakeFifo(Path("pipe.jpg"));
        // A link to a device, a link to a regular picture file, and a link to nothing.
        ASSERT_TRUE(QFile::link("/dev/zero", Path("zero.jpg")));
        ASSERT_TRUE(QFile::link(Path("a.jpg"), Path("link.jpg")));
        ASSERT_TRUE(QFile::link(Path("gone"), Path("dangling.bmp")));
        // Binding a Unix socket creates a socket entry at that path. The descriptor stays open
        // until TearDown.
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socketFd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(Path("socket.script"));
        // The comparison is strict so a terminating zero still fits. The address was
        // zero-initialised, so copying without the terminator leaves it in place.
        ASSERT_LT(size_t(name.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    void TearDown() override {
        // SetUp may have failed before the socket was created, so only a valid descriptor is
        // closed.
        if (socketFd >= 0)
            ::close(socketFd);
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    int socketFd = -1;
};

TEST_F(DropFolder, PicturesScriptsAndFoldersAreAccepted) {
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"a.jpg", true},
        {"a.JPG", true},
        {"b.bmp", true},
        {"b.Bmp", true},
        {"c.script", true},
        {"c.SCRIPT", true},
        {"Holiday", true},
        {"named.png", true},
        {"folder.jpg", true},
        {"link.jpg", true}, // a link to a picture file
        {"a.jpeg", false},
        {"a.png", false},
        {"a.gif", false},
        {"notes.txt", false},
        {"no-such-folder", false},
        {"missing.jpg", false},
        {"jpg", false},
        {"x.jpg.txt", false},
        // Nothing that is no regular file enters a playlist, and nothing is opened to find out.
        {"pipe.jpg", false},
        {"zero.jpg", false},
        {"socket.script", false},
        {"dangling.bmp", false},
        // No playlist line can hold these.
        {"line\nbreak.jpg", false},
        {"carriage\rreturn.bmp", false},
    };
    // The test expects that no acceptance check opens the pipe. Files must be judged by their
    // type, not by reading them.
    testsupport::PipeWatchdog watchdog(Path("pipe.jpg"));
    for (const auto& c : cases)
        EXPECT_EQ(IsAcceptedDropPath(Path(c.name)), c.accepted) << c.name;
    EXPECT_FALSE(watchdog.Fired()) << "the pipe was opened";
    // The extension is the file name's: a dot in a folder name does not count.
    EXPECT_FALSE(IsAcceptedDropPath(Path("pics.jpg/readme")));
    // An empty path is rejected.
    EXPECT_FALSE(IsAcceptedDropPath(QString()));
}

TEST_F(DropFolder, OnlyLocalFilesComeOutWholeAndInOrder) {
    // A 300-character name that does not exist. LocalDropPaths is expected to keep it whole,
    // without shortening it or checking that it exists.
    const QString longPath = Path(QString(300, 'x') + ".jpg");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Path("a.jpg")), QUrl("http://example.com/b.jpg"),
                  QUrl::fromLocalFile(longPath), QUrl("file://otherhost/share/c.jpg"),
                  QUrl::fromLocalFile(Path("Holiday")), QUrl("file://localhost/tmp/d.jpg")});
    // The surviving paths keep the order of the drop.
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
    // DropSteps is handed real files, because acceptance looks at the file system.
    QTemporaryDir dir;
    // "/p/" in the table stands for the folder the files really are in.
    const auto real = [&](QString path) {
        // path is taken by value, so the table's own strings stay unchanged.
        return path.replace("/p/", dir.path() + "/");
    };
    QStringList dropped;
    for (const char* name : {"/p/one.jpg", "/p/skip.txt", "/p/two.BMP", "/p/three.script"}) {
        dropped << real(name);
        // skip.txt exists too, so it is rejected only for its extension.
        testsupport::WriteBytes(dropped.last(), "file");
    }
    QList<TDropStep> expected = GetParam().expected;
    // The expected paths get the same placeholder replacement as the dropped ones.
    for (TDropStep& step : expected)
        step.Path = real(step.Path);
    EXPECT_EQ(DropSteps(GetParam().mode, dropped), expected);
}

// The first accepted path, one.jpg, gets SetSource or NewWindow according to the mode; every later
// accepted path gets AddToList. Both dmNone and a value outside the enum give no steps.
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
    // Neither path has an accepted extension, so every mode is expected to yield an empty list.
    for (const TDropMode mode : {dmNone, dmReplace, dmAddToList, dmNew})
        EXPECT_TRUE(DropSteps(mode, {"/p/a.png", "/p/b.jpeg"}).isEmpty()) << mode;
}

} // namespace
