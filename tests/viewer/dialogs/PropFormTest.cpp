/*
 * Drives the window properties dialog TPropForm inside a started viewer, with the modal-form, font
 * and colour hooks replaced so that a test can inspect and change the shown form and end it with
 * Save, Cancel or the close box. The PropDialog fixture builds a Frames folder, creates the form,
 * starts one window from a list.ini section and opens the form through the window's Properties
 * command. The tests check what the form reads from the window at opening, what it previews on the
 * window while open, and what the window, its list.ini section and its playlist file hold after
 * each ending. Two parameter tables cover the endings and putting previews back on Cancel. The
 * remaining tests cover saving a dropped playlist, a picture loaded mid-dialog, a failed playlist
 * write, and the frame page while the form is hidden.
 */
#include "PropForm.h"

#include "ModalFormSeam.h"
#include "PickerSeams.h"
#include "ViewerFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

namespace {

using viewertest::ViewerProcess;
using viewertest::WaitFor;
using viewertest::WritePicture;

// Tells the modal handler how to end the form: Button1 for Save, Button2 for Cancel, close() for
// the close box.
enum class TEnd { Save, Cancel, CloseBox };

// The properties dialog made as at start-up, over a Frames folder of the test: "Gold" with its
// four corner tiles, "Wood" without any. The dialog is shown, changed by the test and ended as it says.
class PropDialog : public ViewerProcess {
protected:
    // Gold gets four 30×30 corner pictures, and the tests later expect 30 as its frame width; Wood
    // is an empty folder. The form is created and its frame list loaded before any window starts,
    // and the tests take row 0 to be Gold.
    void SetUp() override {
        ViewerProcess::SetUp();
        frames = framesDir.filePath("Frames");
        for (const char* corner : {"TopLeft", "TopRight", "BotLeft", "BotRight"})
            WritePicture(frames + "/Gold/" + corner + ".jpg", 30, 30, Qt::yellow);
        QDir().mkpath(frames + "/Wood");
        Program().PropForm = std::make_unique<TPropForm>();
        Program().PropForm->FramesFolder = frames;
        Program().PropForm->LoadFrameList();
        // Runs in place of the modal loop: it shows the form, hands it to the test's opened
        // callback, ends it as end says and returns form.result() to the caller. The previous
        // handler is kept so that TearDown can put it back.
        previousForm = SetModalFormHandler([this](const TModalFormRequest& request) {
            auto& form = static_cast<TPropForm&>(*request.Form);
            form.show();
            opened(form);
            switch (end) {
            case TEnd::Save:
                form.Button1->click();
                break;
            case TEnd::Cancel:
                form.Button2->click();
                break;
            case TEnd::CloseBox:
                form.close();
                break;
            }
            return form.result();
        });
        // The pickers return chosenFont and chosenColor without showing a dialog; both start empty
        // unless a test sets them.
        previousFont = SetFontDialogHandler([this](const TFontDialogRequest&) { return chosenFont; });
        previousColor = SetColorDialogHandler([this](const TColorDialogRequest&) { return chosenColor; });
    }
    // The hooks are set through free functions, so each is put back before the base teardown,
    // leaving later tests with the handlers they expect.
    void TearDown() override {
        SetModalFormHandler(previousForm);
        SetFontDialogHandler(previousFont);
        SetColorDialogHandler(previousColor);
        ViewerProcess::TearDown();
    }
    // One window "7" with a picture, its section holding keys as well.
    TForm1* StartWindow(const QByteArray& keys = "") {
        // The section sets Interval 30, FrameWidth 8 and MaxBlendValue 200, and the checks use
        // these as the values at opening: a 30000 ms timer, width 8 and opacity 200.
        picture = Pictures() + "/a.bmp";
        WritePicture(picture, 200, 150, Qt::darkBlue);
        WritePlayListFile("7", {picture});
        WriteListIni("[7]\r\nInterval=30\r\nFrameWidth=8\r\nMaxBlendValue=200\r\n" + keys);
        Start();
        EXPECT_EQ(Program().WindowList.size(), 1);
        TForm1* w = Program().WindowList.first();
        WaitForLoad(w);
        return w;
    }
    // end and opened are set before the command is triggered, because the handler reads them while
    // trigger() runs. Once trigger returns, the form must be hidden and no longer tied to any
    // window.
    void Open(TForm1* w, TEnd how, std::function<void(TPropForm&)> change) {
        end = how;
        opened = std::move(change);
        ASSERT_TRUE(w->Commands().aProperties->isEnabled());
        w->Commands().aProperties->trigger();
        EXPECT_FALSE(Program().PropForm->isVisible());
        EXPECT_EQ(Program().PropForm->SourceForm(), nullptr);
    }
    QByteArray ListIniBytes() const { return testsupport::ReadBytes(dataDir + "list.ini"); }
    // Reads the section back from list.ini on disk, so the checks see only what was written.
    TWindowSettings Stored() const { return TWindowSettings::Read(TIniFile(dataDir + "list.ini"), "7"); }

