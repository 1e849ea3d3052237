/*
 * Checks the lifetime of a program run and the refusals outside one. Resetting a busy run must
 * destroy every window, dialog, timer, loader and running load it made and free the instance lock.
 * A new run must then hold only defaults until it is started from the same files. A parameterized
 * table checks that acts needing a run throw ENoProgram outside one, that a second run inside one
 * is refused, and that no refusal leaves new top-level widgets behind.
 */
#include "GlimmoraProgram.h"

#include "AboutForm.h"
#include "ImageLoader.h"
#include "JpegEncoder.h"
#include "NamedMutex.h"
#include "OptionsForm.h"
#include "PropForm.h"
#include "TestHttpServer.h"
#include "ViewerFixture.h"

#include <QApplication>
#include <functional>

using namespace viewertest;

namespace {

// qobject_cast yields null for every widget that is not a TForm1, so each top-level widget adds 0
// or 1.
int PictureWindowsOnScreen() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<TForm1*>(widget) != nullptr;
    return count;
}

// Runs of the program one after the other in one process, as the tests make them.
class ProgramRuns : public ViewerProcess {};

TEST_F(ProgramRuns, ARunEndsWhollyAndTheNextStartsAfresh) {
    // The first run at its busiest: two windows, a third not listed, one removed whose deletion
    // waits, the dialogs made, show-one mode on and a download running.
    testsupport::TestHttpServer server;
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The 300 ms delay keeps the download running when the run is reset below.
    server.ReplyAfter(300, "/slow.jpg", testsupport::ImageToJpeg(red, 90), "image/jpeg");
    WriteData("conf.ini", "[Basic]\r\nFadeValue=150\r\n");
    // There are three sections, and the third is removed below, so the next run is expected to
    // restore only two windows.
    WriteListIni("[1]\r\n[2]\r\n[3]\r\n");
    for (const QString id : {"1", "2", "3"}) {
        WritePicture(Pictures() + "/" + id + ".bmp", 80, 60, Qt::darkCyan);
        WritePlayListFile(id, {Pictures() + "/" + id + ".bmp"});
    }
    Start();
    ASSERT_EQ(Program().WindowList.size(), 3);
    for (TForm1* window : Program().WindowList)
        WaitForLoad(window);
    Program().PropForm = std::make_unique<TPropForm>();
    Program().OptionsForm = std::make_unique<TOptionsForm>();
    Program().AboutForm = std::make_unique<TAboutForm>();
    TTimer* showOne = TForm1::ShowOneTimer();
    showOne->SetEnabled(true);
    TForm1::SetShowOneStepDelay(std::chrono::milliseconds(0));
    Program().ScriptEditorFolder = Pictures();
    // Each part is held by QPointer, which turns null when the object is destroyed. Whether a part
    // is gone can then be checked without touching a dangling pointer.
    const QPointer<TForm1> removed = Program().WindowList.at(2);
    removed->aRemoveExecute();
    ASSERT_FALSE(Program().WindowList.contains(removed.data()));
    ASSERT_FALSE(removed.isNull()) << "its deletion waits for the event loop";
    // A window made directly, outside WindowList, still belongs to the run and must go with it.
    const QPointer<TForm1> unlisted = new TForm1(Program().ListsDir);
    Program().Form1->SetSource(server.Url("/slow.jpg"));
    const QPointer<TImageLoader> load = Program().Form1->CurLoader();
    ASSERT_NE(load, nullptr);

    // These are collected before the reset, because afterwards Program() throws.
    const std::pair<const char*, QPointer<QObject>> parts[] = {
        {"first window", Program().WindowList.at(0)},
        {"second window", Program().WindowList.at(1)},
        {"removed window", removed.data()},
        {"unlisted window", unlisted.data()},
        {"main form", Program().MainForm.get()},
        {"play panel", Program().PultForm.get()},
        {"properties dialog", Program().PropForm.get()},
        {"options dialog", Program().OptionsForm.get()},
        {"about box", Program().AboutForm.get()},
        {"show-one timer", showOne},
        {"loader owner", Program().Loaders.get()},
        {"running load", load.data()},
    };
    // No event loop runs between the removal and this reset, yet the removed window, whose
    // deletion is still waiting, is expected gone as well.
    program.reset();

    EXPECT_EQ(TGlimmoraProgram::Current(), nullptr);
    EXPECT_THROW(Program(), ENoProgram);
    for (const auto& [name, part] : parts)
        EXPECT_TRUE(part.isNull()) << name << " outlived its run";
    EXPECT_EQ(PictureWindowsOnScreen(), 0);
    // The named mutex in the data folder must be free once the run ends.
    EXPECT_FALSE(TNamedMutex::HeldElsewhere(TNamedMutex::AtPath{dataDir + "GlimmoraMutex"}))
        << "the instance lock outlived its run";

    // The next run holds nothing of the first until it is set up, and then what the files say.
    MakeProgram();
    const TGlimmoraProgram& next = Program();
    EXPECT_TRUE(next.WindowList.isEmpty());
    EXPECT_TRUE(next.Form1.isNull());
    EXPECT_FALSE(next.ShowOneTimer);
    EXPECT_FALSE(next.Loaders);
    EXPECT_FALSE(next.ConfIni || next.ListIni || next.CommonIni);
    EXPECT_TRUE(next.UserDataDir.isEmpty() && next.ListsDir.isEmpty() && next.CacheDir.isEmpty());
    EXPECT_EQ(next.FadeValue, 100);
    EXPECT_EQ(next.ShowOneStepDelay, std::chrono::milliseconds(5));
    EXPECT_TRUE(next.ScriptEditorFolder.isEmpty());
    // Cleared so that only messages from the second Start count.
    messages.clear();
    Start();
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    ASSERT_EQ(next.WindowList.size(), 2);
    EXPECT_EQ(next.WindowList.at(0)->ID, "1");
    EXPECT_EQ(next.WindowList.at(1)->ID, "2");
    EXPECT_EQ(next.FadeValue, 150);
    EXPECT_TRUE(TNamedMutex::HeldElsewhere(TNamedMutex::AtPath{dataDir + "GlimmoraMutex"}));
    // The first run enabled the show-one timer, but the new run starts with it off.
    EXPECT_FALSE(TForm1::ShowOneTimer()->Enabled());
    EXPECT_EQ(PictureWindowsOnScreen(), 2);
}

