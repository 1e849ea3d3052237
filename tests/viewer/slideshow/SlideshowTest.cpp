/*
 * End-to-end tests of a slideshow window in a started viewer. Each test writes list.ini keys and a
 * playlist, starts the program and takes its first window. It then drives the window by calling
 * its timer handler or triggering its commands, and waits for the picture load to end before
 * checking what is shown, the history, the playlist file and the stored settings. File and folder
 * dialogs are answered from chosenFiles and chosenFolder, and their requests are recorded in
 * fileRequests. Reported failures are counted in messages.
 */
#include "DosDateTime.h"
#include "ImageLoader.h"
#include "PathParts.h"
#include "PickerSeams.h"
#include "PlayList.h"
#include "ViewerFixture.h"

#include <QFile>
#include <deque>

namespace {

using viewertest::ViewerProcess;
using viewertest::WaitFor;
using viewertest::WritePicture;

// One restored window over pictures made by the test; steps are taken by hand.
class Slideshow : public ViewerProcess {
protected:
    // Pictures a.bmp, b.bmp, c.bmp, ... of different shapes, so each can be told by its fitted size.
    QString Picture(const QString& name) {
        // Each picture is written once. Its first letter sets the width and hue: "c" gives n=2, so
        // 140x200 at hue 80.
        const QString path = Pictures() + "/" + name;
        if (!QFileInfo::exists(path)) {
            const int n = name.at(0).unicode() - 'a';
            WritePicture(path, 100 + 20 * n, 200, QColor::fromHsv((n * 40) % 360, 200, 200));
        }
        return path;
    }
    // Starts the program with one window playing the items; waits for its first picture.
    TForm1* StartWith(const QStringList& items, const QByteArray& keys = "") {
        // The keys go under section [1], beside the playlist file named 1.
        WriteListIni("[1]\r\n" + keys);
        WritePlayListFile("1", items);
        Start();
        w = Program().WindowList.first();
        viewertest::ViewerProcess::WaitForLoad(w);
        return w;
    }
    // The timer handler is called directly, so a step needs no interval to pass. The wait lets the
    // load it started finish.
    void Step() {
        w->WebTimerTimer();
        viewertest::ViewerProcess::WaitForLoad(w);
    }
    void Next() {
        w->Commands().aNext->trigger();
        viewertest::ViewerProcess::WaitForLoad(w);
    }
    void Previous() {
        w->Commands().aPrevious->trigger();
        viewertest::ViewerProcess::WaitForLoad(w);
    }
    // Whether a step started a load, seen right after it.
    bool StepStartsALoad() {
        w->WebTimerTimer();
        const bool started = w->CurLoader() != nullptr;
        viewertest::ViewerProcess::WaitForLoad(w);
        return started;
    }
    // ImageURL is the address of the picture now shown.
    QString Shown() const { return w->ImageURL; }
    // Takes the steps and returns what each one showed.
    QStringList ShownAfterSteps(int steps) {
        QStringList shown;
        for (int i = 0; i < steps; ++i) {
            Step();
            shown << Shown();
        }
        return shown;
    }
    QStringList PicturesNamed(std::initializer_list<const char*> names) {
        QStringList paths;
        for (const char* name : names)
            paths << Picture(name);
        return paths;
    }