    QTemporaryDir framesDir;
    QString frames;
    QString picture;
    std::optional<QFont> chosenFont;
    std::optional<QColor> chosenColor;
    TEnd end = TEnd::Cancel;
    std::function<void(TPropForm&)> opened;

private:
    TModalFormHandler previousForm;
    TFontDialogHandler previousFont;
    TColorDialogHandler previousColor;
};

TEST_F(PropDialog, OpeningFillsItFromTheWindowMarksItAndHidesThePanel) {
    TForm1* w = StartWindow("RandomOrder=1\r\nImageFrame=" + QByteArray() + "\r\n");
    // Gold is applied after start, so the window shows it even though the section's ImageFrame key
    // is empty.
    w->SetImageFrame(frames + "/Gold");
    // 44600 ms is 44.6 s, and the form must show the interval as the whole number 45.
    w->WebTimer->SetInterval(44600);
    Program().PultForm->show();
    // While the form is open the panel is hidden and the window's outline is clHighlight; after
    // Cancel the outline is back to clBlack.
    Open(w, TEnd::Cancel, [&](TPropForm& f) {
        EXPECT_FALSE(Program().PultForm->isVisible());
        EXPECT_EQ(w->Shape1->PenColor(), clHighlight);
        EXPECT_EQ(f.PageControl1->currentIndex(), 0);
        EXPECT_EQ(f.PlaylistLines(), QStringList{picture});
        EXPECT_EQ(f.eInterval->value(), 45);
        EXPECT_EQ(f.eInterval->text(), "45");
        EXPECT_EQ(f.TrackBar1->value(), 200);
        EXPECT_TRUE(f.cbRandom->isChecked());
        EXPECT_FALSE(f.cbRealSize->isChecked());
        EXPECT_TRUE(f.rbImageFrame->isChecked());
        ASSERT_NE(f.lbFrames->currentItem(), nullptr);
        EXPECT_EQ(f.lbFrames->currentItem()->text(), "Gold");
        // The spin box's text field is read-only, so the interval changes only through its arrows
        // or setValue.
        EXPECT_TRUE(f.eInterval->findChild<QLineEdit*>()->isReadOnly());
        EXPECT_EQ(f.windowTitle(), "Window properties");
        EXPECT_EQ(f.parentWidget(), nullptr);
    });
    EXPECT_EQ(w->Shape1->PenColor(), clBlack);
}

TEST_F(PropDialog, TheBarColoursItsEndsAndPreviewsTheOpacity) {
    TForm1* w = StartWindow();
    const auto colour = [](QLabel* l) {
        return l->palette().color(QPalette::WindowText);
    };
    Open(w, TEnd::Cancel, [&](TPropForm& f) {
        // At 255 Label4 takes the window text colour and Label3 is greyed; at 254 they swap. Each
        // value also shows at once as the window's opacity.
        f.TrackBar1->setValue(255);
        EXPECT_EQ(colour(f.Label4), ColorToQColor(clWindowText));
        EXPECT_EQ(colour(f.Label3), ColorToQColor(clInactiveCaption));
        EXPECT_EQ(w->AlphaBlendValue(), 255);
        f.TrackBar1->setValue(254);
        EXPECT_EQ(colour(f.Label3), ColorToQColor(clWindowText));
        EXPECT_EQ(colour(f.Label4), ColorToQColor(clInactiveCaption));
        EXPECT_EQ(w->AlphaBlendValue(), 254);
    });
    // Cancel puts the opacity back to the section's MaxBlendValue of 200.
    EXPECT_EQ(w->AlphaBlendValue(), 200);
}

// ---- one table: a change, how the dialog ends, the window and its list.ini section after ----

struct DialogCase {
    const char* label;
    QByteArray keys;
    TEnd end;
    // Runs while the form is shown, getting the form, the window and the Frames folder path.
    std::function<void(TPropForm&, TForm1&, const QString& frames)> change;
    // Runs after the form has closed, getting the window, the section as read back from disk and
    // the Frames folder path.
    std::function<void(TForm1&, const TWindowSettings& stored, const QString& frames)> check;
    bool storedUnchanged = false; // list.ini byte for byte as before
};
void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << c.label;
}

