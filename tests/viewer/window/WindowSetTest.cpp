/*
 * Tests how the viewer's set of windows grows and shrinks: removing a window after a yes/no box,
 * creating windows from an item, chosen files, a folder or a script, and switching one window's
 * stay-on-top. The WindowSet fixture answers every message box itself, recording its text and
 * buttons, and StartWith writes one list.ini section, one picture and one playlist per window
 * before starting the program and waiting for every window's first load. Checks then read list.ini
 * and the Lists folder to see which sections and playlists remain. Removal is tested while
 * restoring, while a download waits and in mid-fade, where later work must not write back.
 */
#include "DosDateTime.h"
#include "ImageLoader.h"
#include "JpegEncoder.h"
#include "PathParts.h"
#include "PlayList.h"
#include "TestHttpServer.h"
#include "ViewerFixture.h"

#include <QFile>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>

namespace {

using viewertest::ViewerProcess;
using viewertest::WaitFor;
using viewertest::WritePicture;

// Stored windows restored by the program; boxes answered as the test says.
class WindowSet : public ViewerProcess {
protected:
    void SetUp() override {
        ViewerProcess::SetUp();
        // Boxes offering Yes get the fixture's answer, which a test may switch to mrNo; boxes
        // offering only OK are acknowledged with mrOk.
        SetMessageBoxHandler([this](const TMessageBoxRequest& request) {
            messages << request.Text;
            buttons << request.Buttons;
            return request.Buttons & mbYes ? int(answer) : int(mrOk);
        });
    }
    // Starts with one stored window per section text, each playing a picture of its own.
    void StartWith(const QList<QByteArray>& sections) {
        // Ids count from 1, so two sections give "[1]" and "[2]", pictures 1.bmp and 2.bmp, and
        // playlists 1 and 2.
        QByteArray ini;
        for (int i = 0; i < sections.size(); ++i) {
            const QString id = QString::number(i + 1);
            ini += "[" + id.toUtf8() + "]\r\n" + sections.at(i);
            const QString picture = Pictures() + "/" + id + ".bmp";
            WritePicture(picture, 120, 90, Qt::darkCyan);
            WritePlayListFile(id, {picture});
        }
        WriteListIni(ini);
        Start();
        for (TForm1* window : Program().WindowList)
            WaitForLoad(window);
    }
    TIniFile List() const { return TIniFile(dataDir + "list.ini"); }
    QString ListFile(const QString& id) const { return dataDir + "Lists/" + id + ".lst"; }
    // Runs "Remove" from the window's menu, then lets the destruction after the command happen.
    void Remove(TForm1* window) {
        window->Commands().aRemove->trigger();
        // The window is destroyed through a deferred delete, which an event loop would run later;
        // sending those events here makes the destruction happen before the test checks the
        // pointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QString Picture(const QString& name, QColor color = Qt::darkYellow) {
        const QString path = Pictures() + "/" + name;
        WritePicture(path, 160, 120, color);
        return path;
    }