    TForm1* w = nullptr;
};

// After a come b, c, and a again, giving four loads and four history entries. The newest, a, sits
// at index 0. CurPlayCount is 0 for the first item, a.
TEST_F(Slideshow, PlaysThePlaylistInOrderAndStartsOverAfterTheLast) {
    StartWith({Picture("a.bmp"), Picture("b.bmp"), Picture("c.bmp")});
    EXPECT_EQ(Shown(), Picture("a.bmp"));
    EXPECT_FALSE(w->IsEmpty);
    EXPECT_EQ(w->ImageType, itImage);
    EXPECT_EQ(w->CurPlayCount, 0);
    EXPECT_FALSE(w->lLoading->isVisible());
    EXPECT_EQ(ShownAfterSteps(3), PicturesNamed({"b.bmp", "c.bmp", "a.bmp"}));
    EXPECT_EQ(w->HistoryList.Count(), 4);
    EXPECT_EQ(w->HistoryList.URL.first(), Picture("a.bmp"));
    EXPECT_TRUE(w->WebTimer->Enabled());
}

// The caption is the base name followed by a bracketed date, and both labels carry it. Label1Click
// toggles Label1 between the caption and the file name.
TEST_F(Slideshow, TheCaptionIsTheNameWithTheFilesDate) {
    StartWith({Picture("a.bmp")});
    EXPECT_TRUE(w->ImageCaption.startsWith("a ["));
    EXPECT_EQ(w->Label1->text(), w->ImageCaption);
    EXPECT_EQ(w->Label3->text(), w->ImageCaption);
    // A click on the caption shows the item's file name; a second click the caption again.
    w->Label1Click();
    EXPECT_EQ(w->Label1->text(), "a.bmp");
    w->Label1Click();
    EXPECT_EQ(w->Label1->text(), w->ImageCaption);
}

TEST_F(Slideshow, TheWindowLaysItselfOutAroundThePicture) {
    StartWith({Picture("a.bmp")}, "ImageWidth=300\r\nImageHeight=200\r\n");
    // 100 x 200 into a box of 300: 150 x 300, inset 9 in a rectangle with equal margins.
    EXPECT_EQ(w->Image1->geometry(), QRect(9, 9, 150, 300));
    // The rectangle is the picture plus 9 on each side: 150+18 = 168 and 300+18 = 318. Label1 sits
    // 5 below it, lLoading 2 below Label1, and the window grows to cover the rectangle and Label3.
    EXPECT_EQ(w->Shape1->geometry(), QRect(0, 0, 168, 318));
    EXPECT_EQ(w->Label1->pos(), QPoint(8, 318 + 5));
    EXPECT_EQ(w->Label3->pos(), QPoint(9, 318 + 6));
    EXPECT_EQ(w->lLoading->pos(), QPoint(8, 323 + w->Label1->height() + 2));
    EXPECT_EQ(w->size(),
              QSize(qMax(168, w->Label3->geometry().right() + 1), w->Label3->geometry().bottom() + 1));
}

// With one item, each step finds the picture already shown, so no load starts and the history
// keeps one entry.
TEST_F(Slideshow, AOnePicturePlaylistLoadsOnce) {
    StartWith({Picture("a.bmp")});
    EXPECT_FALSE(StepStartsALoad());
    EXPECT_FALSE(StepStartsALoad());
    EXPECT_EQ(w->HistoryList.Count(), 1);
}

// An empty list sets IsEmpty, starts no load and leaves the timer running, with the status line
// hidden.
TEST_F(Slideshow, AnEmptyPlaylistLoadsNothingAndKeepsPlaying) {
    StartWith({});
    EXPECT_TRUE(w->IsEmpty);
    EXPECT_FALSE(StepStartsALoad());
    EXPECT_TRUE(w->WebTimer->Enabled());
    EXPECT_FALSE(w->lLoading->isVisible());
}

// Folders reload at every step, and the text file is skipped. With two pictures, shown[0] equals
// shown[2] but differs from shown[1], so the two alternate. DirPlayList keeps one entry for the
// folder, of the form folder=....
TEST_F(Slideshow, AFolderShowsItsPicturesOneByOneAndLoadsEveryStep) {
    const QString folder = Pictures() + "/trip";
    for (const char* name : {"x.bmp", "notes.txt", "y.bmp"}) {
        if (QString(name).endsWith(".bmp"))
            WritePicture(folder + "/" + name, 120, 80, Qt::blue);
        else
            testsupport::WriteBytes(folder + "/" + name, "text");
    }
    StartWith({folder});
    QStringList shown{Shown()};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(StepStartsALoad());
        shown << Shown();
    }
    // Both pictures come, and come again; the text file never shows.
    EXPECT_TRUE(shown.contains(folder + "/x.bmp"));
    EXPECT_TRUE(shown.contains(folder + "/y.bmp"));
    EXPECT_NE(shown.at(0), shown.at(1));
    EXPECT_EQ(shown.at(0), shown.at(2));
    EXPECT_EQ(w->DirPlayList.size(), 1);
    EXPECT_TRUE(w->DirPlayList.first().startsWith(folder + "="));
    // A click on the caption shows the folder's name.
    w->Label1Click();
    EXPECT_EQ(w->Label1->text(), "trip");
}