class DialogEnds : public PropDialog, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogEnds, LeaveTheWindowAndItsSectionAsTheyShould) {
    const DialogCase& c = GetParam();
    TForm1* w = StartWindow(c.keys);
    // Only keys naming Gold get the real Gold path applied, so the window shows a picture frame at
    // opening.
    if (c.keys.contains("ImageFrame=G"))
        w->SetImageFrame(frames + "/Gold");
    // Snapshots of list.ini and the playlist file, compared afterwards only for rows flagged
    // storedUnchanged.
    const QByteArray before = ListIniBytes();
    const QByteArray playlistBefore = testsupport::ReadBytes(w->PlayListFile());
    chosenFont = QFont("Courier", 14);
    chosenColor = QColor(10, 20, 30);
    Open(w, c.end, [&](TPropForm& f) { c.change(f, *w, frames); });
    c.check(*w, Stored(), frames);
    if (c.storedUnchanged) {
        EXPECT_EQ(ListIniBytes(), before);
        EXPECT_EQ(testsupport::ReadBytes(w->PlayListFile()), playlistBefore);
    }
    // Whichever way the form ends, the window's opacity must equal its MaxBlendValue, whether that
    // value was saved or put back.
    EXPECT_EQ(w->AlphaBlendValue(), w->MaxBlendValue);
    // Any message the viewer showed is collected in messages, and none is expected here.
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
}

