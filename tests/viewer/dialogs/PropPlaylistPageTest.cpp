/*
 * Drives the properties dialog's playlist page and frame list the way a user would. Each test
 * starts the program through the fixture and makes a TPropForm. It then clicks its buttons,
 * triggers its actions or sends it drag and drop events, and reads the results back through
 * PlaylistLines, PlaylistScrollWidth and the list widgets. Fill always empties the list through
 * ToolButton5Click before adding lines, so each test starts from known rows. File choices come
 * from chosenFiles and chosenFolder, which tests set before a click, and each request the dialog
 * makes is read back from fileRequests. The frame list tests point FramesFolder at a temporary
 * folder and rebuild the list through Label6Click.
 */
#include "PropForm.h"
#include "ViewerFixture.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>
#include <fcntl.h>
#include <unistd.h>

namespace {

using viewertest::ViewerProcess;
using viewertest::WritePicture;

// The dialog's playlist page and frame list, with the program set up (conf.ini) and no window.
class PlaylistPage : public ViewerProcess {
protected:
    // Start runs after the base setup and before the form is made, so the dialog is built with the
    // program already started.
    void SetUp() override {
        ViewerProcess::SetUp();
        Start();
        form = std::make_unique<TPropForm>();
    }
    // The dialog is destroyed first, before the base fixture's own teardown runs.
    void TearDown() override {
        form.reset();
        ViewerProcess::TearDown();
    }
    // Rows in selected index the lines just added, so each must be below lines.size(); empty lines
    // give an empty list, as the move table's empty cases use.
    void Fill(const QStringList& lines, const QList<int>& selected = {}) {
        form->ToolButton5Click();
        for (const QString& line : lines)
            form->lbPlaylist->addItem(line);
        for (int i : selected)
            form->lbPlaylist->item(i)->setSelected(true);
    }
    // Rows come back in ascending order, which is how the move table writes its expected
    // selections.
    QList<int> Selected() const {
        QList<int> rows;
        for (int i = 0; i < form->lbPlaylist->count(); ++i)
            if (form->lbPlaylist->item(i)->isSelected())
                rows << i;
        return rows;
    }
    std::unique_ptr<TPropForm> form;
};

// One row of the move table: the lines and selected rows before, which button, and the lines and
// selection expected after.
struct MoveCase {
    const char* label;
    bool up;
    QStringList lines;
    QList<int> selected;
    QStringList after;
    QList<int> selectedAfter;
};
// Names each instance by its label in the test output.
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.label;
}

class Moves : public PlaylistPage, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, UpAndDownMoveTheSelectedLinesWhichStaySelected) {
    const MoveCase& c = GetParam();
    // The up flag picks ToolButton3 to move up and ToolButton4 to move down.
    Fill(c.lines, c.selected);
    (c.up ? form->ToolButton3 : form->ToolButton4)->trigger();
    EXPECT_EQ(form->PlaylistLines(), c.after);
    // The moved lines must still be the selected ones, at their new rows.
    EXPECT_EQ(Selected(), c.selectedAfter);
}

// Each selected line swaps with its neighbour: up on B and D in A, B, C, D gives B, A, D, C with
// rows 0 and 2 selected. A selected first line going up, or a last line going down, stays put. A
// whole list selected rotates instead, so up on A, B, C gives B, C, A.
const MoveCase moveCases[] = {
    {"Up: B and D", true, {"A", "B", "C", "D"}, {1, 3}, {"B", "A", "D", "C"}, {0, 2}},
    {"Down: A and C", false, {"A", "B", "C", "D"}, {0, 2}, {"B", "A", "D", "C"}, {1, 3}},
    {"Up: the first line stays", true, {"A", "B", "C"}, {0}, {"A", "B", "C"}, {0}},
    {"Down: the last line stays", false, {"A", "B", "C"}, {2}, {"A", "B", "C"}, {2}},
    {"Up: a block at the top rotates", true, {"A", "B", "C"}, {0, 1, 2}, {"B", "C", "A"}, {0, 1, 2}},
    {"Down: a block at the bottom rotates", false, {"A", "B", "C"}, {0, 1, 2}, {"C", "A", "B"}, {0, 1, 2}},
    {"Up: an empty list", true, {}, {}, {}, {}},
    {"Down: an empty list", false, {}, {}, {}, {}},
};
INSTANTIATE_TEST_SUITE_P(Table, Moves, ::testing::ValuesIn(moveCases));