// The script calls SetImageURL with a picture, a command address and a caption. Each step runs it
// again and starts a load, but the unchanged address adds no history entry.
TEST_F(Slideshow, AScriptItemIsLoadedAtEveryStep) {
    const QString script = Pictures() + "/show.script";
    testsupport::WriteBytes(script, ("unit S; procedure main; begin SetImageURL('" + Picture("b.bmp") +
                                     "', 'http://page', 'From script'); end; end.")
                                        .toUtf8());
    StartWith({script});
    EXPECT_EQ(Shown(), Picture("b.bmp"));
    EXPECT_EQ(w->ImageCommand, "http://page");
    EXPECT_TRUE(w->ImageCaption.startsWith("From script ["));
    // The script runs again at every step; the same picture address ends quietly.
    EXPECT_TRUE(StepStartsALoad());
    EXPECT_TRUE(StepStartsALoad());
    EXPECT_EQ(w->HistoryList.Count(), 1);
}

// RandomIndex stands in for the random draw and receives the playlist size. The draws are other,
// other, then first. The second draw names the picture on show, so no load starts. After the last
// draw, PlayCount equals first.
TEST_F(Slideshow, RandomOrderDrawsFromThePlaylistAndSkipsThePictureShown) {
    const QStringList items = {Picture("a.bmp"), Picture("b.bmp"), Picture("c.bmp")};
    StartWith(items, "RandomOrder=1\r\n");
    const int first = int(items.indexOf(Shown()));
    ASSERT_GE(first, 0);
    const int other = (first + 1) % 3;
    std::deque<int> draws{other, other, first};
    w->RandomIndex = [&draws](int count) {
        EXPECT_EQ(count, 3);
        const int n = draws.front();
        draws.pop_front();
        return n;
    };
    EXPECT_TRUE(StepStartsALoad());
    EXPECT_EQ(Shown(), items.at(other));
    EXPECT_FALSE(StepStartsALoad()) << "the picture shown, drawn again, is not loaded again";
    EXPECT_TRUE(StepStartsALoad());
    EXPECT_EQ(Shown(), items.at(first));
    EXPECT_EQ(w->PlayCount, first);
}

// Each toggle is written to list.ini at once, as 1 or 0.
TEST_F(Slideshow, RandomOrderIsSwitchedAndStored) {
    StartWith({Picture("a.bmp")});
    w->Commands().aRandomOrder->trigger();
    EXPECT_TRUE(w->RandomOrder);
    EXPECT_TRUE(w->Commands().aRandomOrder->isChecked());
    EXPECT_EQ(TIniFile(dataDir + "list.ini").ReadString("1", "RandomOrder", ""), "1");
    w->Commands().aRandomOrder->trigger();
    EXPECT_FALSE(w->RandomOrder);
    EXPECT_FALSE(w->Commands().aRandomOrder->isChecked());
    EXPECT_EQ(TIniFile(dataDir + "list.ini").ReadString("1", "RandomOrder", ""), "0");
}