const DialogCase dialogCases[] = {
    {"Save: an interval of 45 s", "", TEnd::Save,
     [](TPropForm& f, TForm1&, const QString&) { f.eInterval->setValue(45); },
     [](TForm1& w, const TWindowSettings& s, const QString&) {
         EXPECT_EQ(s.Interval, 45);
         EXPECT_EQ(w.WebTimer->Interval(), 45000);
     }},
    {"Save: the largest interval", "", TEnd::Save,
     [](TPropForm& f, TForm1&, const QString&) { f.eInterval->setValue(99999); },
     [](TForm1& w, const TWindowSettings& s, const QString&) {
         // 99999 s must be stored as 3600 and the timer set to 3600000 ms, so the interval is
         // capped at one hour.
         EXPECT_EQ(s.Interval, 3600);
         EXPECT_EQ(w.WebTimer->Interval(), 3600000);
     }},
    {"Save: opacity, random order, real size, hidden caption and loading label", "", TEnd::Save,
     [](TPropForm& f, TForm1&, const QString&) {
         f.TrackBar1->setValue(120);
         f.cbRandom->setChecked(true);
         f.cbRealSize->setChecked(true);
         f.cbCaptionVisible->setChecked(false);
         f.cbLoadingVisible->setChecked(false);
     },
     [](TForm1& w, const TWindowSettings& s, const QString&) {
         EXPECT_EQ(s.MaxBlendValue, 120);
         EXPECT_EQ(w.MaxBlendValue, 120);
         EXPECT_TRUE(s.RandomOrder && w.RandomOrder && w.Commands().aRandomOrder->isChecked());
         EXPECT_TRUE(s.RealSize && w.RealSize && w.Commands().aRealSize->isChecked());
         EXPECT_FALSE(s.CaptionVisible || w.CaptionVisible);
         EXPECT_FALSE(s.LoadingVisible || w.LoadingVisible);
     }},
    {"Save: a new caption font and frame colour", "", TEnd::Save,
     [](TPropForm& f, TForm1&, const QString&) {
         // Both pickers return the fixture's Courier 14 and RGB(10, 20, 30) without showing a
         // dialog.
         f.Button3Click();
         f.Button4Click();
     },
     [](TForm1& w, const TWindowSettings& s, const QString&) {
         EXPECT_EQ(s.CaptionFont.Name, "Courier");
         EXPECT_EQ(s.CaptionFont.Size, 14);
         EXPECT_EQ(s.CaptionFont.Color, clWhite);
         EXPECT_EQ(w.CaptionFont().Name, "Courier");
         EXPECT_EQ(w.Label3->FontColor(), clBlack);
         EXPECT_EQ(s.FrameColor, QColorToColor(QColor(10, 20, 30)));
         EXPECT_EQ(w.Shape1->BrushColor(), s.FrameColor);
         // Choosing a frame colour leaves the stored frame folder empty.
         EXPECT_EQ(s.ImageFrame, "");
     }},
    {"Save: Simple color stores no frame folder", "ImageFrame=Gold\r\n", TEnd::Save,
     [](TPropForm& f, TForm1& w, const QString&) {
         EXPECT_TRUE(f.rbImageFrame->isChecked());
         f.rbSimple->setChecked(true);
         // Switching to Simple takes the picture frame off the window at once, before the form
         // ends.
         EXPECT_EQ(w.ImageFrame(), "");
     },
     [](TForm1& w, const TWindowSettings& s, const QString&) {
         EXPECT_EQ(s.ImageFrame, "");
         EXPECT_EQ(w.ImageFrame(), "");
     }},
    {"Save: Images frame without a row applied stores the window's frame folder", "ImageFrame=Gold\r\n",
     TEnd::Save, [](TPropForm&, TForm1&, const QString&) {},
     [](TForm1& w, const TWindowSettings& s, const QString& frames) {
         // With no row clicked, Save stores the full path the window shows, not the key's bare
         // "Gold".
         EXPECT_EQ(s.ImageFrame, frames + "/Gold");
         EXPECT_EQ(w.ImageFrame(), frames + "/Gold");
     }},
    {"Save: a clicked frame row", "", TEnd::Save,
     [](TPropForm& f, TForm1& w, const QString& frames) {
         EXPECT_TRUE(f.rbSimple->isChecked());
         f.lbFrames->setCurrentRow(0);
         // Clicking a row selects Images frame and previews that frame on the window straight
         // away.
         f.lbFramesClick();
         EXPECT_TRUE(f.rbImageFrame->isChecked());
         EXPECT_EQ(w.ImageFrame(), frames + "/Gold");
     },
     [](TForm1& w, const TWindowSettings& s, const QString& frames) {
         EXPECT_EQ(s.ImageFrame, frames + "/Gold");
         EXPECT_EQ(w.ImageFrame(), frames + "/Gold");
     }},
    {"Save: Show on top newly checked", "", TEnd::Save,
     [](TPropForm& f, TForm1&, const QString&) { f.cbShowOnTop->setChecked(true); },
     [](TForm1& w, const TWindowSettings& s, const QString&) {
         EXPECT_TRUE(w.OnTop());
         EXPECT_TRUE(w.Commands().aStayonTop->isChecked());
         EXPECT_TRUE(s.StayOnTop);
     }},
    {"Cancel: Show on top newly checked keeps the earlier state", "", TEnd::Cancel,
     [](TPropForm& f, TForm1&, const QString&) { f.cbShowOnTop->setChecked(true); },
     [](TForm1& w, const TWindowSettings&, const QString&) { EXPECT_FALSE(w.OnTop()); }, true},
    {"Cancel: a window on top is off the band while open and back after", "StayOnTop=1\r\n", TEnd::Cancel,
     [](TPropForm&, TForm1& w, const QString&) {
         // While the form is open, the window is not on top and the program's in-memory ini also
         // reads StayOnTop as off; after Cancel the window is on top again and the file on disk
         // never changed.
         EXPECT_FALSE(w.OnTop());
         EXPECT_FALSE(TWindowSettings::Read(*Program().ListIni, "7").StayOnTop);
     },
     [](TForm1& w, const TWindowSettings& s, const QString&) {
         EXPECT_TRUE(w.OnTop());
         EXPECT_TRUE(s.StayOnTop);
     },
     true},
    {"Cancel: font, colour, frame folder, caption and opacity are put back, nothing stored", "", TEnd::Cancel,
     [](TPropForm& f, TForm1& w, const QString& frames) {
         f.Button3Click();
         f.Button4Click();
         f.lbFrames->setCurrentRow(0);
         f.lbFramesClick();
         EXPECT_EQ(w.ImageFrame(), frames + "/Gold");
         f.cbCaptionVisible->setChecked(false);
         EXPECT_FALSE(w.CaptionVisible);
         f.cbLoadingVisible->setChecked(false);
         f.TrackBar1->setValue(50);
         f.eInterval->setValue(300);
         // Whatever this click does to the list, after Cancel the window still has its one
         // picture.
         f.ToolButton5Click();
     },
     [](TForm1& w, const TWindowSettings&, const QString&) {
         // The values at opening: Tahoma caption font, clSilver frame colour, no picture frame and
         // a 30000 ms timer.
         EXPECT_EQ(w.CaptionFont().Name, "Tahoma");
         EXPECT_EQ(w.Shape1->BrushColor(), clSilver);
         EXPECT_EQ(w.ImageFrame(), "");
         EXPECT_TRUE(w.CaptionVisible);
         EXPECT_TRUE(w.LoadingVisible);
         EXPECT_EQ(w.WebTimer->Interval(), 30000);
         EXPECT_EQ(w.PlayList.size(), 1);
     },
     true},
    {"Cancel: the frame width goes back with the picture frame", "ImageFrame=Gold\r\n", TEnd::Cancel,
     [](TPropForm& f, TForm1& w, const QString&) {
         // Changing the width while Gold shows switches the form to Simple and takes Gold off the
         // window at once.
         f.eFrameWidth->setValue(20);
         EXPECT_TRUE(f.rbSimple->isChecked());
         EXPECT_EQ(w.ImageFrame(), "");
         EXPECT_EQ(w.FrameWidth(), 20);
     },
     [](TForm1& w, const TWindowSettings&, const QString& frames) {
         EXPECT_EQ(w.FrameWidth(), 30); // the width of Gold's corner, as at opening
         EXPECT_EQ(w.ImageFrame(), frames + "/Gold");
     },
     true},
    {"Cancel: a previewed picture frame leaves the plain frame's width as it was", "", TEnd::Cancel,
     [](TPropForm& f, TForm1& w, const QString& frames) {
         // The width starts at the section's 8; previewing Gold makes it 30, the size of Gold's
         // corner tiles.
         EXPECT_EQ(w.FrameWidth(), 8);
         f.lbFrames->setCurrentRow(0);
         f.lbFramesClick();
         EXPECT_EQ(w.ImageFrame(), frames + "/Gold");
         EXPECT_EQ(w.FrameWidth(), 30);
     },
     [](TForm1& w, const TWindowSettings& s, const QString&) {
         EXPECT_EQ(w.ImageFrame(), "");
         EXPECT_EQ(w.FrameWidth(), 8);
         EXPECT_EQ(w.Image1->pos(), w.Shape1->pos() + QPoint(9, 9)); // the plain frame's inset
         EXPECT_EQ(s.FrameWidth, 8);
     },
     true},
    {"Close box: a cancel", "", TEnd::CloseBox,
     [](TPropForm& f, TForm1&, const QString&) {
         // The close box must act as Cancel: the colour, opacity and random order all go back.
         f.Button4Click();
         f.TrackBar1->setValue(60);
         f.cbRandom->setChecked(true);
     },
     [](TForm1& w, const TWindowSettings&, const QString&) {
         EXPECT_EQ(w.Shape1->BrushColor(), clSilver);
         EXPECT_FALSE(w.RandomOrder);
     },
     true},
};
INSTANTIATE_TEST_SUITE_P(Table, DialogEnds, ::testing::ValuesIn(dialogCases));

