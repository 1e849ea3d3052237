/*
 * Tests how a picture window handles files dropped on it. Drop sends a drag enter and then a drop
 * event, and the popup-menu handler set in SetUp answers with a preset caption and records each
 * menu's items. The menu opens only after the drop event has returned, so Drop waits for it and
 * then runs the queued events before the test checks the playlist in memory and in its file. The
 * parameterized cases cover Replace, Add to list, Cancel and no choice. The other tests cover New,
 * move offers, long paths, a failing playlist write and a window deleted while its menu is open.
 * HostileDrop adds pipes, device links, a socket, names holding line breaks, and a hundred
 * thousand files.
 */
#include "PickerSeams.h"
#include "PlayList.h"
#include "WindowsFixture.h"

#include <QDropEvent>
#include <QMimeData>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using viewertest::PictureWindows;
using viewertest::WaitFor;

// Drops sent to a window, the menu answered with the item of that caption ("" closes it).
class FileDrop : public PictureWindows {
protected:
    void SetUp() override {
        PictureWindows::SetUp();
        // Keeps the handler that was set before so TearDown can put it back. The lambda records
        // the items, notes the drag state, and returns the index of the chosen caption among the
        // items, which the window takes as the entry picked.
        previous = SetPopupMenuHandler([this](const TPopupMenuRequest& request) {
            menus << request.Items;
            // Records whether the window still counts as dragging and the pult form has no source
            // yet at the moment the menu shows. w is checked for null because a test may clear it.
            draggingDuringMenu = w && w->Gesture().Dragging() && Program().PultForm->SourceForm() == nullptr;
            return int(request.Items.indexOf(choice));
        });
    }
    void TearDown() override {
        // Restores the handler before the base fixture tears the windows down.
        SetPopupMenuHandler(previous);
        PictureWindows::TearDown();
    }
    // Sends the drop and runs what it queued; returns the action the window took.
    Qt::DropAction Drop(const QStringList& paths, Qt::KeyboardModifiers keys = Qt::NoModifier,
                        const QList<QUrl>& extra = {}) {
        // Both actions are offered so that the window can pick copy, which the tests expect it to
        // report.
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        // The count before the drop lets the wait below tell when this drop's menu has appeared.
        const qsizetype before = menus.size();
        QMimeData data;
        // Extra URLs, such as non-local ones, come before the local paths.
        QList<QUrl> urls = extra;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        // As a drag arrives: it enters, moves, then drops.
        QDragEnterEvent enter(QPoint(20, 20), offered, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(w, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), offered, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(w, &drop);
        EXPECT_TRUE(drop.isAccepted());
        // Right after sendEvent returns, no menu may have been recorded yet, because the window
        // must not open its menu inside the drop handler.
        EXPECT_EQ(menus.size(), before) << "the menu waits until the drop has returned";
        EXPECT_TRUE(WaitFor([&] { return menus.size() > before; }));
        // Runs what the chosen entry queued, such as the playlist write and the start of a load,
        // so that the caller sees their results.
        QCoreApplication::processEvents();
        return drop.dropAction();
    }
    // Reads the playlist file back, so a test can compare what was written with the list in
    // memory.
    QStringList Stored(TForm1* window) { return LoadPlayList(window->PlayListFile()); }

    TForm1* w = nullptr;
    QString choice;
    QList<QStringList> menus;
    bool draggingDuringMenu = false;

private:
    TPopupMenuHandler previous;
};

// One row of the table. Choice is the caption the menu is answered with, and Loads tells whether a
// loader must be running right after the drop.
struct TDropCase {
    const char* Name;
    const char* Choice;
    QStringList Dropped;  // names in the pictures folder; "dir/" is a folder
    QStringList Playlist; // of the dropping window after the drop; "1.bmp" is the one it had
    bool Loads;
};

class DropMenuChoices : public FileDrop, public ::testing::WithParamInterface<TDropCase> {};

TEST_P(DropMenuChoices, TheMenuChoiceDecidesWhereAcceptedPathsGo) {
    const TDropCase& c = GetParam();
    StartWindows({{100, 100}});
    w = Program().WindowList.first();
    // Makes the folder so that "dir/" names something that exists when it is dropped.
    QDir(Pictures()).mkpath("dir");
    // Maps a name to its full path and makes the file. A .bmp name is made as a real 60×40
    // picture, any other name except "dir/" becomes a file holding text, and names starting with
    // "1" are left alone because the window already shows 1.bmp. For example, "c.png" becomes
    // Pictures()/c.png holding "not loaded", and "dir/" maps to Pictures()/dir without the slash.
    const auto full = [this](const QString& name) {
        if (name.endsWith(".bmp") && !name.startsWith("1"))
            Picture(name, 60, 40);
        else if (name != "dir/" && !name.startsWith("1"))
            testsupport::WriteBytes(Pictures() + "/" + name, "not loaded"); // a file all the same
        return name == "dir/" ? Pictures() + "/dir" : Pictures() + "/" + name;
    };
    QStringList dropped;
    for (const QString& name : c.Dropped)
        dropped << full(name);
    // The expected playlist goes through the same mapping, so its paths match the dropped ones
    // exactly.
    QStringList expected;
    for (const QString& name : c.Playlist)
        expected << full(name);

    choice = c.Choice;
    EXPECT_EQ(Drop(dropped), Qt::CopyAction);
    // The menu offers three actions, a separator (the empty item) and Cancel.
    EXPECT_EQ(menus.last(), (QStringList{"Replace", "Add to list", "New", "", "Cancel"}));
    EXPECT_TRUE(draggingDuringMenu);
    EXPECT_EQ(w->PlayList, expected);
    EXPECT_EQ(Stored(w), expected);
    // Checked before WaitForLoad, while a started load is still running.
    EXPECT_EQ(w->CurLoader() != nullptr, c.Loads);
    WaitForLoad(w);
    if (c.Loads) {
        EXPECT_EQ(w->ImageURL, expected.first());
    }
    EXPECT_FALSE(w->Gesture().Dragging());
    // After the drop, the pult's source form is the window that was dropped on.
    EXPECT_EQ(Program().PultForm->SourceForm(), w);
    EXPECT_EQ(Program().WindowList.size(), 1);
}

// As the cases show, A.JPG, e.bmp, f.script and the folder are kept while b.jpeg and c.png are
// left out. Add to list appends the kept paths after 1.bmp. Replace writes p, q and r.bmp, leaving
// out q.png, and loads p.bmp. With only .png and .gif dropped, Replace leaves the list as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, DropMenuChoices,
    ::testing::Values(TDropCase{"AddToListFiltersByExtension",
                                "Add to list",
                                {"A.JPG", "b.jpeg", "c.png", "dir/", "e.bmp", "f.script"},
                                {"1.bmp", "A.JPG", "dir/", "e.bmp", "f.script"},
                                false},
                      TDropCase{"ReplaceWritesAllAndLoadsTheFirst",
                                "Replace",
                                {"p.bmp", "q.png", "q.bmp", "r.bmp"},
                                {"p.bmp", "q.bmp", "r.bmp"},
                                true},
                      TDropCase{"CancelChangesNothing", "Cancel", {"p.bmp", "q.bmp"}, {"1.bmp"}, false},
                      TDropCase{"NoChoiceChangesNothing", "", {"p.bmp", "q.bmp"}, {"1.bmp"}, false},
                      TDropCase{
                          "NoAcceptedPathChangesNothing", "Replace", {"c.png", "d.gif"}, {"1.bmp"}, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FileDrop, NewMakesOneWindowOfTheAcceptedPathsBesideTheDroppedOn) {
    StartWindows({{100, 100}});
    w = Program().WindowList.first();
    const QStringList accepted{Picture("p.bmp", 60, 40), Picture("q.bmp", 60, 40), Picture("r.bmp", 60, 40)};
    choice = "New";
    // skip.png is never created, and it stays out of the new window's list.
    Drop({accepted[0], Pictures() + "/skip.png", accepted[1], accepted[2]});
    ASSERT_EQ(Program().WindowList.size(), 2);
    TForm1* made = Program().WindowList.last();
    EXPECT_EQ(made->PlayList, accepted);
    EXPECT_EQ(Stored(made), accepted);
    EXPECT_EQ(w->PlayList, QStringList{Picture("1.bmp")});
    // The new window is placed 20 pixels right of and below the window it was dropped on.
    EXPECT_EQ(made->pos(), w->pos() + QPoint(20, 20));
    WaitForLoad(made);
    EXPECT_EQ(made->ImageURL, accepted.first());
    EXPECT_FALSE(w->Gesture().Dragging());
}

TEST_F(FileDrop, AMoveOfferedIsTakenAsACopyAndOtherHostsAreLeftOut) {
    StartWindows({{100, 100}});
    w = Program().WindowList.first();
    choice = "Add to list";
    // Shift proposes a move.
    EXPECT_EQ(Drop({Picture("m.bmp", 60, 40)}, Qt::ShiftModifier, {QUrl("file://otherhost/x.bmp")}),
              Qt::CopyAction);
    // Only the local picture is appended, and the action reported is still a copy.
    EXPECT_EQ(w->PlayList, (QStringList{Picture("1.bmp"), Pictures() + "/m.bmp"}));

    // A source that only moves is refused: it would delete the files.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Pictures() + "/n.bmp")});
    // Only a move is offered here, so the enter must be refused. The drop is then sent anyway.
    QDragEnterEvent enter(QPoint(20, 20), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &drop);
    QCoreApplication::processEvents();
    // Only the first drop's menu was recorded, so the refused drop opened none.
    EXPECT_EQ(menus.size(), 1);
}

TEST_F(FileDrop, ALongPathIsKeptWhole) {
    StartWindows({{100, 100}});
    w = Program().WindowList.first();
    // Appends 60-character folder names until the path has at least 300 characters. For example, a
    // 40-character Pictures() path needs five parts: 40 + 5 × 61 = 345.
    QString path = Pictures();
    while (path.size() < 300)
        path += "/" + QString(60, 'd');
    // The folder must exist, since folders are accepted paths.
    ASSERT_TRUE(QDir().mkpath(path));
    choice = "Add to list";
    Drop({path});
    // The window holds 1.bmp plus the long path, which is neither cut short nor split.
    ASSERT_EQ(w->PlayList.size(), 2);
    EXPECT_EQ(w->PlayList.last(), path);
    EXPECT_EQ(Stored(w).last(), path);
}

TEST_F(FileDrop, AFailingWriteShowsTheErrorSkipsTheRestAndEndsTheDrop) {
    StartWindows({{100, 100}});
    w = Program().WindowList.first();
    // A folder where the playlist file goes: no write can succeed.
    QFile::remove(w->PlayListFile());
    // Puts a folder where the playlist file goes, so every write to it fails.
    ASSERT_TRUE(QDir().mkpath(w->PlayListFile()));
    choice = "Add to list";
    // The paths added go in with one write, which fails once.
    Drop({Picture("a.bmp", 60, 40), Picture("b.bmp", 60, 40)});
    // The failure is reported exactly once, although two paths were added.
    EXPECT_EQ(messages.size(), 1);
    // The list in memory still holds both paths even though the write failed.
    EXPECT_EQ(w->PlayList, (QStringList{Picture("1.bmp"), Pictures() + "/a.bmp", Pictures() + "/b.bmp"}));
    EXPECT_FALSE(w->Gesture().Dragging());
    EXPECT_EQ(Program().PultForm->SourceForm(), w);
}

TEST_F(FileDrop, TheWindowDroppedOnMayGoWhileTheMenuIsOpen) {
    StartWindows({{100, 100}, {400, 100}});
    w = Program().WindowList.first();
    // Replaces the fixture's handler: it deletes the window during the menu, clears w, and answers
    // with the first entry, Replace. TearDown still restores the original handler.
    SetPopupMenuHandler([this](const TPopupMenuRequest&) {
        menus << QStringList();
        delete w;
        w = nullptr;
        return 0;
    });
    // a.bmp is never created. The checks show that the other window's list keeps its 2.bmp and
    // only that window remains.
    Drop({Pictures() + "/a.bmp"});
    EXPECT_EQ(Program().WindowList.size(), 1);
    EXPECT_EQ(Program().WindowList.first()->PlayList, QStringList{Picture("2.bmp")});
}

} // namespace

namespace {

// What a hostile drop holds: things that are no files, names no playlist line can hold, and a
// selection of a hundred thousand files.
class HostileDrop : public FileDrop {
protected:
    // Starts one window and makes each hostile entry: a FIFO named like a jpg, a link to /dev/zero
    // named like a bmp, a Unix socket bound at a .script name, files whose names hold a newline or
    // a carriage return, and a plain folder.
    void SetUp() override {
        FileDrop::SetUp();
        StartWindows({{100, 100}});
        w = Program().WindowList.first();
        testsupport::MakeFifo(Pictures() + "/pipe.jpg");
        ASSERT_TRUE(QFile::link("/dev/zero", Pictures() + "/zero.bmp"));
        // The socket descriptor is kept until TearDown closes it.
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(Pictures() + "/socket.script");
        // The address is zeroed and the name must be strictly shorter than sun_path, so a
        // terminating zero always follows the copied bytes.
        ASSERT_LT(size_t(name.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        testsupport::WriteBytes(Pictures() + "/two\nlines.jpg", "picture");
        testsupport::WriteBytes(Pictures() + "/carriage\rreturn.bmp", "picture");
        QDir(Pictures()).mkpath("folder");
    }
    void TearDown() override {
        if (socketFd >= 0)
            ::close(socketFd);
        FileDrop::TearDown();
    }
    // /dev/null is the one entry outside the pictures folder.
    QStringList Hostile() const {
        return {Pictures() + "/pipe.jpg",
                Pictures() + "/zero.bmp",
                "/dev/null",
                Pictures() + "/socket.script",
                Pictures() + "/two\nlines.jpg",
                Pictures() + "/carriage\rreturn.bmp",
                Pictures() + "/folder"};
    }
    // Many files, made with plain system calls so that making them costs little.
    QStringList ManyFiles(int count) {
        // Names are the index padded with zeros to six digits, so 42 becomes "000042.jpg" and name
        // order matches creation order. Each file is created empty.
        const QString folder = Pictures() + "/many";
        QDir().mkpath(folder);
        QStringList paths;
        paths.reserve(count);
        for (int i = 0; i < count; ++i) {
            paths << folder + QStringLiteral("/%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
            const int fd = ::open(QFile::encodeName(paths.last()).constData(), O_WRONLY | O_CREAT, 0644);
            EXPECT_GE(fd, 0);
            ::close(fd);
        }
        return paths;
    }
    int socketFd = -1;
};

// Runs all three menu choices on the same window, so each Add to list or Replace starts from what
// the previous round left.
TEST_F(HostileDrop, OnAWindowOnlyRegularFilesAndFoldersEnterThePlaylistAndNothingBlocks) {
    for (const char* menu : {"Add to list", "Replace", "New"}) {
        SCOPED_TRACE(menu);
        choice = menu;
        // The watchdog reports whether the FIFO was opened during the drop.
        testsupport::PipeWatchdog watchdog(Pictures() + "/pipe.jpg");
        const qsizetype windows = Program().WindowList.size();
        const QStringList before = w->PlayList;
        Drop(QStringList{Picture("real.bmp", 60, 40)} + Hostile());
        EXPECT_FALSE(watchdog.Fired()) << "the pipe was opened";
        // Of everything dropped, only the real picture and the folder may be accepted.
        const QStringList accepted{Pictures() + "/real.bmp", Pictures() + "/folder"};
        TForm1* target = w;
        QStringList expected = accepted;
        // Add to list appends to the previous list, Replace replaces it, and New leaves w alone
        // and fills a new last window.
        if (QString(menu) == "Add to list")
            expected = before + accepted;
        if (QString(menu) == "New") {
            ASSERT_EQ(Program().WindowList.size(), windows + 1);
            target = Program().WindowList.last();
        }
        EXPECT_EQ(target->PlayList, expected);
        EXPECT_EQ(Stored(target), expected);
        // Hostile names must not raise any message.
        EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
        WaitForLoad(target);
        EXPECT_FALSE(w->Gesture().Dragging());
    }
}

TEST_F(HostileDrop, AHundredThousandFilesOnAWindowGoInWithOneWrite) {
    const QStringList many = ManyFiles(100000);
    // Paused, so that only the drop could start a load, however long a busy machine takes over it.
    w->Commands().aPause->trigger();
    choice = "Add to list";
    Drop(many);
    // The count is one more than the files dropped because 1.bmp was already there.
    ASSERT_EQ(w->PlayList.size(), many.size() + 1);
    EXPECT_EQ(w->PlayList.mid(1), many);
    const QStringList stored = Stored(w);
    ASSERT_EQ(stored.size(), many.size() + 1);
    EXPECT_EQ(stored.last(), many.last());
    EXPECT_EQ(w->CurLoader(), nullptr) << "adding loads nothing";

    choice = "New";
    // New takes the same hundred thousand paths into a second window, which holds them alone.
    Drop(many);
    ASSERT_EQ(Program().WindowList.size(), 2);
    EXPECT_EQ(Program().WindowList.last()->PlayList, many);
    EXPECT_EQ(Stored(Program().WindowList.last()).size(), many.size());
}

} // namespace