// The file time is set 10 s ahead so that the file looks newer than the list the window read. The
// count stood at 0, so the next step takes index 1 of the new list, d.
TEST_F(Slideshow, APlaylistChangedBehindTheWindowsBackIsPlayedAtTheNextStep) {
    StartWith({Picture("a.bmp"), Picture("b.bmp")});
    WritePlayListFile("1", {Picture("c.bmp"), Picture("d.bmp"), Picture("e.bmp")});
    QFile file(dataDir + "Lists/1.lst");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
    file.close();
    Step();
    EXPECT_EQ(Shown(), Picture("d.bmp")) << "the count goes on from where it stood";
    EXPECT_EQ(w->PlayList.size(), 3);
}

// Pause stops the timer. Next then shows b once and leaves it stopped. After Play, Next wraps
// round to a with the timer running.
TEST_F(Slideshow, NextItemWhilePausedStepsOnceAndStaysPaused) {
    StartWith({Picture("a.bmp"), Picture("b.bmp")});
    w->Commands().aPause->trigger();
    EXPECT_FALSE(w->WebTimer->Enabled());
    Next();
    EXPECT_EQ(Shown(), Picture("b.bmp"));
    EXPECT_FALSE(w->WebTimer->Enabled());
    w->Commands().aPlay->trigger();
    EXPECT_TRUE(w->WebTimer->Enabled());
    Next();
    EXPECT_EQ(Shown(), Picture("a.bmp"));
    EXPECT_TRUE(w->WebTimer->Enabled());
}

// While a load runs, a tick only sets LastImageTime again. It starts no loader and leaves
// PlayCount alone, and Next also leaves the count as it was. The running load then shows b.
TEST_F(Slideshow, AStepWhileALoadRunsOnlyNotesTheTime) {
    StartWith({Picture("a.bmp"), Picture("b.bmp"), Picture("c.bmp")});
    w->WebTimerTimer();
    TImageLoader* running = w->CurLoader();
    ASSERT_TRUE(running);
    const int count = w->PlayCount;
    w->LastImageTime = QDateTime();
    w->WebTimerTimer();
    EXPECT_TRUE(w->LastImageTime.isValid());
    EXPECT_EQ(w->CurLoader(), running);
    EXPECT_EQ(w->PlayCount, count);
    w->Commands().aNext->trigger();
    EXPECT_EQ(w->PlayCount, count);
    WaitForLoad(w);
    EXPECT_EQ(Shown(), Picture("b.bmp"));
}

// Interval is given in seconds, so 1 becomes a 1000 ms timer.
TEST_F(Slideshow, TheTimerStepsByItself) {
    StartWith({Picture("a.bmp"), Picture("b.bmp")}, "Interval=1\r\n");
    EXPECT_EQ(w->WebTimer->Interval(), 1000);
    EXPECT_TRUE(WaitFor([this] { return w->ImageURL == Picture("b.bmp"); }, 10000));
}

// Two Previous steps go back through b to a, and a third has nothing older, so a stays. Steps then
// replay b and c from history without adding entries. The step after that leaves history and takes
// d, the next playlist item, which adds an entry.
TEST_F(Slideshow, BackTwiceThenTheStepsReplayTheHistoryThenThePlaylistGoesOn) {
    StartWith({Picture("a.bmp"), Picture("b.bmp"), Picture("c.bmp"), Picture("d.bmp")});
    Step();
    Step(); // history: c (newest), b, a
    ASSERT_EQ(w->HistoryList.Count(), 3);
    Previous();
    EXPECT_EQ(Shown(), Picture("b.bmp"));
    EXPECT_TRUE(w->IsHistory);
    Previous();
    EXPECT_EQ(Shown(), Picture("a.bmp"));
    EXPECT_EQ(w->Label1->text(), w->HistoryList.Caption.at(2)) << "the caption of the entry replayed";
    Previous(); // the oldest entry: nothing more
    EXPECT_EQ(Shown(), Picture("a.bmp"));
    EXPECT_EQ(ShownAfterSteps(2), PicturesNamed({"b.bmp", "c.bmp"}));
    EXPECT_EQ(w->HistoryList.Count(), 3) << "replaying adds no entries";
    Step();
    EXPECT_EQ(Shown(), Picture("d.bmp"));
    EXPECT_FALSE(w->IsHistory);
    EXPECT_EQ(w->HistoryList.Count(), 4);
}