TEST_F(PlaylistPage, AddReplacesTheListAndStoresTheFolderScriptNever) {
    const QString folder = Pictures() + "/set";
    // Three picks in no sorted order: the list must keep the order given, not sort it.
    chosenFiles = {folder + "/c.jpg", folder + "/a.JPG", folder + "/b.bmp"};
    Fill({"old"});
    form->ToolButton1->click();
    EXPECT_EQ(form->PlaylistLines(), chosenFiles);
    ASSERT_EQ(fileRequests.size(), 1u);
    // Index 3 is the third entry of the filter, all supported files.
    EXPECT_EQ(fileRequests.at(0).FilterIndex, 3);
    EXPECT_EQ(fileRequests.at(0).Filter, "Supported images|*.jpg;*.bmp|Ondrila scipt|*.script|"
                                         "All supported files|*.jpg;*.bmp;*.script");
    EXPECT_TRUE(fileRequests.at(0).MultiSelect);
    // The chosen files' folder is stored with a trailing slash.
    EXPECT_EQ(Program().ConfIni->ReadString("InitFolders", "Images", ""), folder + "/");

    // Images... asks with the picture filter and starts in the folder just stored.
    form->Images1->trigger();
    EXPECT_EQ(fileRequests.at(1).FilterIndex, 1);
    EXPECT_EQ(fileRequests.at(1).InitialDir, folder + "/");

    chosenFiles = {Pictures() + "/scripts/x.script"};
    form->Script1->trigger();
    // Script... uses the script filter, index 2, and starts in a folder whose path ends in
    // /Scripts.
    EXPECT_EQ(fileRequests.at(2).FilterIndex, 2);
    EXPECT_TRUE(fileRequests.at(2).InitialDir.endsWith("/Scripts"));
    EXPECT_EQ(form->PlaylistLines(), chosenFiles);
    EXPECT_EQ(Program().ConfIni->ReadString("InitFolders", "Images", ""), folder + "/")
        << "Script... stores nothing";

    // An empty choice stands for a cancelled dialog.
    chosenFiles.clear();
    form->ToolButton1->click();
    EXPECT_EQ(form->PlaylistLines(), QStringList{Pictures() + "/scripts/x.script"})
        << "a cancel changes nothing";

    // Folder... puts the chosen folder itself on the list as one line, replacing the script.
    chosenFolder = folder;
    form->Folder1->trigger();
    EXPECT_EQ(form->PlaylistLines(), QStringList{folder});
}

TEST_F(PlaylistPage, ADropKeepsPicturesScriptsAndFoldersWholeAndInOrder) {
    Fill({"old"});
    const QString folder = Pictures() + "/sub";
    QDir().mkpath(folder);
    // notes.txt is never written and drops out; the folder and the 244-character picture name stay
    // whole and in drop order.
    const QString longName = Pictures() + "/" + QString(240, 'n') + ".JPG";
    testsupport::WriteBytes(longName, "picture");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Pictures() + "/notes.txt"), QUrl::fromLocalFile(folder),
                  QUrl::fromLocalFile(longName)});
    form->show(); // a drop site while it shows
    // The enter is sent and checked directly, since a drag must be accepted on enter to be
    // dropped.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &drop);
    EXPECT_EQ(form->PlaylistLines(), (QStringList{folder, longName}));
    // A drop also updates the scroll width.
    EXPECT_GT(form->PlaylistScrollWidth(), 0);
}

// What a drag from a file manager or a browser offers, and what the dialog makes of it. A drop the
// dialog takes is always a copy, so the source never deletes what was dropped.
struct DialogDropCase {
    const char* label;
    // The actions the drag source offers, as a flag set.
    Qt::DropActions offered;
    QStringList urls; // "{p}" stands for the pictures folder
    bool taken;
    QStringList lines; // the working list after the drop; "old" when unchanged
};
void PrintTo(const DialogDropCase& c, std::ostream* os) {
    *os << c.label;
}

class DialogDrops : public PlaylistPage, public ::testing::WithParamInterface<DialogDropCase> {};

