/*
 * Checks, inside the test process, how the viewer restores itself from its stored files. The
 * ViewerProcess fixture writes list.ini, conf.ini and playlists under Lists. Start brings the
 * program up, and each test then inspects the windows in Program().WindowList and what was written
 * back to list.ini. Messages shown to the user are read from the fixture's messages list, which
 * most tests expect to be empty or to hold exactly one entry. DrawnPicture and MenuLines turn a
 * window's rendering and its context menu into values that can be compared. The Close all case
 * runs in a child process started by a plain test, because ending the event loop here would break
 * the loops of every later test.
 */
#include "../../platform/ChildProcess.h"
#include "DosDateTime.h"
#include "Exceptions.h"
#include "Fitting.h"
#include "JpegEncoder.h"
#include "PlayList.h"
#include "ViewerFixture.h"
#include "WindowSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <sys/stat.h>

namespace {

using viewertest::ViewerProcess;
using viewertest::WritePicture;

// Adds nothing to ViewerProcess. It gives these tests the Startup name, which the child run of the
// Close all case selects them by.
class Startup : public ViewerProcess {};

TEST_F(Startup, WithoutStoredWindowsTheFirstRunWindowShowsItsDefaultPicture) {
    Start();
    ASSERT_EQ(Program().WindowList.size(), 1);
    TForm1* w = Program().WindowList.first();
    EXPECT_EQ(w, Program().Form1);
    EXPECT_TRUE(w->isVisible());
    // The first-run window sits at (20, 20). A window restored from a section without keys sits at
    // (0, 0) instead, as ASectionWithoutKeysGivesTheDefaults shows.
    EXPECT_EQ(w->pos(), QPoint(20, 20));
    EXPECT_EQ(w->Label1->text(), "Use context menu or drag file to image...");
    EXPECT_EQ(w->Label3->text(), w->Label1->text());
    EXPECT_FALSE(w->IsEmpty);
    // The default picture counts as shown: fitted to a longer side of 320.
    EXPECT_EQ(w->Image1->size(), QSize(320, 240));
    EXPECT_EQ(w->Image1->Picture().size(), QSize(320, 240));
    bool ok = false;
    // The ID is kept as text but must parse as a number from 0 to 99999.
    const int id = w->ID.toInt(&ok);
    EXPECT_TRUE(ok && id >= 0 && id < 100000) << w->ID.toStdString();
    // From its first fit on the window has a section, so the next start restores it.
    TIniFile list(dataDir + "list.ini");
    // Exactly one section, named by the window's ID, is written. A second start therefore restores
    // this window instead of making another first-run window.
    EXPECT_EQ(list.ReadSections(), QStringList{w->ID});
    EXPECT_EQ(list.ReadInteger(w->ID, "ImageWidth", 0), 320);
    EXPECT_EQ(list.ReadInteger(w->ID, "ImageHeight", 0), 240);
    // And its place, so the next start shows it where it was first seen, not in the corner.
    EXPECT_EQ(list.ReadInteger(w->ID, "Top", 0), 20);
    EXPECT_EQ(list.ReadInteger(w->ID, "Left", 0), 20);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
}

TEST_F(Startup, AnEmptyListIniAlsoGivesTheFirstRunWindow) {
    // A comment line alone holds no sections, so it counts the same as having no stored windows.
    WriteListIni("; nothing stored yet\r\n");
    Start();
    ASSERT_EQ(Program().WindowList.size(), 1);
    EXPECT_EQ(Program().WindowList.first()->pos(), QPoint(20, 20));
}

TEST_F(Startup, AFirstRunWindowWhoseSectionCannotBeWrittenStillShows) {
    // A folder in list.ini's place makes writing the first section fail. Exactly one message
    // reports it, and the window is still shown with its first-run place and text.
    QDir().mkpath(dataDir + "list.ini"); // a folder where the file should be
    Start();
    ASSERT_EQ(Program().WindowList.size(), 1);
    EXPECT_EQ(messages.size(), 1) << messages.join("\n").toStdString();
    EXPECT_TRUE(Program().Form1->isVisible());
    EXPECT_EQ(Program().Form1->pos(), QPoint(20, 20));
    EXPECT_EQ(Program().Form1->Label1->text(), "Use context menu or drag file to image...");
}

TEST_F(Startup, DataFoldersAndTheCacheAreMade) {
    Start();
    EXPECT_TRUE(QFileInfo(dataDir + "Lists").isDir());
    // The cache folder follows XDG_CACHE_HOME as this process's environment holds it, under the
    // Korvest/Glimmora path.
    EXPECT_TRUE(QFileInfo(qEnvironmentVariable("XDG_CACHE_HOME") + "/Korvest/Glimmora/Cache").isDir());
    EXPECT_EQ(Program().FadeValue, 200);
}

TEST_F(Startup, ThePlayPanelModeComesFromConfIni) {
    // ShowMode=0 in the PlayControl section maps to smShow on the play panel form.
    WriteData("conf.ini", "[Basic]\r\nFadeValue=200\r\n[PlayControl]\r\nShowMode=0\r\n");
    Start();
    EXPECT_EQ(Program().PultForm->ShowMode, smShow);
}

TEST_F(Startup, ThreeSectionsGiveThreeWindowsInFileOrder) {
    // The order of sections in the file sets the order of WindowList, not the numeric order of the
    // IDs. So 300 comes first and becomes Form1. Section 200 has no keys and takes the defaults.
    WriteListIni("[300]\r\nLeft=40\r\nTop=50\r\n[100]\r\nLeft=400\r\nTop=60\r\n[200]\r\n");
    Start();
    ASSERT_EQ(Program().WindowList.size(), 3);
    EXPECT_EQ(Program().WindowList.at(0), Program().Form1);
    EXPECT_EQ(Program().WindowList.at(0)->ID, "300");
    EXPECT_EQ(Program().WindowList.at(1)->ID, "100");
    EXPECT_EQ(Program().WindowList.at(2)->ID, "200");
    EXPECT_EQ(Program().WindowList.at(0)->pos(), QPoint(40, 50));
    EXPECT_EQ(Program().WindowList.at(1)->pos(), QPoint(400, 60));
    for (TForm1* w : Program().WindowList) {
        EXPECT_TRUE(w->isVisible());
        // The restore starts every window's slideshow timer and has already run its first step,
        // which leaves PlayCount at 0.
        EXPECT_TRUE(w->WebTimer->Enabled()) << "every restored window plays";
        EXPECT_EQ(w->PlayCount, 0) << "the first step has taken its turn";
    }
}

TEST_F(Startup, ASectionWithoutKeysGivesTheDefaults) {
    WriteListIni("[555]\r\n");
    Start();
    ASSERT_EQ(Program().WindowList.size(), 1);
    TForm1* w = Program().WindowList.first();
    // Missing Left and Top give (0, 0), not the first-run (20, 20).
    EXPECT_EQ(w->pos(), QPoint(0, 0));
    EXPECT_EQ(w->Image1->size(), QSize(320, 240));
    EXPECT_EQ(w->FrameWidth(), 8);
    // The picture sits FrameWidth + 1 in from each side: 8 + 1 = 9.
    EXPECT_EQ(w->Image1->pos(), QPoint(9, 9));
    // The rectangle is the picture plus that inset on both sides: 320 + 2 * 9 = 338 wide and 240 +
    // 2 * 9 = 258 high.
    EXPECT_EQ(w->Shape1->geometry(), QRect(0, 0, 338, 258));
    EXPECT_EQ(w->Shape1->BrushColor(), clSilver);
    EXPECT_EQ(w->MaxBlendValue, 255);
    // MaxBlendValue 255 with AlphaBlendValue at the same value means the window starts fully
    // opaque.
    EXPECT_EQ(w->AlphaBlendValue(), 255);
    // The stored Interval is in seconds and the timer's is in milliseconds, so the default is 30
    // seconds.
    EXPECT_EQ(w->WebTimer->Interval(), 30000);
    EXPECT_TRUE(w->WebTimer->Enabled());
    EXPECT_TRUE(w->CaptionVisible);
    EXPECT_TRUE(w->LoadingVisible);
    EXPECT_FALSE(w->RealSize);
    EXPECT_FALSE(w->RandomOrder);
    EXPECT_FALSE(w->OnTop());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->PlayList.isEmpty());
    EXPECT_EQ(w->PlayListTime, 0);
    EXPECT_TRUE(w->IsEmpty);
    EXPECT_EQ(w->MaxSize, 320);
    EXPECT_EQ(w->Label1->font().family(), QFont("Tahoma").family());
    EXPECT_TRUE(w->Label1->font().bold());
    EXPECT_EQ(w->Label1->FontColor(), clWhite);
    EXPECT_EQ(w->Label3->FontColor(), clBlack);
    // Label3 keeps black and sits one pixel right of and one pixel below Label1.
    EXPECT_EQ(w->Label3->pos(), w->Label1->pos() + QPoint(1, 1));
    // A window without a picture puts its status line right below the rectangle.
    EXPECT_EQ(w->lLoading->y(), w->Shape1->geometry().bottom() + 1 + 2);
    // Nothing is shown without a picture of its own: no caption.
    EXPECT_EQ(w->Label1->text(), "");
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
}