// Each way of giving a window a new source, used while it shows an older picture after "Previous
// image": the new item must show at once, not the newer history entries first.
TEST_F(Slideshow, ANewSourceAfterPreviousShowsAtOnceAndKeepsTheHistory) {
    // A one-picture folder and a script that shows d give every case a source whose picture
    // differs from the others.
    const QString folder = Pictures() + "/set";
    WritePicture(folder + "/p.bmp", 90, 60, Qt::red);
    const QString script = Pictures() + "/show.script";
    testsupport::WriteBytes(script, ("unit S; procedure main; begin SetImageURL('" + Picture("d.bmp") +
                                     "', 'http://page', 'From script'); end; end.")
                                        .toUtf8());
    // Any popup menu is answered with the index of Replace, and the destructor puts the earlier
    // handler back when the test ends.
    const struct TMenuAnswer {
        TPopupMenuHandler Previous = SetPopupMenuHandler(
            [](const TPopupMenuRequest& request) { return int(request.Items.indexOf("Replace")); });
        ~TMenuAnswer() { SetPopupMenuHandler(Previous); }
    } replace;
    const struct {
        const char* Name;
        QString Item;
        QString Shows;
        std::function<void()> Command;
    } cases[] = {
        {"drop Replace", Picture("b.bmp"), Picture("b.bmp"),
         [&] {
             w->WMDropFiles({Picture("b.bmp")});
         }},
        {"To image(s)", Picture("c.bmp"), Picture("c.bmp"),
         [&] {
             chosenFiles = {Picture("c.bmp")};
             w->Commands().aSetImage->trigger();
         }},
        {"To folder", folder, folder + "/p.bmp",
         [&] {
             chosenFolder = folder;
             w->Commands().aSetDirectory->trigger();
         }},
        {"To script", script, Picture("d.bmp"),
         [&] {
             chosenFiles = {script};
             w->Commands().aSetScript->trigger();
         }},
    };
    // Pausing the window means only the commands below change the picture.
    StartWith({Picture("e.bmp")});
    w->Commands().aPause->trigger();
    // Each round adds a to the list, steps to it, and goes back to the picture from before. The
    // window thus replays an older history entry when the command comes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString before = Shown();
        w->AddToPlayList({Picture("a.bmp")});
        Next();
        ASSERT_EQ(Shown(), Picture("a.bmp"));
        Previous();
        ASSERT_EQ(Shown(), before);
        const int entries = w->HistoryList.Count();

        // The command replaces the playlist with the case's item and should show it at once,
        // leaving history mode at Position 0.
        c.Command();
        WaitForLoad(w);
        EXPECT_EQ(Shown(), c.Shows);
        EXPECT_FALSE(w->IsHistory);
        EXPECT_EQ(w->HistoryList.Position, 0);
        // The history keeps its entries and gains one, for the picture the command showed.
        EXPECT_EQ(w->HistoryList.Count(), entries + 1) << "the history is kept and gains the new picture";
        EXPECT_EQ(w->HistoryList.URL.first(), c.Shows);
        EXPECT_EQ(LoadPlayList(dataDir + "Lists/1.lst"), QStringList{c.Item});
        EXPECT_FALSE(w->WebTimer->Enabled()) << "a paused window stays paused";
    }
}

// With one history entry, Previous has nothing to show, yet it drops the running load of b. So a
// stays and no entry is added.
TEST_F(Slideshow, PreviousWithoutHistoryDropsTheLoadInProgress) {
    StartWith({Picture("a.bmp"), Picture("b.bmp")});
    w->WebTimerTimer();
    TImageLoader* running = w->CurLoader();
    ASSERT_TRUE(running);
    w->Commands().aPrevious->trigger(); // one entry only: nothing to go back to
    WaitForLoad(w);
    EXPECT_EQ(Shown(), Picture("a.bmp")) << "the dropped load is never shown";
    EXPECT_EQ(w->HistoryList.Count(), 1);
}