// ---- one table: each setting the dialog previews, put back by Cancel ----

// What the window shows of its settings, with the opacity it shows now.
struct Shown {
    TWindowSettings settings;
    int opacity;
    // The defaulted comparison needs TWindowSettings to support ==, and compares every field of it
    // plus the opacity.
    bool operator==(const Shown&) const = default;
};
Shown ShownBy(const TForm1& w) {
    // The opacity is read apart from the settings, because the shown alpha can differ from the
    // stored MaxBlendValue while a preview is on.
    return {w.Settings(), w.AlphaBlendValue()};
}
// Prints the compared values, so a failed equality shows which setting or the opacity differs.
void PrintTo(const Shown& s, std::ostream* os) {
    const TWindowSettings& w = s.settings;
    *os << "font " << w.CaptionFont.Name.toStdString() << " " << w.CaptionFont.Size << ", caption "
        << w.CaptionVisible << ", loading " << w.LoadingVisible << ", colour " << w.FrameColor << ", frame '"
        << w.ImageFrame.toStdString() << "' " << w.FrameWidth << ", on top " << w.StayOnTop << ", box "
        << w.ImageWidth << "x" << w.ImageHeight << " at " << w.Left << "," << w.Top << ", opacity "
        << s.opacity;
}

struct PreviewCase {
    const char* label;
    QByteArray keys;
    bool gold; // the window shows the picture frame "Gold" at opening
    std::function<void(TPropForm&)> preview;
};
void PrintTo(const PreviewCase& c, std::ostream* os) {
    *os << c.label;
}