// Where a window shows its picture: the part of its picture area not in the frame's colour.
QRect DrawnPicture(TForm1* w) {
    // Grabs the rendered window and scans only Image1's rectangle. Every pixel whose colour
    // differs from the frame brush widens the bounding rectangle, so the pictures compared here
    // must not share the frame's colour.
    const QImage shot = w->grab().toImage();
    const QRect area = w->Image1->geometry();
    const QRgb frame = ColorToQColor(w->Shape1->BrushColor()).rgb();
    QRect drawn;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.pixel(x, y) != frame)
                drawn |= QRect(x, y, 1, 1);
    // The result is relative to the picture area's top left, so (0, 40) means the drawing starts
    // 40 pixels below the area's top edge.
    return drawn.translated(-area.topLeft());
}

// Before its first picture arrives, a window of any shape shows the default picture (4:3) whole,
// in its proportions and centred, not stretched to the area.
TEST_F(Startup, AWindowWithoutAPictureShowsTheDefaultPictureInItsProportions) {
    // ImageFrameDefault names a path under Pictures. This test writes no frame tiles there.
    WriteData("conf.ini",
              ("[Basic]\r\nFadeValue=200\r\nImageFrameDefault=" + Pictures() + "/none\r\n").toUtf8());
    // Four areas: a square (320 x 320), a wide one (400 x 150), a tall one (150 x 400) and one
    // that is exactly 4:3 (320 x 240).
    WriteListIni("[1]\r\nImageWidth=320\r\nImageHeight=320\r\n[2]\r\nImageWidth=400\r\nImageHeight=150\r\n"
                 "[3]\r\nImageWidth=150\r\nImageHeight=400\r\n[4]\r\nImageWidth=320\r\nImageHeight=240\r\n");
    Start();
    ASSERT_EQ(Program().WindowList.size(), 4);
    // A new window takes its source's area; its item never arrives.
    TForm1* made = Program().WindowList.first()->NewWindowFromItem(Pictures() + "/missing.jpg");
    ASSERT_NE(made, nullptr);
    WaitForLoad(made);
    const struct {
        TForm1* Window;
        QRect Drawn;
    } cases[] = {
        {Program().WindowList.at(0), QRect(0, 40, 320, 240)},
        {Program().WindowList.at(1), QRect(100, 0, 200, 150)},
        {Program().WindowList.at(2), QRect(0, 144, 150, 112)},
        {Program().WindowList.at(3), QRect(0, 0, 320, 240)},
        {made, QRect(0, 40, 320, 240)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Window->ID.toStdString());
        ASSERT_TRUE(c.Window->IsEmpty);
        const QRect drawn = DrawnPicture(c.Window);
        // Rounding in scaling and centring is allowed one pixel of drift in place and two pixels
        // in total size.
        EXPECT_LE((drawn.topLeft() - c.Drawn.topLeft()).manhattanLength(), 1)
            << drawn.x() << "," << drawn.y();
        EXPECT_LE(qAbs(drawn.width() - c.Drawn.width()) + qAbs(drawn.height() - c.Drawn.height()), 2)
            << drawn.width() << "x" << drawn.height();
    }
}