// The three chosen files become the playlist, written with CR LF after each. The folder of the
// choice is stored with a trailing slash under InitFolders/Images, and the steps then cycle b, c,
// a.
TEST_F(Slideshow, ToImagesWithThreeFiles) {
    StartWith({Picture("e.bmp")});
    chosenFiles = {Picture("a.bmp"), Picture("b.bmp"), Picture("c.bmp")};
    w->Commands().aSetImage->trigger();
    WaitForLoad(w);
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests.front().FilterIndex, 1);
    EXPECT_EQ(fileRequests.front().Owner, w) << "the dialog opens over the window that asked";
    EXPECT_EQ(fileRequests.front().Filter, "Supported images|*.jpg;*.bmp|Ondrila scipt|*.script");
    EXPECT_EQ(Shown(), Picture("a.bmp"));
    EXPECT_EQ(testsupport::ReadBytes(dataDir + "Lists/1.lst"), (chosenFiles.join("\r\n") + "\r\n").toUtf8());
    EXPECT_EQ(TIniFile(dataDir + "conf.ini").ReadString("InitFolders", "Images", ""), Pictures() + "/");
    EXPECT_EQ(ShownAfterSteps(3), PicturesNamed({"b.bmp", "c.bmp", "a.bmp"}));
    // The next picture dialog starts where the last choice was made.
    chosenFiles.clear();
    w->Commands().aSetImage->trigger();
    EXPECT_EQ(fileRequests.back().InitialDir, Pictures() + "/");
    EXPECT_EQ(w->PlayList.size(), 3) << "a cancelled dialog changes nothing";
}

// The script dialog opens with filter 2 in the Scripts folder.
TEST_F(Slideshow, ToScriptStartsInTheScriptsFolder) {
    StartWith({Picture("a.bmp")});
    w->Commands().aSetScript->trigger();
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests.front().FilterIndex, 2);
    EXPECT_TRUE(fileRequests.front().InitialDir.endsWith("/Scripts"));
}

// The script dialog opens in Scripts with no file name, even after a picture was chosen, and its
// choice still updates the folder stored for pictures. The first folder dialog starts empty, and
// the next one starts at the folder chosen last.
TEST_F(Slideshow, EachDialogStartsInItsOwnFolderWhateverWasChosenBefore) {
    StartWith({Picture("a.bmp")});
    chosenFiles = {Picture("b.bmp")};
    w->Commands().aSetImage->trigger();
    WaitForLoad(w);
    const QString scripts = Pictures() + "/scripts";
    testsupport::WriteBytes(scripts + "/s.script", "begin end.");
    chosenFiles = {scripts + "/s.script"};
    w->Commands().aSetScript->trigger();
    EXPECT_TRUE(fileRequests.back().InitialDir.endsWith("/Scripts"));
    EXPECT_EQ(fileRequests.back().FileName, "") << "a name chosen before would open the pictures' folder";
    EXPECT_EQ(TIniFile(dataDir + "conf.ini").ReadString("InitFolders", "Images", ""), scripts + "/")
        << "the set-script command stores its folder for the next picture choice";
    WaitForLoad(w);

    chosenFolder = Pictures();
    w->Commands().aSetDirectory->trigger();
    EXPECT_EQ(fileRequests.back().InitialDir, "") << "the first folder choice starts at the root";
    WaitForLoad(w);
    chosenFolder.clear();
    w->Commands().aAddDirToList->trigger();
    EXPECT_EQ(fileRequests.back().Kind, TFileDialogKind::Folder);
    EXPECT_EQ(fileRequests.back().InitialDir, Pictures())
        << "a folder choice starts where the last one ended";
    EXPECT_EQ(w->PlayList, QStringList{Pictures()}) << "a cancelled folder dialog adds nothing";
}