class PreviewPutBack : public PropDialog, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(PreviewPutBack, CancelShowsTheWindowAsItWasAtOpening) {
    const PreviewCase& c = GetParam();
    TForm1* w = StartWindow(c.keys);
    if (c.gold)
        w->SetImageFrame(frames + "/Gold");
    chosenFont = QFont("Courier", 14);
    chosenColor = QColor(10, 20, 30);
    // The snapshot comes before opening. Inside the form each preview must change what the window
    // shows; after Cancel the window must match the snapshot and list.ini must be unchanged.
    const Shown before = ShownBy(*w);
    const QByteArray stored = ListIniBytes();
    Open(w, TEnd::Cancel, [&](TPropForm& f) {
        // This second snapshot is taken once the form is open, so the check after the preview
        // compares against the window as the form left it.
        const Shown opened = ShownBy(*w);
        c.preview(f);
        EXPECT_NE(ShownBy(*w), opened) << "the change shows on the window";
    });
    EXPECT_EQ(ShownBy(*w), before);
    EXPECT_EQ(ListIniBytes(), stored);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
}

const PreviewCase previewCases[] = {
    {"opacity", "", false,
     [](TPropForm& f) {
         f.TrackBar1->setValue(50);
     }},
    {"caption font", "", false,
     [](TPropForm& f) {
         f.Button3Click();
     }},
    {"caption hidden", "", false,
     [](TPropForm& f) {
         f.cbCaptionVisible->setChecked(false);
     }},
    {"caption shown", "CaptionVisible=0\r\n", false,
     [](TPropForm& f) {
         f.cbCaptionVisible->setChecked(true);
     }},
    {"loading label hidden", "", false,
     [](TPropForm& f) {
         f.cbLoadingVisible->setChecked(false);
     }},
    {"frame colour", "", false,
     [](TPropForm& f) {
         f.Button4Click();
     }},
    {"plain frame's width", "", false,
     [](TPropForm& f) {
         f.eFrameWidth->setValue(20);
     }},
    {"picture frame over the plain one", "", false,
     [](TPropForm& f) {
         f.lbFrames->setCurrentRow(0);
         f.lbFramesClick();
     }},
    {"plain frame over the picture frame", "ImageFrame=Gold\r\n", true,
     [](TPropForm& f) {
         f.rbSimple->setChecked(true);
     }},
    {"a width that takes the picture frame off", "ImageFrame=Gold\r\n", true,
     [](TPropForm& f) {
         // On a window showing Gold, any width change takes the picture frame off, so this preview
         // changes both the width and the frame.
         f.eFrameWidth->setValue(12);
     }},
    {"everything at once", "", false,
     [](TPropForm& f) {
         f.TrackBar1->setValue(80);
         f.Button3Click();
         f.cbCaptionVisible->setChecked(false);
         f.cbLoadingVisible->setChecked(false);
         f.Button4Click();
         f.eFrameWidth->setValue(3);
         f.lbFrames->setCurrentRow(0);
         f.lbFramesClick();
     }},
};
INSTANTIATE_TEST_SUITE_P(Table, PreviewPutBack, ::testing::ValuesIn(previewCases));