TEST_F(Startup, StoredSettingsAreApplied) {
    // Every key of a section is set away from its default, so each expectation below can only hold
    // if that key was read.
    WriteListIni(
        "[7]\r\nRealSize=1\r\nRandomOrder=1\r\nCaptionVisible=0\r\nLoadingVisible=0\r\n"
        "CaptionFontName=Courier\r\nCaptionFontColor=255\r\nCaptionFontSize=12\r\nCaptionFontStyle=2\r\n"
        "ImageWidth=200\r\nImageHeight=300\r\nFrameWidth=3\r\nMaxBlendValue=128\r\nFrameColor=65280\r\n"
        "Interval=45\r\nTop=70\r\nLeft=80\r\n");
    Start();
    ASSERT_EQ(Program().WindowList.size(), 1);
    TForm1* w = Program().WindowList.first();
    EXPECT_TRUE(w->RealSize);
    EXPECT_TRUE(w->Commands().aRealSize->isChecked());
    EXPECT_TRUE(w->RandomOrder);
    EXPECT_TRUE(w->Commands().aRandomOrder->isChecked());
    EXPECT_FALSE(w->CaptionVisible);
    EXPECT_FALSE(w->LoadingVisible);
    EXPECT_EQ(w->Label1->FontColor(), 255);
    EXPECT_EQ(w->Label3->FontColor(), clBlack);
    EXPECT_EQ(w->Label1->font().pointSize(), 12);
    // CaptionFontStyle 2 gives italic without bold, as these expectations show.
    EXPECT_TRUE(w->Label1->font().italic());
    EXPECT_FALSE(w->Label1->font().bold());
    // Label3 follows Label1's font size while keeping its own colour.
    EXPECT_EQ(w->Label3->font().pointSize(), 12);
    EXPECT_EQ(w->Image1->size(), QSize(200, 300));
    // MaxSize is the longer side of the stored box: the larger of 200 and 300.
    EXPECT_EQ(w->MaxSize, 300);
    EXPECT_EQ(w->FrameWidth(), 3);
    EXPECT_EQ(w->Image1->pos(), QPoint(4, 4));
    // With FrameWidth 3 the inset is 4 on each side: 200 + 8 = 208 and 300 + 8 = 308.
    EXPECT_EQ(w->Shape1->size(), QSize(208, 308));
    EXPECT_EQ(w->MaxBlendValue, 128);
    EXPECT_EQ(w->AlphaBlendValue(), 128);
    // Opacity is the blend value scaled to 0..1, here 128 / 255, about 0.502.
    EXPECT_DOUBLE_EQ(w->windowOpacity(), 128 / 255.0);
    EXPECT_EQ(w->Shape1->BrushColor(), 65280);
    EXPECT_EQ(w->WebTimer->Interval(), 45000);
    // Left becomes x and Top becomes y, so Left=80 and Top=70 give (80, 70).
    EXPECT_EQ(w->pos(), QPoint(80, 70));
}

TEST_F(Startup, SettingsAppliedToARunningWindowReplaceItsOwn) {
    WriteListIni("[1]\r\nStayOnTop=1\r\nImageWidth=200\r\nImageHeight=100\r\n");
    Start();
    TForm1* w = Program().WindowList.first();
    ASSERT_TRUE(w->OnTop());
    // StayOnTop is left unset in this TWindowSettings. Applying it turns on-top off, so the whole
    // settings object replaces the window's own settings, not only the fields that were set.
    TWindowSettings s;
    s.ImageWidth = 150;
    s.ImageHeight = 250;
    s.FrameWidth = 5;
    s.MaxBlendValue = 90;
    s.Interval = 60;
    s.Top = 33;
    s.Left = 44;
    w->ApplySettings(s);
    EXPECT_FALSE(w->OnTop());
    EXPECT_FALSE(w->Commands().aStayonTop->isChecked());
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(w->Image1->size(), QSize(150, 250));
    EXPECT_EQ(w->MaxSize, 250);
    // FrameWidth 5 means an inset of 6 on each side: 150 + 12 = 162 and 250 + 12 = 262.
    EXPECT_EQ(w->Shape1->size(), QSize(162, 262));
    EXPECT_EQ(w->AlphaBlendValue(), 90);
    EXPECT_EQ(w->WebTimer->Interval(), 60000);
    EXPECT_EQ(w->pos(), QPoint(44, 33));
    TIniFile list(dataDir + "list.ini");
    // The applied settings are also written to the window's section, with on-top stored as "0".
    EXPECT_EQ(list.ReadString("1", "StayOnTop", ""), "0");
    EXPECT_EQ(list.ReadString("1", "ImageWidth", ""), "150");
}