// What needs a run is refused with ENoProgram outside one, and a second run inside one; nothing
// is left half made.
struct TRefusalCase {
    const char* name;
    // Whether a run exists before act is called.
    bool inRun;
    std::function<void()> act;
};

void PrintTo(const TRefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class Refused : public ::testing::TestWithParam<TRefusalCase> {};

// Builds a run if the case asks and counts windows and top-level widgets. It calls act and expects
// an ENoProgram whose message mentions the program context. Afterwards the current run must be
// unchanged and both counts the same as before.
TEST_P(Refused, ClearlyAndWithoutLeavingAnything) {
    std::unique_ptr<TGlimmoraProgram> run;
    if (GetParam().inRun)
        run = std::make_unique<TGlimmoraProgram>();
    const int windowsBefore = PictureWindowsOnScreen();
    const int topLevelBefore = int(QApplication::topLevelWidgets().size());
    try {
        GetParam().act();
        ADD_FAILURE() << "not refused";
    } catch (const ENoProgram& error) {
        EXPECT_TRUE(error.Message().contains("program context")) << error.what();
    }
    EXPECT_EQ(TGlimmoraProgram::Current(), run.get());
    EXPECT_EQ(PictureWindowsOnScreen(), windowsBefore);
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), topLevelBefore);
}

const TRefusalCase refusalCases[] = {
    {"a window outside a run", false,
     [] {
         // The constructor must throw. The delete runs only if construction wrongly succeeds.
         delete new TForm1(QDir::tempPath());
     }},
    {"the context outside a run", false,
     [] {
         Program();
     }},
    {"a show-one tick outside a run", false,
     [] {
         TForm1::EnumTimerTimer();
     }},
    {"a second run inside a run", true,
     [] {
         // Constructing while the fixture's run is current must throw, and the current run must
         // stay that first one.
         TGlimmoraProgram second;
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, Refused, ::testing::ValuesIn(refusalCases));

} // namespace
