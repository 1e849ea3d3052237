/*
 * Tests the picture window's playlist state: stepping through the playlist in order or by drawn
 * index, rereading the playlist file only when its age is newer than the last one taken, writing
 * the list back, walking the history back and forward, and deciding whether an item must be
 * loaded. Each test works in a temporary folder of its own, where the window's ID names the
 * playlist file. Random order is made repeatable by replacing RandomIndex with a queue of fixed
 * draws. The step counters start before the first item, so the first step yields index 0.
 */
#include "WindowState.h"

#include "DosDateTime.h"
#include "Exceptions.h"
#include "PlayList.h"
#include "ProcessValues.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Puts a socket where a file would be: it has a time like any file, but nobody, root included, can
// open it.
void PlaceSocketAt(const QString& path) {
    // The zeroed address keeps a terminating zero after the copied path only if the path is
    // strictly shorter than sun_path, hence the strict check.
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(name.size()), sizeof address.sun_path) << name.constData();
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    // bind leaves a socket file at the path that outlives the descriptor; errno is saved before
    // close, which may overwrite it.
    const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    close(fd);
    ASSERT_EQ(bound, 0) << std::strerror(error);
}

// A window's state over a playlist folder of its own.
class WindowStateTest : public ::testing::Test {
protected:
    // With PlayCount at -1 the first step moves to index 0, the first item.
    void SetUp() override {
        state.ID = "4711";
        state.PlayCount = -1;
    }