    // Starts as yes so that removal goes ahead unless a test says otherwise.
    TModalResult answer = mrYes;
    QList<unsigned> buttons;
};

TEST_F(WindowSet, RemoveAsksThenErasesTheSectionAndPlaylistAndTheLastWindowStays) {
    StartWith({"ImageWidth=200\r\n", "ImageWidth=150\r\n"});
    // QPointer turns null once the window is deleted, which is how the test sees that the removal
    // destroyed it.
    QPointer<TForm1> second = Program().WindowList.at(1);
    Remove(second);
    EXPECT_EQ(messages, QStringList{"Are you sure to remove window and it's settings?"});
    // The confirmation offers Yes and No, while the refusal for the last window later offers only
    // OK.
    EXPECT_EQ(buttons.value(0), unsigned(mbYes | mbNo));
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(Program().WindowList, QList<TForm1*>{Program().Form1.data()});
    EXPECT_EQ(List().ReadSections(), QStringList{"1"});
    EXPECT_FALSE(QFileInfo::exists(ListFile("2")));
    EXPECT_TRUE(QFileInfo::exists(ListFile("1")));

    messages.clear();
    // With one window left the box refuses, and the window, its section and its playlist all stay.
    Remove(Program().Form1);
    EXPECT_EQ(messages, QStringList{"You can't to remove last window"});
    EXPECT_EQ(buttons.value(1), unsigned(mbOK));
    EXPECT_EQ(Program().WindowList.size(), 1);
    EXPECT_EQ(List().ReadSections(), QStringList{"1"});
}

TEST_F(WindowSet, AnsweringNoChangesNothing) {
    StartWith({"ImageWidth=200\r\n", "ImageWidth=150\r\n"});
    const QByteArray before = testsupport::ReadBytes(dataDir + "list.ini");
    answer = mrNo;
    Remove(Program().WindowList.at(1));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(Program().WindowList.size(), 2);
    EXPECT_TRUE(Program().WindowList.at(1)->isVisible());
    // Compared byte for byte, so even a rewrite with the same content would fail the test.
    EXPECT_EQ(testsupport::ReadBytes(dataDir + "list.ini"), before);
    EXPECT_TRUE(QFileInfo::exists(ListFile("2")));
}

TEST_F(WindowSet, TheFirstWindowMayBeRemovedAndTheOthersGoOn) {
    StartWith({"", "", ""});
    TForm1* second = Program().WindowList.at(1);
    TForm1* third = Program().WindowList.at(2);
    // Removing the first window also clears the program's first-window pointer, and the windows
    // after it keep playing, as the next-picture command on the second shows.
    Remove(Program().Form1);
    EXPECT_TRUE(Program().Form1.isNull());
    EXPECT_EQ(Program().WindowList, (QList<TForm1*>{second, third}));
    EXPECT_EQ(List().ReadSections(), (QStringList{"2", "3"}));
    second->Commands().aNext->trigger();
    WaitForLoad(second);
    EXPECT_TRUE(second->isVisible());
}

// The restore runs pending events after each window it shows, so the menu works on the windows up
// already: "Remove" on the first one, taken while a later one is restored, must leave nothing holding
// it, the program's first-window pointer included. The parameter is the number of stored windows.
class RemovedWhileRestoring : public WindowSet, public ::testing::WithParamInterface<int> {};

TEST_P(RemovedWhileRestoring, TheFirstWindowIsHeldByNothing) {
    const int sections = GetParam();
    QPointer<TForm1> removed;
    QTimer menu;
    // A zero interval fires whenever the event loop runs, so the handler gets its chance during
    // the restore's own event processing.
    menu.setInterval(0);
    QObject::connect(&menu, &QTimer::timeout, [&] {
        // Waits until a second window exists and is visible, so the first is already up when its
        // removal is taken.
        if (Program().WindowList.size() < 2 || !Program().WindowList.at(1)->isVisible())
            return;
        menu.stop();
        removed = Program().WindowList.first();
        removed->Commands().aRemove->trigger();
    });
    menu.start();
    StartWith(QList<QByteArray>(sections, ""));
    // A timer still running means the handler never got past its check, so the removal was never
    // tried and the checks below would prove nothing.
    ASSERT_FALSE(menu.isActive()) << "no events ran while the second window was shown";
    EXPECT_EQ(messages, QStringList{"Are you sure to remove window and it's settings?"});
    EXPECT_TRUE(Program().Form1.isNull());
    EXPECT_EQ(Program().WindowList.size(), sections - 1);
    EXPECT_FALSE(Program().WindowList.contains(removed.data()));
    EXPECT_FALSE(List().ReadSections().contains("1"));
    EXPECT_FALSE(QFileInfo::exists(ListFile("1")));
    // The checks above run before the deferred delete, so the window is only gone from every list;
    // this is where it is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(removed.isNull());
    for (TForm1* window : Program().WindowList) {
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->IsEmpty) << "its first picture came";
    }
}