TEST_F(Startup, TheFirstWindowMayGoLikeAnyOther) {
    WriteListIni("[1]\r\n[2]\r\n");
    Start();
    ASSERT_EQ(Program().WindowList.first(), Program().Form1);
    TForm1* second = Program().WindowList.at(1);
    // Deleting the first window clears Form1 and removes the window from WindowList, so later code
    // must handle a null Form1.
    delete Program().WindowList.first();
    EXPECT_EQ(Program().Form1, nullptr);
    EXPECT_EQ(Program().WindowList, QList<TForm1*>{second});
}

TEST_F(Startup, ALongSectionNameIsTheWindowsIdAndGainsNoSecondSection) {
    // A 300-character name checks that an ID is not cut or replaced when it is long.
    const QString name = QString(300, 'w');
    WriteListIni("[" + name.toUtf8() + "]\r\nImageWidth=200\r\n");
    Start();
    ASSERT_EQ(Program().WindowList.size(), 1);
    EXPECT_EQ(Program().WindowList.first()->ID, name);
    // One section remains after the restore writes to it, so the long name is used as the section
    // key unchanged.
    EXPECT_EQ(TIniFile(dataDir + "list.ini").ReadSections(), QStringList{name});
}

TEST_F(Startup, AWindowOnTopStaysOnTopAndIsStoredSo) {
    WriteListIni("[1]\r\nStayOnTop=1\r\n[2]\r\n");
    Start();
    ASSERT_EQ(Program().WindowList.size(), 2);
    TForm1* top = Program().WindowList.at(0);
    EXPECT_TRUE(top->OnTop());
    EXPECT_TRUE(top->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(top->Commands().aStayonTop->isChecked());
    EXPECT_TRUE(top->isVisible());
    EXPECT_FALSE(Program().WindowList.at(1)->OnTop());
    EXPECT_FALSE(Program().WindowList.at(1)->Commands().aStayonTop->isChecked());
    TIniFile list(dataDir + "list.ini");
    EXPECT_EQ(list.ReadString("1", "StayOnTop", ""), "1");
    EXPECT_FALSE(list.ValueExists("2", "StayOnTop"));
}

TEST_F(Startup, AFrameFolderThatIsGoneGivesThePlainFrameAndStaysStored) {
    // Writes one tile for each frame part into Glass, so that folder counts as a complete frame
    // and Gone does not exist.
    for (int i = 0; i < FramePartCount; ++i) {
        QImage tile(8, 8, QImage::Format_RGB32);
        tile.fill(Qt::darkGreen);
        testsupport::WriteBytes(Pictures() + "/Glass/" + FrameTileName(TFramePart(i)),
                                testsupport::ImageToJpeg(tile, 90));
    }
    WriteListIni(
        ("[1]\r\nImageFrame=" + Pictures() + "/Gone\r\n[2]\r\nImageFrame=" + Pictures() + "/Glass\r\n")
            .toUtf8());
    Start();
    ASSERT_EQ(Program().WindowList.size(), 2);
    // A missing frame folder leaves ImageFrame empty in memory, while list.ini keeps the stored
    // path for a later start where the folder may exist again.
    EXPECT_EQ(Program().WindowList.at(0)->ImageFrame(), "");
    EXPECT_EQ(Program().WindowList.at(1)->ImageFrame(), Pictures() + "/Glass");
    TIniFile list(dataDir + "list.ini");
    EXPECT_EQ(list.ReadString("1", "ImageFrame", ""), Pictures() + "/Gone");
}

TEST_F(Startup, ThePlaylistFileIsReadWithItsAge) {
    WriteListIni("[9]\r\n");
    WritePlayListFile("9", {"/nowhere/a.jpg", "/nowhere/b.jpg"});
    Start();
    TForm1* w = Program().WindowList.first();
    EXPECT_EQ(w->PlayList, QStringList({"/nowhere/a.jpg", "/nowhere/b.jpg"}));
    // PlayListTime holds the playlist file's age as dosdatetime::FileAge reports it.
    EXPECT_EQ(w->PlayListTime, dosdatetime::FileAge(dataDir + "Lists/9.lst"));
}

TEST_F(Startup, TheFirstPictureIsFittedIntoTheStoredBox) {
    // The first step starts its loader during the restore; the stored size must already count.
    WritePicture(Pictures() + "/wide.bmp", 800, 400, Qt::darkGreen);
    WriteListIni("[1]\r\nImageWidth=150\r\nImageHeight=100\r\n");
    WritePlayListFile("1", {Pictures() + "/wide.bmp"});
    Start();
    TForm1* w = Program().WindowList.first();
    WaitForLoad(w);
    EXPECT_FALSE(w->IsEmpty);
    EXPECT_EQ(w->Image1->size(), QSize(150, 75));
    EXPECT_EQ(w->Image1->Picture().size(), QSize(150, 75));
    TIniFile list(dataDir + "list.ini");
    EXPECT_EQ(list.ReadInteger("1", "ImageWidth", 0), 150);
    EXPECT_EQ(list.ReadInteger("1", "ImageHeight", 0), 75);
}

TEST_F(Startup, AnUnreadablePlaylistIsReportedAndTheOtherWindowsComeUp) {
    WriteListIni("[1]\r\nLeft=30\r\n[2]\r\n");
    // A folder in place of playlist 1 gives one message. Window 1 still gets its settings, and
    // window 2 loads normally.
    QDir().mkpath(dataDir + "Lists/1.lst"); // a folder where the file should be: it cannot be read
    WritePlayListFile("2", {"/nowhere/b.jpg"});
    Start();
    ASSERT_EQ(Program().WindowList.size(), 2);
    EXPECT_EQ(messages.size(), 1) << messages.join("\n").toStdString();
    EXPECT_TRUE(Program().WindowList.at(0)->isVisible());
    EXPECT_TRUE(Program().WindowList.at(0)->PlayList.isEmpty());
    EXPECT_EQ(Program().WindowList.at(0)->pos(), QPoint(30, 0)) << "its settings apply all the same";
    EXPECT_TRUE(Program().WindowList.at(1)->isVisible());
    EXPECT_EQ(Program().WindowList.at(1)->PlayList, QStringList({"/nowhere/b.jpg"}));
}

// Settings and playlist files of a gigabyte (sparse) are refused unread, and whatever the program
// then does, they stay as they are.
TEST_F(Startup, FilesTooLargeToReadAreReportedAndNeverWrittenOver) {
    // resize to 1 << 30 grows the file to one gigabyte past its short head without writing the
    // rest. The size alone is enough to make the program refuse it.
    const auto grow = [](const QString& path, const QByteArray& head) {
        testsupport::WriteBytes(path, head);
        QFile file(path);
        ASSERT_TRUE(file.resize(qint64(1) << 30));
    };
    const QString playList = dataDir + "Lists/1.lst";
    WriteListIni("[1]\r\nLeft=30\r\n");
    grow(playList, "/p/first.jpg\r\n");
    Start();
    ASSERT_EQ(Program().WindowList.size(), 1);
    TForm1* w = Program().WindowList.first();
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(playList)) << messages[0].toStdString();
    EXPECT_TRUE(w->PlayList.isEmpty());
    const QString picture = Pictures() + "/a.bmp";
    WritePicture(picture, 40, 30, Qt::red);
    // Both ways of changing the playlist throw EInOutError rather than replace a file that was
    // never read, and the size check after them confirms the file was not touched.
    EXPECT_THROW(w->AddToPlayList({picture}), EInOutError);
    EXPECT_THROW(w->SetSource(picture), EInOutError);
    EXPECT_EQ(QFileInfo(playList).size(), qint64(1) << 30);
    // The program is restarted by the fixture before the same check is repeated on list.ini.
    Restart();

    // The same for list.ini: nothing is read from it, every setting written is refused, the file stays.
    const QString listIni = dataDir + "list.ini";
    grow(listIni, "[1]\r\nLeft=30\r\n");
    messages.clear();
    Start();
    ASSERT_EQ(Program().WindowList.size(), 1);
    EXPECT_TRUE(Program().WindowList.first()->isVisible());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages[0].contains(listIni)) << messages.join("\n").toStdString();
    // The message names the file and says it is too large. The first 14 bytes read back afterwards
    // show its head is intact.
    EXPECT_TRUE(messages[0].contains("too large")) << messages[0].toStdString();
    EXPECT_EQ(QFileInfo(listIni).size(), qint64(1) << 30);
    QFile file(listIni);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(14), QByteArray("[1]\r\nLeft=30\r\n"));
}