    // Writes the playlist file behind the window's back, stamped with the given time.
    void WriteFileAt(const QStringList& items, const QDateTime& when) {
        SavePlayList(state.PlayListFile(), items);
        // The file is opened only to stamp its modification time, which makes it newer or older
        // than the window's last read as a test needs.
        QFile file(state.PlayListFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    }
    // The items the next steps yield.
    QStringList Next(int steps, bool random = false) {
        // Each step goes through GetNextPlayItem, so a step may reread the file or replay history
        // as well as advance.
        QStringList items;
        for (int i = 0; i < steps; ++i)
            items << state.GetNextPlayItem(random);
        return items;
    }
    void DrawInTurn(std::deque<int> draws) {
        // The lambda owns its copy of the draws and is mutable, so each call pops the next one;
        // each draw must lie below the count asked for, or it would not be a valid index.
        state.RandomIndex = [draws](int count) mutable {
            const int n = draws.front();
            draws.pop_front();
            EXPECT_LT(n, count);
            return n;
        };
    }

    QTemporaryDir dir;
    // Members are built in declaration order, so dir exists before state takes its path.
    TPictureWindowState state{dir.path()};
};

TEST_F(WindowStateTest, PlaylistOrderWrapsToTheFirstItem) {
    // From -1 the steps land on 0, 1, 2 and then wrap to 0, so PlayCount ends at 0.
    state.PlayList = {"a", "b", "c"};
    EXPECT_EQ(Next(4), QStringList({"a", "b", "c", "a"}));
    EXPECT_EQ(state.PlayCount, 0);
    EXPECT_FALSE(state.IsHistory);
}

TEST_F(WindowStateTest, AnEmptyPlaylistYieldsNothingAndStillCounts) {
    // With no items each step yields "" and PlayCount runs -1, 0, 1 without wrapping.
    EXPECT_EQ(Next(2), QStringList({"", ""}));
    EXPECT_EQ(state.PlayCount, 1);
}

TEST_F(WindowStateTest, RandomOrderDrawsAnyIndexTheShownOneIncluded) {
    state.PlayList = {"a", "b", "c"};
    // Draws 2, 2, 0 give c, c, a: the same index twice shows a draw may repeat the shown item, and
    // PlayCount ends at the last draw.
    DrawInTurn({2, 2, 0});
    EXPECT_EQ(Next(3, true), QStringList({"c", "c", "a"}));
    EXPECT_EQ(state.PlayCount, 0);
}

TEST_F(WindowStateTest, APlaylistFileChangedBehindTheWindowsBackIsReadAtTheNextStep) {
    state.PlayList = {"a", "b", "c", "d"};
    EXPECT_EQ(Next(3), QStringList({"a", "b", "c"}));
    // After three steps the third item, index 2, counts as shown before the file changes.
    state.CurPlayCount = 2;
    WriteFileAt({"x", "y"}, QDateTime::currentDateTime().addSecs(-60));
    // PlayCount goes on from its old value and wraps, since 3 lies past the new end.
    EXPECT_EQ(Next(2), QStringList({"x", "y"}));
    // The reread stores the file's age, so a later step rereads only after a newer change.
    EXPECT_EQ(state.PlayListTime, dosdatetime::FileAge(state.PlayListFile()));
    // The item shown lies past the new end: nothing counts as shown.
    state.CurPlayCount = 2;
    EXPECT_EQ(state.GetCurPlayItem(), "");
}

TEST_F(WindowStateTest, AFileNoNewerThanTheLastReadIsNotReadAgain) {
    WriteFileAt({"x", "y"}, QDateTime::currentDateTime().addSecs(-60));
    // Taking the file's own age as the last read makes it no newer, so the in-memory "memory" list
    // is used instead of x, y.
    state.PlayListTime = dosdatetime::FileAge(state.PlayListFile());
    state.PlayList = {"memory"};
    EXPECT_EQ(Next(1), QStringList({"memory"}));
}

TEST_F(WindowStateTest, TheWindowsOwnWriteIsNotReadBack) {
    state.PlayList = {"a", "b"};
    state.WritePlayList();
    // Each item is written followed by CR LF.
    EXPECT_EQ(testsupport::ReadBytes(state.PlayListFile()), QByteArray("a\r\nb\r\n"));
    state.PlayList = {"changed in memory"};
    // The next step yields the in-memory list rather than a, b from the file.
    EXPECT_EQ(Next(1), QStringList({"changed in memory"}));
}

TEST_F(WindowStateTest, AppendingWritesTheWholeList) {
    state.PlayList = {"a"};
    // Appending writes every item, old and new, and then takes the new file's age.
    state.AddToPlayList({"b", "c"});
    EXPECT_EQ(LoadPlayList(state.PlayListFile()), QStringList({"a", "b", "c"}));
    EXPECT_EQ(state.PlayListTime, dosdatetime::FileAge(state.PlayListFile()));
}

TEST_F(WindowStateTest, AFailedWriteKeepsTheChangeInMemory) {
    QDir(dir.path()).mkdir("4711.lst"); // a folder where the file should be
    state.PlayList = {"a"};
    EXPECT_THROW(state.AddToPlayList({"b"}), EInOutError);
    // The appended item stays in memory, and PlayListTime stays at 0 since no file was written.
    EXPECT_EQ(state.PlayList, QStringList({"a", "b"}));
    EXPECT_EQ(state.PlayListTime, 0);
}

TEST_F(WindowStateTest, AMissingFileLeavesThePlaylistAsItIs) {
    // The fresh folder holds no playlist file, so the step uses memory and keeps PlayListTime.
    state.PlayList = {"a"};
    state.PlayListTime = 12345;
    EXPECT_EQ(Next(1), QStringList({"a"}));
    EXPECT_EQ(state.PlayListTime, 12345);
}

TEST_F(WindowStateTest, AnUnreadableChangedFileRaises) {
    PlaceSocketAt(state.PlayListFile());
    // The socket's age is newer than the last read, so the step tries to reread it and the failed
    // open raises, unlike a missing file.
    ASSERT_GT(dosdatetime::FileAge(state.PlayListFile()), state.PlayListTime);
    EXPECT_THROW(state.GetNextPlayItem(false), EInOutError);
}

TEST_F(WindowStateTest, CurrentItemIsThePlaylistEntryShown) {
    state.PlayList = {"a", "b"};
    // CurPlayCount indexes the playlist; -1 and 2, one past the end of two items, both give "".
    state.CurPlayCount = 1;
    EXPECT_EQ(state.GetCurPlayItem(), "b");
    state.CurPlayCount = -1;
    EXPECT_EQ(state.GetCurPlayItem(), "");
    state.CurPlayCount = 2;
    EXPECT_EQ(state.GetCurPlayItem(), "");
}

// History entries A (newest), B, C, each with its own address, command and caption.
class HistoryWalk : public WindowStateTest {
protected:
    void SetUp() override {
        WindowStateTest::SetUp();
        // Adding C, B, A in turn leaves A as the newest entry.
        for (const char* name : {"C", "B", "A"}) {
            const QString n = name;
            state.HistoryList.Add("url" + n, "item" + n, "caption" + n, "cmd" + n);
        }
        state.PlayList = {"p0", "p1", "p2"};
        state.PlayCount = 0;
        state.CurPlayCount = 0;
    }
    // Checks that every field of the entry is taken into the shown values and that the current
    // item comes from history, not from the playlist.
    void ExpectShown(const QString& n) {
        EXPECT_EQ(state.ImagePath, "item" + n);
        EXPECT_EQ(state.ImageURL, "url" + n);
        EXPECT_EQ(state.ImageCommand, "cmd" + n);
        EXPECT_EQ(state.ImageCaption, "caption" + n);
        EXPECT_TRUE(state.IsHistory);
        EXPECT_EQ(state.GetCurPlayItem(), "item" + n);
    }
};

TEST_F(HistoryWalk, BackTwiceThenForwardTwiceThenThePlaylistGoesOn) {
    // From A, back yields B and then C, the oldest at Position 2; forward replays B and A, and
    // only the step after the newest advances the playlist from p0 to p1.
    EXPECT_EQ(state.GetPrevPlayItem(), "itemB");
    ExpectShown("B");
    EXPECT_EQ(state.GetPrevPlayItem(), "itemC");
    ExpectShown("C");
    EXPECT_EQ(state.HistoryList.Position, 2);
    EXPECT_EQ(state.GetNextPlayItem(false), "itemB");
    ExpectShown("B");
    EXPECT_EQ(state.GetNextPlayItem(false), "itemA");
    ExpectShown("A");
    EXPECT_EQ(state.PlayCount, 0); // replaying leaves the playlist where it stood
    EXPECT_EQ(state.GetNextPlayItem(false), "p1");
    EXPECT_FALSE(state.IsHistory);
}

TEST_F(HistoryWalk, BackAtTheOldestEntryYieldsNothing) {
    state.GetPrevPlayItem();
    state.GetPrevPlayItem();
    // A third back at the oldest yields "" and leaves C shown at Position 2.
    EXPECT_EQ(state.GetPrevPlayItem(), "");
    EXPECT_EQ(state.HistoryList.Position, 2);
    ExpectShown("C");
}

TEST_F(WindowStateTest, BackWithoutHistoryYieldsNothing) {
    EXPECT_EQ(state.GetPrevPlayItem(), "");
    EXPECT_FALSE(state.IsHistory);
    state.HistoryList.Add("u", "i", "c", "m");
    // A single entry has nothing older than itself, so back still yields nothing.
    EXPECT_EQ(state.GetPrevPlayItem(), "");
}

// One NeedsLoad case: the item asked for, the item shown, whether the window shows nothing, and
// the expected answer.
struct LoadCase {
    const char* name;
    QString item; // "<dir>" stands for the test's folder
    QString cur;
    bool isEmpty;
    bool loads;
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

// A picture file or web address shown again is not reloaded, while a script, an existing folder,
// an empty window or a name differing only in case is; a folder that does not exist is not
// reloaded.
const LoadCase loadCases[] = {
    {"another item", "<dir>/b.jpg", "<dir>/a.jpg", false, true},
    {"same picture file", "<dir>/a.jpg", "<dir>/a.jpg", false, false},
    {"same web address", "http://h/a.jpg", "http://h/a.jpg", false, false},
    {"same script", "<dir>/s.script", "<dir>/s.script", false, true},
    {"same folder", "<dir>/sub", "<dir>/sub", false, true},
    {"same picture, nothing shown yet", "<dir>/a.jpg", "<dir>/a.jpg", true, true},
    {"differs only in letter case", "<dir>/A.jpg", "<dir>/a.jpg", false, true},
    {"a missing folder shown again", "<dir>/gone", "<dir>/gone", false, false},
};

class SameItemRule : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SameItemRule, LoadsOnlyWhatIsNotShownOrChangesByItself) {
    // Only a.jpg and sub exist in the folder; the other names in the table exist nowhere.
    QTemporaryDir dir;
    testsupport::WriteBytes(dir.path() + "/a.jpg", "x");
    QDir(dir.path()).mkdir("sub");
    QString item = GetParam().item, cur = GetParam().cur;
    item.replace("<dir>", dir.path());
    cur.replace("<dir>", dir.path());
    TPictureWindowState state(dir.path());
    state.IsEmpty = GetParam().isEmpty;
    EXPECT_EQ(state.NeedsLoad(item, cur), GetParam().loads);
}

INSTANTIATE_TEST_SUITE_P(Table, SameItemRule, ::testing::ValuesIn(loadCases));

} // namespace