// With 2 windows the removal comes as the last one is restored; with 3 one window is still to be
// restored after it.
INSTANTIATE_TEST_SUITE_P(Sections, RemovedWhileRestoring, ::testing::Values(2, 3));

TEST_F(WindowSet, RemovingAWindowWhoseLoadWaitsHandsNothingOver) {
    testsupport::TestHttpServer server;
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The server holds its reply for 400 ms, so the load is still waiting when the window is
    // removed.
    server.ReplyAfter(400, "/slow.jpg", testsupport::ImageToJpeg(picture, 90), "image/jpeg");
    StartWith({"", ""});
    QPointer<TForm1> second = Program().WindowList.at(1);
    second->SetSource(server.Url("/slow.jpg"));
    ASSERT_NE(second->CurLoader(), nullptr);
    Remove(second);
    EXPECT_TRUE(second.isNull());
    // Waiting for every loader, then running events, gives a late result every chance to arrive at
    // the removed window.
    ASSERT_TRUE(Program().Loaders->WaitAll());
    QCoreApplication::processEvents();
    // Nothing wrote the removed window's section or playlist back.
    EXPECT_EQ(List().ReadSections(), QStringList{"1"});
    EXPECT_FALSE(QFileInfo::exists(ListFile("2")));
}

TEST_F(WindowSet, RemovingAWindowInTheMiddleOfAFadeEndsTheFadeAndTheLoad) {
    // Set before the start so the window begins fading as soon as it gets the new picture.
    WriteData("conf.ini", "[Basic]\r\nFadeValue=1\r\n"); // a fade of about a second
    StartWith({"", ""});
    QPointer<TForm1> second = Program().WindowList.at(1);
    second->SetSource(Picture("fade.bmp"));
    // The removal must happen while the fade runs, not before or after it.
    ASSERT_TRUE(WaitFor([&] { return second->Fading; }));
    Remove(second);
    EXPECT_TRUE(second.isNull());
    // A longer limit, since the load and the fade it started must both end.
    ASSERT_TRUE(Program().Loaders->WaitAll(5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(List().ReadSections(), QStringList{"1"});
}

// The default frame as conf.ini names it, and what the new window gets from it.
struct TDefaultFrameCase {
    const char* name;
    bool exists;
    bool brokenCorner;
};

class NewWindow : public WindowSet, public ::testing::WithParamInterface<TDefaultFrameCase> {};

TEST_P(NewWindow, SitsBesideItsSourceWithItsSizeTheDefaultFrameAndAStoredSection) {
    const TDefaultFrameCase& c = GetParam();
    const QString frame = Pictures() + "/Frames/Glass";
    if (c.exists) {
        QDir().mkpath(frame);
        for (int i = 0; i < FramePartCount; ++i) {
            const auto part = static_cast<TFramePart>(i);
            QImage tile(IsCorner(part) ? QSize(12, 12) : QSize(12, 12), QImage::Format_RGB32);
            tile.fill(Qt::darkGreen);
            QByteArray bytes = testsupport::ImageToJpeg(tile, 95);
            // Only the bottom-right corner is broken; the check below expects the window to fall
            // back to no frame at all rather than use the other tiles.
            if (c.brokenCorner && part == TFramePart::BotRight)
                bytes = "not a picture";
            testsupport::WriteBytes(frame + "/" + FrameTileName(part), bytes);
        }
    }
    WriteData("conf.ini", ("[Basic]\r\nFadeValue=200\r\nImageFrameDefault=" + frame + "\r\n").toUtf8());
    // The source sits at (100, 50) and stays on top, so the test can tell which of its settings
    // the new window copies.
    StartWith({"ImageWidth=200\r\nImageHeight=160\r\nStayOnTop=1\r\nLeft=100\r\nTop=50\r\n"});
    TForm1* source = Program().Form1;
    source->move(100, 50);
    const QString item = Picture("new.bmp");

    TForm1* w = source->NewWindowFromItem(item);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Program().WindowList.last(), w);
    EXPECT_EQ(Program().WindowList.size(), 2);
    EXPECT_TRUE(w->isVisible());
    // Twenty pixels right and down from its source at (100, 50).
    EXPECT_EQ(w->pos(), QPoint(120, 70));
    EXPECT_EQ(w->Image1->size(), source->Image1->size());
    // The source stays on top, but the new window does not take that setting.
    EXPECT_FALSE(w->OnTop());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->AlphaBlendValue(), 255);
    EXPECT_TRUE(w->acceptDrops());
    // A frame is used only when the folder exists and every tile loads; otherwise the frame is
    // empty and the frame width is 8.
    const bool framed = c.exists && !c.brokenCorner;
    EXPECT_EQ(w->ImageFrame(), framed ? frame : QString());
    // With the 12 x 12 tiles of this test the frame width is 12, and the picture sits at (13, 13)
    // instead of (8, 8).
    EXPECT_EQ(w->FrameWidth(), framed ? 12 : 8);
    EXPECT_EQ(w->findChild<QWidget*>("imTopLeft") != nullptr, framed);
    EXPECT_EQ(w->Image1->pos(), framed ? QPoint(13, 13) : QPoint(8, 8));
    // A missing or broken frame falls back without showing any box.
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();

    EXPECT_NE(w->ID, "1");
    const TIniFile list = List();
    EXPECT_EQ(list.ReadSections(), (QStringList{"1", w->ID}));
    QStringList keys = list.ReadSection(w->ID);
    keys.sort();
    // Sorted because the order of keys in the section is not what is checked; StayOnTop and other
    // keys must not be stored for the new window.
    EXPECT_EQ(keys, (QStringList{"ImageFrame", "ImageHeight", "ImageWidth", "Left", "Top"}));
    EXPECT_EQ(list.ReadInteger(w->ID, "Left", -1), 120);
    EXPECT_EQ(list.ReadInteger(w->ID, "Top", -1), 70);
    // Stored even in the fallback cases, where the value is empty.
    EXPECT_EQ(list.ReadString(w->ID, "ImageFrame", "?"), w->ImageFrame());
    EXPECT_EQ(LoadPlayList(ListFile(w->ID)), QStringList{item});

    WaitForLoad(w);
    EXPECT_EQ(w->ImageURL, item);
    EXPECT_FALSE(w->IsEmpty);

    // Never moved: the next start puts it where it was shown, not in the screen's corner.
    const QString id = w->ID;
    // Restarting reads everything back from list.ini, so the stored Left and Top and frame are
    // what put the window back in place.
    Restart();
    Start();
    ASSERT_EQ(Program().WindowList.size(), 2);
    EXPECT_EQ(Program().WindowList.at(1)->ID, id);
    EXPECT_EQ(Program().WindowList.at(1)->pos(), QPoint(120, 70));
    EXPECT_EQ(Program().WindowList.at(1)->ImageFrame(), framed ? frame : QString());
}