// Hand-edited or corrupted settings at the ends of the integer range.
TEST_F(Startup, SizesBeyondTheScreenAreBroughtWithinItAndNotWrittenBack) {
    // Extreme values at both ends of the int range, for sizes, frame width, place and font size.
    WriteListIni("[1]\r\nImageWidth=2147483647\r\nImageHeight=2147483647\r\nFrameWidth=2147483647\r\n"
                 "Left=-2147483648\r\nTop=2147483647\r\nCaptionFontSize=2147483647\r\n");
    const QByteArray stored = testsupport::ReadBytes(dataDir + "list.ini");
    Start();
    ASSERT_EQ(Program().WindowList.size(), 1);
    TForm1* w = Program().WindowList.first();
    // The virtual geometry of the primary screen is the limit the sizes are clamped to.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    EXPECT_LE(w->Image1->width(), desktop.width());
    EXPECT_LE(w->Image1->height(), desktop.height());
    // The frame around the picture, the caption below it: a few screens at most, never millions of pixels.
    EXPECT_LE(w->width(), 3 * desktop.width());
    EXPECT_LE(w->height(), 3 * desktop.height());
    EXPECT_GE(w->FrameWidth(), 0);
    // The allowed place reaches one desktop width left and one desktop height up from the
    // desktop's top left, down to its bottom right, so a window may hang partly off screen but not
    // millions of pixels away.
    EXPECT_TRUE(QRect(desktop.topLeft() - QPoint(desktop.width(), desktop.height()), desktop.bottomRight())
                    .contains(w->pos()))
        << w->pos().x() << "," << w->pos().y();
    // The clamped values apply only to what is shown. list.ini stays byte for byte as written, and
    // no message is raised.
    EXPECT_EQ(testsupport::ReadBytes(dataDir + "list.ini"), stored);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
}