// Choosing a folder replaces the playlist with that one folder, saves it and shows its picture.
TEST_F(Slideshow, ToFolderMakesTheFolderThePlaylist) {
    const QString folder = Pictures() + "/set";
    WritePicture(folder + "/p.bmp", 90, 60, Qt::red);
    StartWith({Picture("a.bmp")});
    chosenFolder = folder;
    w->Commands().aSetDirectory->trigger();
    WaitForLoad(w);
    EXPECT_EQ(w->PlayList, QStringList{folder});
    EXPECT_EQ(Shown(), folder + "/p.bmp");
    EXPECT_EQ(LoadPlayList(dataDir + "Lists/1.lst"), QStringList{folder});
}

// Adding files, a folder or a script starts no load. The items join the list in order and are
// saved. PlayListTime equals the file's DOS age, so the window's own save is not taken for a
// change made behind its back. The next step shows b.
TEST_F(Slideshow, AddedItemsComeInTheirTurnWithoutALoad) {
    StartWith({Picture("a.bmp")});
    chosenFiles = {Picture("b.bmp"), Picture("c.bmp")};
    w->Commands().aAddToList->trigger();
    EXPECT_EQ(w->CurLoader(), nullptr);
    chosenFolder = Pictures();
    w->Commands().aAddDirToList->trigger();
    chosenFiles = {Pictures() + "/x.script"};
    w->Commands().aAddScript->trigger();
    const QStringList expected = {Picture("a.bmp"), Picture("b.bmp"), Picture("c.bmp"), Pictures(),
                                  Pictures() + "/x.script"};
    EXPECT_EQ(w->PlayList, expected);
    EXPECT_EQ(LoadPlayList(dataDir + "Lists/1.lst"), expected);
    EXPECT_EQ(w->PlayListTime, dosdatetime::FileAge(dataDir + "Lists/1.lst"));
    Step();
    EXPECT_EQ(Shown(), Picture("b.bmp"));
}

// A folder in the file's place makes the save fail. That gives one message, while the list in
// memory keeps b and plays it.
TEST_F(Slideshow, AFailedPlaylistWriteIsReportedAndTheListKeepsTheChange) {
    StartWith({Picture("a.bmp")});
    QFile::remove(dataDir + "Lists/1.lst");
    QDir().mkpath(dataDir + "Lists/1.lst"); // the file cannot be written
    chosenFiles = {Picture("b.bmp")};
    w->Commands().aAddToList->trigger();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(w->PlayList, QStringList({Picture("a.bmp"), Picture("b.bmp")}));
    Step();
    EXPECT_EQ(Shown(), Picture("b.bmp"));
}