const TDefaultFrameCase defaultFrameCases[] = {
    {"Present", true, false},
    {"Missing", false, false},
    {"BrokenCorner", true, true},
};
INSTANTIATE_TEST_SUITE_P(DefaultFrame, NewWindow, ::testing::ValuesIn(defaultFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowSet, AnEmptyItemMakesNoWindow) {
    StartWith({""});
    // No window is made for an empty item, and list.ini keeps only the first section.
    EXPECT_EQ(Program().Form1->NewWindowFromItem(""), nullptr);
    EXPECT_EQ(Program().WindowList.size(), 1);
    EXPECT_EQ(List().ReadSections(), QStringList{"1"});
}

TEST_F(WindowSet, FromImagesMakesOneWindowOfAllChosenFilesAndNothingWhenCancelled) {
    StartWith({""});
    // No files are chosen this first time, which stands for a cancelled dialog: the dialog was
    // asked for once with filter 1 and no window appears.
    Program().Form1->Commands().aNewPic->trigger();
    EXPECT_EQ(Program().WindowList.size(), 1);
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].FilterIndex, 1);

    // The three chosen files become one window's playlist, in the order chosen.
    chosenFiles = {Picture("a.bmp"), Picture("b.bmp"), Picture("c.bmp")};
    Program().Form1->Commands().aNewPic->trigger();
    ASSERT_EQ(Program().WindowList.size(), 2);
    TForm1* w = Program().WindowList.last();
    EXPECT_EQ(w->PlayList, chosenFiles);
    EXPECT_EQ(LoadPlayList(ListFile(w->ID)), chosenFiles);
    // The window's playlist time is the stored playlist file's age in DOS date-time form, as that
    // helper computes it.
    EXPECT_EQ(w->PlayListTime, dosdatetime::FileAge(ListFile(w->ID)));
    // The folder of the first chosen file is remembered as the starting folder for the next images
    // dialog.
    EXPECT_EQ(TIniFile(dataDir + "conf.ini").ReadString("InitFolders", "Images", ""),
              pathparts::FolderPart(chosenFiles.first()));
    WaitForLoad(w);
    EXPECT_EQ(w->ImageURL, chosenFiles.first());
}