// A start on a smaller desktop (an undocked laptop, a remote session) shows a stored box fitted
// inside it with its shape, and stores what the stored box shows; a larger desktop later shows the
// stored box again. The offscreen desktop is 800 x 800.
TEST_F(Startup, AStoredBoxLargerThanTheDesktopIsShownInsideItAndStaysStored) {
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // The test relies on the desktop being narrower than the stored 2400-pixel box.
    ASSERT_LT(desktop.width(), 2400);
    WritePicture(Pictures() + "/wide.bmp", 1600, 900, Qt::darkGreen);
    WriteListIni(
        "[1]\r\nImageWidth=2400\r\nImageHeight=1300\r\n[2]\r\nImageWidth=2400\r\nImageHeight=1300\r\n");
    WritePlayListFile("1", {Pictures() + "/wide.bmp"});
    Start();
    ASSERT_EQ(Program().WindowList.size(), 2);
    TForm1* playing = Program().WindowList.at(0);
    TForm1* empty = Program().WindowList.at(1);
    // For an 800 x 800 desktop the width limits the box: 800 wide and about 800 * 1300 / 2400 =
    // 433 high, which keeps the 2400:1300 shape.
    const QSize inside = FitBoxInside({2400, 1300}, desktop.size());
    EXPECT_NEAR(double(inside.width()) / inside.height(), 2400.0 / 1300, 0.01) << "its shape";
    EXPECT_EQ(empty->Image1->size(), inside);
    EXPECT_EQ(empty->MaxSize, qMax(inside.width(), inside.height()));
    WaitForLoad(playing);
    ASSERT_FALSE(playing->IsEmpty);
    // The loaded 1600 x 900 picture is fitted to the shown box's longer side, 800, giving 800 x
    // 450.
    EXPECT_EQ(playing->Image1->size(), FitPictureSize(1600, 900, qMax(inside.width(), inside.height())));
    TIniFile list(dataDir + "list.ini");
    EXPECT_EQ(list.ReadInteger("2", "ImageWidth", 0), 2400);
    EXPECT_EQ(list.ReadInteger("2", "ImageHeight", 0), 1300);
    // What the stored box shows of this picture, as a desktop large enough stores it.
    EXPECT_EQ(list.ReadInteger("1", "ImageWidth", 0), 2400);
    // What the stored box shows of the picture: fitted to a longer side of 2400, 1600 x 900
    // becomes 2400 x 1350. This is stored, not the smaller size shown on screen.
    EXPECT_EQ(list.ReadInteger("1", "ImageHeight", 0), 1350);

    // The restore on a desktop large enough: the stored box as it is.
    empty->ApplySettings(TWindowSettings::Read(list, "2"), QRect(0, 0, 3840, 2160));
    EXPECT_EQ(empty->Image1->size(), QSize(2400, 1300));
    EXPECT_EQ(empty->MaxSize, 2400);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
}

// Once the user sets a size (a corner resize sets MaxSize), that size is the one stored.
TEST_F(Startup, AfterTheUserSetsASizeTheSizeShownIsStored) {
    WritePicture(Pictures() + "/wide.bmp", 1600, 900, Qt::darkGreen);
    WriteListIni("[1]\r\nImageWidth=2400\r\nImageHeight=1300\r\n");
    WritePlayListFile("1", {Pictures() + "/wide.bmp"});
    Start();
    TForm1* w = Program().WindowList.first();
    WaitForLoad(w);
    // Setting MaxSize and normalizing stands for a corner resize. 1600 x 900 fitted to 400 gives
    // 400 x 225, which now replaces the stored box.
    w->MaxSize = 400;
    w->NormalizeImage(w);
    EXPECT_EQ(w->Image1->size(), QSize(400, 225));
    TIniFile list(dataDir + "list.ini");
    EXPECT_EQ(list.ReadInteger("1", "ImageWidth", 0), 400);
    EXPECT_EQ(list.ReadInteger("1", "ImageHeight", 0), 225);
}

// A picture that fits to the size the section holds leaves list.ini as it is: no rewrite, no sync.
TEST_F(Startup, APictureOfTheStoredSizeWritesNothing) {
    WritePicture(Pictures() + "/a.bmp", 300, 200, Qt::darkGreen);
    WritePicture(Pictures() + "/b.bmp", 600, 400, Qt::darkRed);
    WriteListIni("[1]\r\nImageWidth=150\r\nImageHeight=100\r\n");
    WritePlayListFile("1", {Pictures() + "/a.bmp", Pictures() + "/b.bmp"});
    Start();
    TForm1* w = Program().WindowList.first();
    WaitForLoad(w);
    // Reads the inode number of list.ini. A change would reveal a replacement by a new file, even
    // if the new file had the same bytes.
    const auto inode = [this] {
        struct stat st {};
        return ::stat(QFile::encodeName(dataDir + "list.ini").constData(), &st) == 0 ? st.st_ino : 0;
    };
    const ino_t before = inode();
    const QByteArray bytes = testsupport::ReadBytes(dataDir + "list.ini");
    // The timer step moves to b.bmp. 600 x 400 fitted to MaxSize 150 gives 150 x 100, the same as
    // a.bmp, so nothing needs storing.
    w->WebTimerTimer();
    WaitForLoad(w);
    ASSERT_EQ(w->CurPlayCount, 1);
    w->NormalizeImage(w);
    EXPECT_EQ(testsupport::ReadBytes(dataDir + "list.ini"), bytes);
    EXPECT_EQ(inode(), before) << "list.ini was replaced";
}