TEST_P(DialogDrops, OnlyLocalAcceptedFilesAsACopy) {
    const DialogDropCase& c = GetParam();
    // sub gives the folder case a real folder; the files make the accepted cases real and the
    // refused ones present but still refused.
    QDir().mkpath(Pictures() + "/sub");
    // A drop takes only files that are there.
    for (const char* name : {"a.jpg", "a.JPG", "b.bmp", "notes.txt", "b.png"})
        testsupport::WriteBytes(Pictures() + "/" + name, "picture");
    Fill({"old"});
    QList<QUrl> urls;
    for (QString url : c.urls)
        urls << QUrl(url.replace("{p}", QUrl::fromLocalFile(Pictures()).toString()));
    QMimeData data;
    data.setUrls(urls);
    form->show();
    QDragEnterEvent enter(QPoint(10, 10), c.offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &enter);
    EXPECT_EQ(enter.isAccepted(), c.taken);
    // Enter, move and drop are each checked, so a refusal at any step fails the case.
    QDragMoveEvent move(QPoint(12, 12), c.offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &move);
    EXPECT_EQ(move.isAccepted(), c.taken);
    QDropEvent drop(QPointF(12, 12), c.offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &drop);
    EXPECT_EQ(drop.isAccepted(), c.taken);
    // A taken drop reports CopyAction even when a move was offered too.
    if (c.taken)
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    QStringList lines;
    // Expected lines use {p} as a plain path, not a URL.
    for (QString line : c.lines)
        lines << line.replace("{p}", Pictures());
    EXPECT_EQ(form->PlaylistLines(), lines);
}

// a.JPG shows the extension check ignores case. b.png and notes.txt exist but are still refused.
// The otherhost URL is not a local file, and a mixed drop keeps just the local picture.
const DialogDropCase dialogDropCases[] = {
    {"copy offered", Qt::CopyAction, {"{p}/a.jpg", "{p}/sub"}, true, {"{p}/a.jpg", "{p}/sub"}},
    {"copy or move offered: taken as a copy",
     Qt::CopyAction | Qt::MoveAction,
     {"{p}/a.JPG"},
     true,
     {"{p}/a.JPG"}},
    {"only a move offered: refused", Qt::MoveAction, {"{p}/a.jpg"}, false, {"old"}},
    {"a web link: refused", Qt::CopyAction, {"http://example.com/a.jpg"}, false, {"old"}},
    {"a file of another host: refused", Qt::CopyAction, {"file://otherhost/a.jpg"}, false, {"old"}},
    {"no accepted path: refused", Qt::CopyAction, {"{p}/notes.txt", "{p}/b.png"}, false, {"old"}},
    {"a web link beside a picture: the picture",
     Qt::CopyAction | Qt::LinkAction,
     {"https://example.com/x.jpg", "{p}/b.bmp"},
     true,
     {"{p}/b.bmp"}},
};
INSTANTIATE_TEST_SUITE_P(Table, DialogDrops, ::testing::ValuesIn(dialogDropCases));

TEST_F(PlaylistPage, DroppedPathsOfWhichNoneIsAcceptedChangeNothing) {
    Fill({"old"});
    // DropPaths takes plain paths without any drag events.
    form->DropPaths({Pictures() + "/notes.txt"});
    EXPECT_EQ(form->PlaylistLines(), QStringList{"old"});
}

TEST_F(PlaylistPage, AHostileDropKeepsOnlyRegularFilesAndFoldersAndNothingBlocks) {
    // Each trap has an accepted extension: a named pipe, a link to /dev/zero, /dev/null itself and
    // a name holding a line break. None may appear, and opening the pipe for reading would block.
    testsupport::MakeFifo(Pictures() + "/pipe.jpg");
    ASSERT_TRUE(QFile::link("/dev/zero", Pictures() + "/zero.script"));
    testsupport::WriteBytes(Pictures() + "/two\nlines.jpg", "picture");
    const QString real = Pictures() + "/real.bmp";
    testsupport::WriteBytes(real, "picture");
    const QString many = Pictures() + "/many";
    QDir().mkpath(many);
    QList<QUrl> urls{QUrl::fromLocalFile(Pictures() + "/pipe.jpg"),
                     QUrl::fromLocalFile("/dev/null"),
                     QUrl::fromLocalFile(Pictures() + "/zero.script"),
                     QUrl::fromLocalFile(Pictures() + "/two\nlines.jpg"),
                     QUrl::fromLocalFile(real),
                     QUrl::fromLocalFile(many)};
    // The folder stays as one line, and each of the hundred thousand files in it stays as its own
    // line, in drop order, after the real picture.
    QStringList expected{real, many};
    for (int i = 0; i < 100000; ++i) {
        expected << many + QStringLiteral("/%1.jpg").arg(i);
        // Each file is created empty with POSIX open; only its existence matters to the drop.
        const int fd = ::open(QFile::encodeName(expected.last()).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
        urls << QUrl::fromLocalFile(expected.last());
    }
    QMimeData data;
    data.setUrls(urls);
    form->show();
    // The hundred thousand files take their time on a busy machine; only a pipe opened would take this long.
    testsupport::PipeWatchdog watchdog(Pictures() + "/pipe.jpg", 120000);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &drop);
    // Checked only after the drop returns, so a drop that blocked on the pipe would show here.
    EXPECT_FALSE(watchdog.Fired()) << "the pipe was opened";
    EXPECT_EQ(form->PlaylistLines(), expected);
    EXPECT_GT(form->PlaylistScrollWidth(), 0);
}