TEST_F(WindowSet, FromFolderAndFromScriptsChooseTheirKind) {
    StartWith({""});
    chosenFolder = Pictures();
    Program().Form1->Commands().aNewFolder->trigger();
    ASSERT_EQ(Program().WindowList.size(), 2);
    // The folder itself is the single playlist entry, and the dialog was asked for as a folder
    // dialog.
    EXPECT_EQ(Program().WindowList.last()->PlayList, QStringList{Pictures()});
    EXPECT_EQ(fileRequests.back().Kind, TFileDialogKind::Folder);
    WaitForLoad(Program().WindowList.last());

    const QString script = Pictures() + "/s.script";
    testsupport::WriteBytes(script, "begin end.");
    chosenFiles = {script};
    Program().Form1->Commands().aNewScript->trigger();
    // Scripts use the second filter of the file dialog, pictures the first.
    EXPECT_EQ(fileRequests.back().FilterIndex, 2);
    ASSERT_EQ(Program().WindowList.size(), 3);
    EXPECT_EQ(Program().WindowList.last()->PlayList, QStringList{script});
}

TEST_F(WindowSet, StayOnTopIsStoredOnChangeOnlyAndSwitchesInPlace) {
    StartWith({"", "StayOnTop=1\r\n"});
    TForm1* w = Program().Form1;
    TForm1* other = Program().WindowList.at(1);
    w->move(40, 30);
    QCoreApplication::processEvents();
    const WId native = w->winId();
    const QPoint at = w->pos();

    // Setting the value it already has writes nothing: the section gets no StayOnTop key.
    w->SetOnTop(false);
    EXPECT_FALSE(List().ValueExists("1", "StayOnTop"));

    // Each trigger flips the setting, stores it as "1" or "0", and checks the menu item.
    w->Commands().aStayonTop->trigger();
    EXPECT_TRUE(w->OnTop());
    EXPECT_TRUE(w->Commands().aStayonTop->isChecked());
    EXPECT_EQ(List().ReadString("1", "StayOnTop", ""), "1");
    EXPECT_TRUE(w->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->isVisible());
    // The native handle and the position are unchanged, so the switch happens on the existing
    // window without recreating it.
    EXPECT_EQ(w->winId(), native);
    EXPECT_EQ(w->pos(), at);

    w->Commands().aStayonTop->trigger();
    EXPECT_FALSE(w->OnTop());
    EXPECT_FALSE(w->Commands().aStayonTop->isChecked());
    EXPECT_EQ(List().ReadString("1", "StayOnTop", ""), "0");
    EXPECT_FALSE(w->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->winId(), native);
    EXPECT_EQ(w->pos(), at);
    // The other window stays in the top-most band.
    EXPECT_TRUE(other->OnTop());
    EXPECT_TRUE(other->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
}

} // namespace