TEST_F(Slideshow, AListIniThatCannotBeWrittenIsReportedOnceAndThePicturesGoOn) {
    StartWith({Picture("a.bmp"), Picture("b.bmp"), Picture("c.bmp")},
              "ImageWidth=200\r\nImageHeight=200\r\n");
    // A folder where list.ini should be: every write fails, as on a full disk, and for root too.
    const QString list = dataDir + "list.ini";
    ASSERT_TRUE(QFile::remove(list));
    ASSERT_TRUE(QDir().mkpath(list + "/held"));
    for (const char* name : {"b.bmp", "c.bmp"}) {
        Step();
        EXPECT_EQ(Shown(), Picture(name));
        EXPECT_EQ(w->Image1->size(), w->Image1->Picture().size());
        EXPECT_EQ(w->Image1->height(), 200);
        EXPECT_NE(w->lLoading->text().toStdString(), "Loading failed.");
        EXPECT_EQ(w->AlphaBlendValue(), 255) << "the window fades back in after the hand-over";
    }
    // b and c were shown, so the count stands at 2 and the history holds a, b, c.
    EXPECT_EQ(w->CurPlayCount, 2);
    EXPECT_EQ(w->HistoryList.Count(), 3);
    w->Commands().aRandomOrder->trigger();
    EXPECT_TRUE(w->RandomOrder) << "the window keeps what it could not store";
    w->Commands().aRandomOrder->trigger();
    // Every write failed, yet only the first failure was reported.
    EXPECT_EQ(messages.size(), 1) << messages.join("\n").toStdString();

    // Writable again: the next fit is stored, and a new failure after it is shown again.
    ASSERT_TRUE(QDir(list).removeRecursively());
    Step();
    EXPECT_EQ(Shown(), Picture("a.bmp"));
    // a is 100x200 fitted into a box of 200, so the stored width is 100.
    EXPECT_EQ(TIniFile(list).ReadInteger("1", "ImageWidth", 0), 100);
    EXPECT_EQ(messages.size(), 1);
    ASSERT_TRUE(QFile::remove(list));
    ASSERT_TRUE(QDir().mkpath(list + "/held"));
    Step();
    EXPECT_EQ(Shown(), Picture("b.bmp"));
    EXPECT_EQ(messages.size(), 2);
}

// b is 120x200 and fits a 100 box as 60x100. RealSize reloads it unfitted at 120x200 with no new
// history entry and stores 1. Turning RealSize off scales the picture back in place without a
// loader and stores 0.
TEST_F(Slideshow, RealSizeOnReloadsTheItemUnfittedWithoutAHistoryEntry) {
    StartWith({Picture("b.bmp")}, "ImageWidth=100\r\nImageHeight=100\r\n");
    EXPECT_EQ(w->Image1->size(), QSize(60, 100));
    w->Commands().aRealSize->trigger();
    EXPECT_TRUE(w->Commands().aRealSize->isChecked());
    WaitForLoad(w);
    EXPECT_EQ(w->Image1->size(), QSize(120, 200));
    EXPECT_FALSE(w->IsResize);
    EXPECT_EQ(w->HistoryList.Count(), 1);
    EXPECT_EQ(TIniFile(dataDir + "list.ini").ReadString("1", "RealSize", ""), "1");
    EXPECT_EQ(LoadPlayList(dataDir + "Lists/1.lst"), QStringList{Picture("b.bmp")});
    // Off: the picture shrinks in place, nothing is loaded.
    w->Commands().aRealSize->trigger();
    EXPECT_EQ(w->CurLoader(), nullptr);
    EXPECT_EQ(w->Image1->size(), QSize(60, 100));
    EXPECT_TRUE(w->IsResize);
    EXPECT_EQ(TIniFile(dataDir + "list.ini").ReadString("1", "RealSize", ""), "0");
}

// During the load the status line names the item's file, and it is hidden again once the load
// ends.
TEST_F(Slideshow, TheStatusLineNamesTheItemWhileItLoads) {
    StartWith({Picture("a.bmp"), Picture("b.bmp")});
    w->WebTimerTimer();
    EXPECT_EQ(w->lLoading->text(), "Loading b.bmp...");
    EXPECT_TRUE(w->lLoading->isVisible());
    WaitForLoad(w);
    EXPECT_FALSE(w->lLoading->isVisible());
}

TEST_F(Slideshow, AHiddenStatusLineStaysHidden) {
    StartWith({Picture("a.bmp"), Picture("b.bmp")}, "LoadingVisible=0\r\nCaptionVisible=0\r\n");
    w->WebTimerTimer();
    EXPECT_FALSE(w->lLoading->isVisible());
    WaitForLoad(w);
    EXPECT_EQ(w->Label1->text(), "");
    EXPECT_EQ(w->Label3->text(), "");
    // With the caption hidden, the status line goes 2 below the rectangle's last row.
    EXPECT_EQ(w->lLoading->y(), w->Shape1->geometry().bottom() + 1 + 2);
}

} // namespace