TEST_F(PropDialog, SaveWritesThePlaylistFileAndTheWindowGoesOnWithIt) {
    TForm1* w = StartWindow();
    const QString other = Pictures() + "/b.BMP";
    WritePicture(other, 100, 80, Qt::red);
    // The window's list must become exactly the two pictures in drop order: the text file is left
    // out and the upper-case extension is accepted.
    Open(w, TEnd::Save, [&](TPropForm& f) { f.DropPaths({Pictures() + "/notes.txt", other, picture}); });
    EXPECT_EQ(w->PlayList, (QStringList{other, picture}));
    // The file must hold one path per line, each ended by CRLF, encoded as UTF-8.
    EXPECT_EQ(testsupport::ReadBytes(w->PlayListFile()), (other + "\r\n" + picture + "\r\n").toUtf8());
}

TEST_F(PropDialog, APictureHandedOverDuringTheDialogKeepsThePreviewedFrame) {
    TForm1* w = StartWindow("ImageFrame=Gold\r\n");
    w->SetImageFrame(frames + "/Gold");
    Open(w, TEnd::Save, [&](TPropForm& f) {
        // A width of 14 takes Gold off. The timer tick then loads a picture while the form is
        // open, and the previewed width and plain frame must survive that load and be stored on
        // Save.
        f.eFrameWidth->setValue(14);
        w->WebTimerTimer();
        WaitForLoad(w);
        EXPECT_EQ(w->FrameWidth(), 14);
        EXPECT_EQ(w->ImageFrame(), "");
    });
    EXPECT_EQ(Stored().FrameWidth, 14);
    EXPECT_EQ(Stored().ImageFrame, "");
}

TEST_F(PropDialog, ASaveWhosePlaylistWriteFailsShowsTheErrorClosesAndPutsNothingBack) {
    TForm1* w = StartWindow();
    QFile::remove(w->PlayListFile());
    // With a folder at the playlist path, writing the playlist file fails during Save.
    ASSERT_TRUE(QDir().mkpath(w->PlayListFile())); // a folder where the file should be
    chosenFont = QFont("Courier", 14);
    Open(w, TEnd::Save, [&](TPropForm& f) {
        f.eInterval->setValue(60);
        f.Button3Click();
        // Simple and then a clicked row leave Gold previewed on the window and Images frame
        // selected in the form.
        f.rbSimple->setChecked(true);
        f.lbFrames->setCurrentRow(0);
        f.lbFramesClick();
    });
    // The failed write must show exactly one message. Steps before it, such as the interval, stay
    // stored, and steps after it, such as the frame folder, are skipped. The window keeps its
    // previews: the Courier font and Gold are not put back.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(Stored().Interval, 60) << "the steps before stay done";
    EXPECT_EQ(Stored().ImageFrame, "") << "the later ones are skipped";
    EXPECT_EQ(w->CaptionFont().Name, "Courier") << "nothing put back";
    EXPECT_EQ(w->ImageFrame(), frames + "/Gold");
}

TEST_F(PropDialog, TheFramePageActsOnlyWhileTheDialogShows) {
    TForm1* w = StartWindow();
    // The form is tied to the window but never shown, so changing the width and the frame radio
    // must leave the window as it was.
    Program().PropForm->SetSourceForm(w);
    Program().PropForm->eFrameWidth->setValue(40);
    Program().PropForm->rbImageFrame->setChecked(true);
    EXPECT_EQ(w->FrameWidth(), 8);
    EXPECT_EQ(w->ImageFrame(), "");
    // The form is closed with false before the fixture tears down.
    Program().PropForm->FormClose(false);
}

} // namespace