// A named pipe where list.ini or a playlist should be would block the start for ever.
TEST_F(Startup, PipesInPlaceOfTheFilesAreRefusedWithoutWaiting) {
    WriteListIni("[1]\r\nLeft=30\r\n");
    QDir().mkpath(dataDir + "Lists");
    // A named pipe in the playlist's place would make a plain open wait for a writer.
    testsupport::MakeFifo(dataDir + "Lists/1.lst");
    {
        // The watchdog is scoped around Start only and reports through Fired whether the start
        // blocked on the pipe.
        testsupport::PipeWatchdog watchdog(dataDir + "Lists/1.lst");
        Start();
        EXPECT_FALSE(watchdog.Fired()) << "the start waited on the playlist pipe";
    }
    ASSERT_EQ(Program().WindowList.size(), 1);
    EXPECT_TRUE(Program().WindowList.first()->isVisible());
    EXPECT_TRUE(Program().WindowList.first()->PlayList.isEmpty());
    // The pipe is refused with one message, and the window comes up with an empty playlist.
    EXPECT_EQ(messages.size(), 1) << messages.join("\n").toStdString();
}

TEST_F(Startup, APipeInPlaceOfListIniStartsTheFirstRunWindow) {
    QDir().mkpath(dataDir);
    // With list.ini a pipe, there are no sections to read, so the first-run window appears.
    testsupport::MakeFifo(dataDir + "list.ini");
    {
        testsupport::PipeWatchdog watchdog(dataDir + "list.ini");
        Start();
        EXPECT_FALSE(watchdog.Fired()) << "the start waited on the list.ini pipe";
    }
    ASSERT_EQ(Program().WindowList.size(), 1);
    EXPECT_TRUE(Program().WindowList.first()->isVisible());
    EXPECT_FALSE(QFileInfo(dataDir + "list.ini").isFile()) << "the pipe is not replaced";
}

TEST_F(Startup, NewIDsNeverClashWithTheWindowsInUse) {
    WriteListIni("[1]\r\n[2]\r\n");
    Start();
    // 200 draws make a clash with the two IDs in use very likely to show up if NewWindowID ignored
    // them.
    for (int i = 0; i < 200; ++i) {
        const QString id = NewWindowID();
        EXPECT_NE(id, "1");
        EXPECT_NE(id, "2");
    }
}

TEST_F(Startup, EveryActionOfTheFormIsThereUnderItsName) {
    Start();
    TForm1* w = Program().Form1;
    const struct {
        const char* name;
        const char* caption;
        bool enabled;
    } actions[] = {
        {"aNewPic", "New from image(s)", true},
        {"aSetImage", "Set to image(s)", true},
        {"aCloseAll", "Close all", true},
        {"aRemove", "Remove", true},
        {"aOpenLst", "Open list-file", false}, // hidden, which leaves it disabled
        {"aEditLabel", "Edit label", false},
        {"aShowOne", "Show one on/off", false},
        {"aRealSize", "Set real size on/off", true},
        {"aStayonTop", "Stay on top on/off", true},
        {"aRandomOrder", "Random order on/off", true},
        {"aAddToList", "Add image(s)", true},
        {"aNewFolder", "New window from folder", true},
        {"aSetDirectory", "Set folder", true},
        {"aAddDirToList", "Add folder to list", true},
        {"aAbout", "About...", false}, // until the dialogs are made
        {"aSetScript", "Set script", true},
        {"aAddScript", "Add script", true},
        {"aNewScript", "New script", true},
        {"aProperties", "Window properties...", false},
        {"aEditScript", "Edit script...", true},
        {"aPause", "Pause slideshow", true},
        {"aPlay", "Start slideshow", true},
        {"aNext", "Next item", true},
        {"aPrevious", "Previous image", true},
        {"aCopyImageURL", "Copy image URL", true},
        {"aCopyPageURL", "Copy page URL", true},
        {"aCopyImage", "Copy image", true},
        {"aCopyImageWithFrame", "Copy image with frame", true},
        {"aOptions", "Options...", false},
    };
    // Each action is found by its object name and checked for its caption and enabled state. None
    // of them may carry a keyboard shortcut.
    for (const auto& a : actions) {
        auto* action = w->findChild<QAction*>(a.name);
        ASSERT_TRUE(action) << a.name;
        EXPECT_EQ(action->text(), a.caption) << a.name;
        EXPECT_EQ(action->isEnabled(), a.enabled) << a.name;
        EXPECT_TRUE(action->shortcut().isEmpty()) << a.name;
    }
    // These three actions are hidden as well as disabled.
    for (const char* hidden : {"aOpenLst", "aEditLabel", "aShowOne"})
        EXPECT_FALSE(w->findChild<QAction*>(hidden)->isVisible()) << hidden;
    for (const char* component : {"Shape1", "Image1", "Label1", "Label3", "lLoading", "Edit1", "PopupMenu1",
                                  "ActionManager1", "pmDrop", "WebTimer", "OpenDialog", "OpenDirDialog"})
        EXPECT_TRUE(w->findChild<QObject*>(component)) << component;
    // Show-one mode's timer is the program's: the first window may be removed while it runs.
    EXPECT_EQ(w->EnumTimer, TForm1::ShowOneTimer());
    EXPECT_FALSE(w->EnumTimer->Enabled());
    EXPECT_EQ(w->EnumTimer->Interval(), 5000);
    EXPECT_FALSE(w->Edit1->isVisible());
}

// The context menu's entries, top to bottom, with their sub-menus.
QStringList MenuLines(const QMenu* menu, const QString& indent = "") {
    // Walks the menu's actions in order. A separator becomes "-", and each sub-menu's entries
    // follow their parent entry, indented two more spaces for each level.
    QStringList lines;
    for (const QAction* entry : menu->actions()) {
        if (entry->isSeparator()) {
            lines << indent + "-";
            continue;
        }
        lines << indent + entry->text();
        if (entry->menu())
            lines << MenuLines(entry->menu(), indent + "  ");
    }
    return lines;
}