TEST_F(PlaylistPage, DeleteAndClearAndTheScrollWidth) {
    Fill({"a", "a much longer line of the list", "b"});
    form->UpdatePlaylistScrollWidth();
    const int widest = form->PlaylistScrollWidth();
    // The scroll width is the pixel advance of the widest line in the list's font.
    EXPECT_EQ(widest,
              QFontMetrics(form->lbPlaylist->font()).horizontalAdvance("a much longer line of the list"));
    form->ToolButton2->trigger();
    // Delete acts on selected rows only.
    EXPECT_EQ(form->PlaylistLines().size(), 3) << "no selection: nothing deleted";
    form->lbPlaylist->item(1)->setSelected(true);
    form->ToolButton2->trigger();
    EXPECT_EQ(form->PlaylistLines(), (QStringList{"a", "b"}));
    // Deleting the widest line narrows the scroll width.
    EXPECT_LT(form->PlaylistScrollWidth(), widest);
    form->ToolButton5->trigger();
    EXPECT_TRUE(form->PlaylistLines().isEmpty());
    // Clearing brings it to 0.
    EXPECT_EQ(form->PlaylistScrollWidth(), 0);
}

// The frame list over a Frames folder of the test.
class FrameListPage : public PlaylistPage {
protected:
    // Frames lies inside the temporary folder but is not made here, so it is missing until a test
    // writes into it.
    QString Frames() const { return dir.filePath("Frames"); }
    void Reload() {
        // FramesFolder must be set before Label6Click, which rebuilds lbFrames from it.
        form->FramesFolder = Frames();
        form->Label6Click();
    }
    // A row has a picture when its icon was set.
    bool HasPicture(int row) const { return !form->lbFrames->item(row)->icon().isNull(); }
    QTemporaryDir dir;
};

TEST_F(FrameListPage, RowsForFoldersAndPlainFilesWithThumbnailsOfTheCornerTile) {
    // The expected order gold, readme.txt, Wood ignores case; by plain character codes Wood would
    // come first. Only a folder holding a readable TopLeft.jpg gets a thumbnail.
    WritePicture(Frames() + "/gold/TopLeft.jpg", 60, 60, Qt::yellow);
    QDir().mkpath(Frames() + "/Wood");
    testsupport::WriteBytes(Frames() + "/readme.txt", "x");
    Reload();
    ASSERT_EQ(form->lbFrames->count(), 3);
    EXPECT_EQ(form->lbFrames->item(0)->text(), "gold");
    EXPECT_TRUE(HasPicture(0));
    EXPECT_EQ(form->lbFrames->item(1)->text(), "readme.txt");
    EXPECT_FALSE(HasPicture(1));
    EXPECT_EQ(form->lbFrames->item(2)->text(), "Wood");
    EXPECT_FALSE(HasPicture(2));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(FrameListPage, ABrokenCornerTileEndsTheListWithTheMessage) {
    WritePicture(Frames() + "/a/TopLeft.jpg", 30, 30, Qt::red);
    // b's corner tile holds text, not a picture. Its row is added without a thumbnail, one message
    // names the Frames folder, and c gets no row.
    testsupport::WriteBytes(Frames() + "/b/TopLeft.jpg", "not a picture");
    QDir().mkpath(Frames() + "/c");
    Reload();
    ASSERT_EQ(messages, QStringList{"Error in read with " + Frames()});
    ASSERT_EQ(form->lbFrames->count(), 2);
    EXPECT_TRUE(HasPicture(0));
    EXPECT_FALSE(HasPicture(1));
}

TEST_F(FrameListPage, AMissingFramesFolderGivesAnEmptyListWithoutAMessage) {
    // Frames was never made, so the list stays empty and no message is shown.
    Reload();
    EXPECT_EQ(form->lbFrames->count(), 0);
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