TEST_F(Startup, TheContextMenuInItsOrder) {
    Start();
    const QStringList expected = {"Window properties...",
                                  "-",
                                  "Set current window",
                                  "  To image(s)",
                                  "  To folder",
                                  "  To script",
                                  "Add to list",
                                  "  Image(s)",
                                  "  Folder",
                                  "  Script(s)",
                                  "New window",
                                  "  From image(s)",
                                  "  From folder",
                                  "  From script(s)",
                                  "-",
                                  "Play control...",
                                  "  Start slideshow",
                                  "  Pause slideshow",
                                  "  Next item",
                                  "  Previous image",
                                  "Copy...",
                                  "  Copy image URL",
                                  "  Copy page URL",
                                  "  Copy image",
                                  "  Copy image with frame",
                                  "-",
                                  "Remove",
                                  "Open list-file",
                                  "Edit label",
                                  "Show one on/off",
                                  "Set real size on/off",
                                  "Stay on top on/off",
                                  "Random order on/off",
                                  "Edit script...",
                                  "-",
                                  "Options...",
                                  "About...",
                                  "Close all"};
    // Compares the full tree of the context menu and the drop menu, so any reordering, new entry
    // or renamed caption fails here.
    EXPECT_EQ(MenuLines(Program().Form1->Commands().PopupMenu1), expected);
    EXPECT_EQ(MenuLines(Program().Form1->Commands().pmDrop),
              QStringList({"Replace", "Add to list", "New", "-", "Cancel"}));
}

TEST_F(Startup, SectionNamesThatAreNoIDsNeverNameAFileOutsideTheLists) {
    // A hand-edited list.ini whose sections point out of the lists folder, beside a drawn ID.
    const QString outside = qEnvironmentVariable("XDG_DATA_HOME") + "/Korvest/outside.lst";
    const QString picture = Pictures() + "/a.bmp";
    WritePicture(picture, 40, 30, Qt::red);
    testsupport::WriteBytes(outside, picture.toUtf8() + "\r\n");
    // Two section names shaped like paths stand beside a normal ID, 7. The file at outside is what
    // ../../outside would name if the ID were joined to the lists folder unchecked.
    WriteListIni("[../../outside]\r\n[/tmp/x]\r\n[7]\r\n");
    WritePlayListFile("7", {picture});
    Start();
    ASSERT_EQ(Program().WindowList.size(), 3);
    // The ID is kept exactly as the section names it, but the file outside is never loaded as its
    // playlist.
    TForm1* hostile = Program().WindowList.at(0);
    EXPECT_EQ(hostile->ID, "../../outside");
    EXPECT_TRUE(Program().WindowList.at(1)->PlayList.isEmpty());
    EXPECT_EQ(Program().WindowList.at(2)->ID, "7");
    EXPECT_EQ(Program().WindowList.at(2)->PlayList, QStringList{picture});
    for (TForm1* w : Program().WindowList)
        WaitForLoad(w);
    EXPECT_TRUE(hostile->PlayList.isEmpty()) << "the file outside the lists folder is not read";
    EXPECT_TRUE(hostile->IsEmpty);
    EXPECT_FALSE(Program().WindowList.at(2)->IsEmpty);

    // Its playlist is written inside the lists folder, the file outside stays as it was.
    chosenFiles = {picture};
    // With chosenFiles set to the picture, triggering aAddToList writes a new playlist for this
    // window, and no message is raised.
    hostile->Commands().aAddToList->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    EXPECT_EQ(testsupport::ReadBytes(outside), picture.toUtf8() + "\r\n");
    // The playlist path stays directly inside Lists whatever the section name holds.
    EXPECT_EQ(QFileInfo(hostile->PlayListFile()).absolutePath(), dataDir + "Lists");
    EXPECT_EQ(LoadPlayList(hostile->PlayListFile()), QStringList{picture});
    // Its settings stay in its own section.
    EXPECT_EQ(TIniFile(dataDir + "list.ini").ReadSections(), QStringList({"../../outside", "/tmp/x", "7"}));
}

// Close all ends the application's event loop for good: an exit outside exec() makes every later
// event loop of the process return at once. So it runs in a child of this test program.
TEST(StartupInAChild, CloseAllEndsTheProgramWithoutWritingAnything) {
    // Inside the child this wrapper skips itself, so only the fixture test below runs there.
    if (childprocess::IsChild())
        GTEST_SKIP();
    QProcess child;
    // Runs only the named Startup test in a child process, waits up to two minutes, and judges it
    // by exit status, exit code and gtest's pass line in the joined output.
    childprocess::Start(child, QStringLiteral("Startup.CloseAllEndsTheProgramWithoutWritingAnything"));
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
}

TEST_F(Startup, CloseAllEndsTheProgramWithoutWritingAnything) {
    // Outside the child this test is skipped, so it never ends the event loop of the main test
    // run.
    if (!childprocess::IsChild())
        GTEST_SKIP() << "runs in the child of StartupInAChild.CloseAllEndsTheProgramWithoutWritingAnything";
    WriteListIni("[1]\r\nLeft=5\r\n");
    Start();
    const QByteArray before = testsupport::ReadBytes(dataDir + "list.ini");
    const QStringList files = QDir(dataDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Close all must end the program without storing anything: list.ini keeps its bytes, and the
    // data folder keeps the same entries.
    Program().Form1->Commands().aCloseAll->trigger();
    EXPECT_TRUE(Program().MainForm->Closed());
    EXPECT_EQ(testsupport::ReadBytes(dataDir + "list.ini"), before);
    EXPECT_EQ(QDir(dataDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), files);
}

} // namespace
