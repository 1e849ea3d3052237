/*
 * Starts the viewer through the ViewerProcess fixture and checks how a TForm1 window takes a
 * picture frame. SetImageFrame builds eight controls around Image1, four corner images (im*) and
 * four edge strips (tp*). It widens FrameWidth to the corner width and grows Shape1 and the window
 * mask, or it frees those controls for the plain frame. Other tests cover reusing tiles for the
 * same folder string, broken or oversized tiles, which either throw to the caller or are reported
 * at start while the window keeps the plain frame, and SetFrameWidth and NormalizeImage laying the
 * window out in one step.
 */
#include "Exceptions.h"
#include "JpegEncoder.h"
#include "ViewerFixture.h"

#include <QDir>
#include <QFile>

namespace {

using enum TFramePart;
using viewertest::ViewerProcess;
using viewertest::WaitFor;

// A frame folder made by the test: corners of the given size, edges as thick as the corner is wide,
// each part its own shade of the hue so a wrong tile shows.
struct TFrameArt {
    // Parts listed in Missing are not written. Broken is -1 by default, which matches no part, so
    // no tile is cut short.
    QSize Corner{20, 20};
    int Hue = 120;
    QList<TFramePart> Missing;
    TFramePart Broken = TFramePart(-1);
};

QColor PartColor(int hue, TFramePart part) {
    // The value is 60 + 20 × part, so parts 0 to 7 get 60 to 200. Neighbouring parts differ by 20,
    // more than Shows' tolerance of 8.
    return QColor::fromHsv(hue, 200, 60 + 20 * static_cast<int>(part));
}

void WriteFrame(const QString& folder, const TFrameArt& art = {}) {
    QDir().mkpath(folder);
    for (int i = 0; i < FramePartCount; ++i) {
        const auto part = static_cast<TFramePart>(i);
        if (art.Missing.contains(part))
            continue;
        QSize size = art.Corner;
        // Both kinds of edge are 32 long and as thick as the corner is wide, so a Top edge takes
        // its height from Corner.width().
        if (part == Top || part == Bot)
            size = QSize(32, art.Corner.width());
        else if (part == Left || part == Right)
            size = QSize(art.Corner.width(), 32);
        QImage tile(size, QImage::Format_RGB32);
        tile.fill(PartColor(art.Hue, part));
        QByteArray bytes = testsupport::ImageToJpeg(tile, 95);
        if (part == art.Broken)
            bytes = bytes.left(40);
        testsupport::WriteBytes(folder + "/" + FrameTileName(part), bytes);
    }
}

// One restored window with a 200 x 150 picture area and the plain frame 8 pixels wide.
class FrameWindow : public ViewerProcess {
protected:
    void SetUp() override {
        ViewerProcess::SetUp();
        // list.ini is written before Start, so window [1] is restored from it; its lines end in
        // CRLF.
        WriteListIni("[1]\r\nImageWidth=200\r\nImageHeight=150\r\nFrameWidth=8\r\n");
        Start();
        // Every test in this fixture drives the first restored window.
        w = Program().WindowList.first();
    }
    QString Folder(const QString& name) const { return Pictures() + "/" + name; }
    QWidget* Control(const char* name) const { return w->findChild<QWidget*>(name); }
    static QRgb Middle(const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2); }
    // Whether a tile shows the part in that hue (JPEG keeps flat colours within a step or two).
    static bool Shows(const QImage& tile, int hue, TFramePart part) {
        const QColor seen(Middle(tile));
        const QColor want = PartColor(hue, part);
        return qAbs(seen.red() - want.red()) < 8 && qAbs(seen.green() - want.green()) < 8 &&
               qAbs(seen.blue() - want.blue()) < 8;
    }

    TForm1* w = nullptr;
};

TEST_F(FrameWindow, ACornerWiderThanTheFrameWidthInsetsThePictureAndPlacesTheEightControls) {
    WriteFrame(Folder("Green"));
    w->SetImageFrame(Folder("Green"));

    EXPECT_EQ(w->FrameWidth(), 20);
    EXPECT_EQ(w->Image1->geometry(), QRect(21, 21, 200, 150));
    // Image1 sits at 21 = 1 pen pixel + 20 corner pixels, and Shape1 is 200 + 2 × 21 = 242 wide.
    EXPECT_EQ(w->Shape1->geometry(), QRect(0, 0, 242, 192)); // 24 px more each way than 218 x 168
    const struct {
        const char* name;
        QRect rect;
    } controls[] = {
        {"imTopLeft", {1, 1, 20, 20}},   {"imTopRight", {221, 1, 20, 20}},
        {"imBotLeft", {1, 171, 20, 20}}, {"imBotRight", {221, 171, 20, 20}},
        {"tpTop", {21, 1, 200, 20}},     {"tpLeft", {1, 21, 20, 151}}, // one row into the corner
        {"tpBot", {21, 171, 200, 20}},   {"tpRight", {221, 21, 20, 151}},
    };
    for (const auto& c : controls) {
        QWidget* control = Control(c.name);
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->geometry(), c.rect) << c.name;
        EXPECT_TRUE(control->isVisibleTo(w)) << c.name;
    }
    // Corners above the picture and Shape1, edges above the corners (childAt looks at the shape).
    ASSERT_TRUE(WaitFor([&] { return w->mask().contains(QPoint(240, 191)); }));
    const QObjectList children = w->children();
    EXPECT_GT(children.indexOf(Control("imTopLeft")), children.indexOf(w->Image1));
    EXPECT_GT(children.indexOf(Control("imTopLeft")), children.indexOf(w->Shape1));
    // (5, 171) is both in tpLeft's extra row and in imBotLeft; tpLeft wins because edges are
    // stacked above corners.
    EXPECT_EQ(w->childAt(5, 171), Control("tpLeft"));
    EXPECT_EQ(w->childAt(5, 172), Control("imBotLeft"));
    EXPECT_EQ(w->childAt(21, 21), w->Image1);
    // The frame keys are the dialog's to write.
    EXPECT_FALSE(TIniFile(dataDir + "list.ini").ValueExists("1", "ImageFrame"));
    EXPECT_EQ(TIniFile(dataDir + "list.ini").ReadString("1", "FrameWidth", ""), "8");
}

TEST_F(FrameWindow, TheSameFolderStringReLaysOutWithoutReadingAnyOtherReadsEveryTile) {
    WriteFrame(Folder("Green"), {.Hue = 120});
    w->SetImageFrame(Folder("Green"));
    // With the folder gone, any attempt to read a file would throw.
    QDir(Pictures()).rename("Green", "Moved");
    w->Image1->resize(300, 100);
    EXPECT_NO_THROW(w->SetImageFrame(Folder("Green")));
    EXPECT_NO_THROW(w->NormalizeImage(w));
    // The new size comes out as 300 + 21 = 321 and 100 + 21 = 121.
    EXPECT_EQ(Control("imBotRight")->geometry(), QRect(321, 121, 20, 20));

    // Letter case counts: another string, so every tile of it is read.
    WriteFrame(Folder("GREEN"), {.Hue = 240});
    w->SetImageFrame(Folder("GREEN"));
    // Parts 0 to 3 are corners and the rest are edges, as the Corner and Edge calls assume.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Shows(w->FrameControls().Corner(TFramePart(i))->Picture(), 240, TFramePart(i))) << i;
    for (int i = 4; i < FramePartCount; ++i)
        EXPECT_TRUE(Shows(w->FrameControls().Edge(TFramePart(i))->Tile(), 240, TFramePart(i))) << i;
}

TEST_F(FrameWindow, AFolderWithoutTheTopStripKeepsTheOldOneANewWindowShowsNone) {
    WriteFrame(Folder("Green"), {.Hue = 120});
    WriteFrame(Folder("NoTop"), {.Hue = 240, .Missing = {Top}});
    w->SetImageFrame(Folder("Green"));
    w->SetImageFrame(Folder("NoTop"));
    EXPECT_TRUE(Shows(w->FrameControls().Edge(Top)->Tile(), 120, Top));
    EXPECT_TRUE(Shows(w->FrameControls().Edge(Bot)->Tile(), 240, Bot));

    // The new window is appended to WindowList and given ID 2 so that it is a second, separate
    // window.
    TForm1* fresh = new TForm1(Program().ListsDir);
    Program().WindowList.append(fresh);
    fresh->ID = "2";
    fresh->SetImageFrame(Folder("NoTop"));
    EXPECT_TRUE(fresh->FrameControls().Edge(Top)->Tile().isNull());
    // An edge with no tile is laid out with zero height.
    EXPECT_EQ(fresh->FrameControls().Edge(Top)->height(), 0);
}

TEST_F(FrameWindow, ThePlainFrameFreesTheEightControlsAndKeepsTheFrameWidth) {
    WriteFrame(Folder("Green"));
    w->SetImageFrame(Folder("Green"));
    QList<QPointer<QWidget>> controls;
    for (const char* name :
         {"imTopLeft", "imTopRight", "imBotLeft", "imBotRight", "tpTop", "tpLeft", "tpBot", "tpRight"})
        controls << Control(name);
    // The controls are freed, and each QPointer turns null. FrameWidth and Shape1 keep their
    // picture-frame sizes.
    w->SetImageFrame("");
    for (const auto& control : controls)
        EXPECT_TRUE(control.isNull());
    EXPECT_EQ(w->FrameWidth(), 20);
    EXPECT_EQ(w->Shape1->geometry(), QRect(0, 0, 242, 192));
    EXPECT_EQ(w->childAt(1, 1), w->Shape1);

    w->SetImageFrame(Folder("Green"));
    EXPECT_NE(Control("imTopLeft"), nullptr);
}

TEST_F(FrameWindow, CornersTallerThanTheWindowOverlapAndTheSideEdgesShowNothing) {
    WriteFrame(Folder("Tall"), {.Corner = QSize(20, 120)});
    w->Image1->resize(60, 40);
    w->SetImageFrame(Folder("Tall"));
    // 60 + 42 = 102 and 40 + 42 = 82. The 120-pixel corners are far taller than this, so the side
    // edges get height 0.
    EXPECT_EQ(w->Shape1->geometry(), QRect(0, 0, 102, 82));
    EXPECT_EQ(Control("tpLeft")->height(), 0);
    EXPECT_EQ(Control("tpRight")->height(), 0);
    EXPECT_TRUE(Control("imTopLeft")->geometry().intersects(Control("imBotLeft")->geometry()));
}

TEST_F(FrameWindow, ABrokenCornerRaisesToTheCallerAndTheOldFrameStays) {
    WriteFrame(Folder("Green"), {.Hue = 120});
    WriteFrame(Folder("Broken"), {.Hue = 240, .Broken = BotLeft});
    w->SetImageFrame(Folder("Green"));
    EXPECT_THROW(w->SetImageFrame(Folder("Broken")), Exception);
    EXPECT_TRUE(Shows(w->FrameControls().Corner(TopLeft)->Picture(), 120, TopLeft));
    // Later layouts go on with the frame shown.
    EXPECT_NO_THROW(w->NormalizeImage(w));
}

// With a broken corner stored in list.ini, start shows one message naming the tile, and the window
// still comes up.
TEST_F(FrameWindow, AStoredFrameWithABrokenCornerIsReportedAndTheWindowStillComesUp) {
    WriteFrame(Folder("Broken"), {.Broken = TopRight});
    Restart();
    messages.clear();
    WriteListIni(("[1]\r\nImageFrame=" + Folder("Broken") + "\r\n").toUtf8());
    Start();
    ASSERT_EQ(Program().WindowList.size(), 1);
    EXPECT_TRUE(Program().WindowList.first()->isVisible());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.value(0).contains("TopRight.jpg")) << messages.value(0).toStdString();
}

// A stored frame whose corner is missing or broken: the error is shown once, the window takes the
// plain frame, and its slideshow runs as with a frame folder that is gone (first picture at once,
// every hand-over whole).
TEST_F(FrameWindow, AStoredFrameThatCannotBeReadGivesThePlainFrameAndTheSlideshowRuns) {
    WriteFrame(Folder("NoCorner"), {.Missing = {BotRight}});
    WriteFrame(Folder("Broken"), {.Broken = TopRight});
    Restart();
    messages.clear();
    QByteArray ini;
    const QStringList folders{Folder("NoCorner"), Folder("Broken")};
    for (int i = 0; i < folders.size(); ++i) {
        const QString id = QString::number(i + 1);
        // An Interval of 3600 must come back from WebTimer as 3600000, which implies the value is
        // in seconds.
        ini += "[" + id.toUtf8() + "]\r\nInterval=3600\r\nImageWidth=200\r\nImageHeight=200\r\nImageFrame=" +
               folders[i].toUtf8() + "\r\n";
        QStringList items;
        for (const char* name : {"a", "b"}) {
            // Each window's pictures are named by its ID, for example 1a.bmp and 1b.bmp.
            items << Folder(id + name + ".bmp");
            viewertest::WritePicture(items.last(), 100, 50, Qt::darkMagenta);
        }
        WritePlayListFile(id, items);
    }
    WriteListIni(ini);
    Start();
    ASSERT_EQ(Program().WindowList.size(), 2);
    ASSERT_EQ(messages.size(), 2) << messages.join("\n").toStdString();
    EXPECT_TRUE(messages.at(0).contains("BotRight.jpg")) << messages.at(0).toStdString();
    EXPECT_TRUE(messages.at(1).contains("TopRight.jpg")) << messages.at(1).toStdString();
    for (TForm1* window : Program().WindowList) {
        SCOPED_TRACE(window->ID.toStdString());
        const QString id = window->ID;
        WaitForLoad(window);
        EXPECT_EQ(window->ImageURL, Folder(id + "a.bmp")) << "the first step is not skipped";
        EXPECT_EQ(window->ImageFrame(), "");
        EXPECT_FALSE(window->FrameControls().Built());
        EXPECT_EQ(window->WebTimer->Interval(), 3600000);
        EXPECT_TRUE(window->WebTimer->Enabled());
        // Calling the timer slot directly advances the slideshow by one step.
        window->WebTimerTimer();
        WaitForLoad(window);
        EXPECT_EQ(window->ImageURL, Folder(id + "b.bmp"));
        EXPECT_NE(window->lLoading->text(), "Loading failed.");
        EXPECT_EQ(window->HistoryList.Count(), 2);
        EXPECT_EQ(window->CurPlayCount, 1);
        // A 100 x 50 picture in the 200 x 200 area is shown at 200 x 100, and the stored
        // ImageHeight follows.
        EXPECT_EQ(window->Image1->size(), QSize(200, 100));
        TIniFile list(dataDir + "list.ini");
        EXPECT_EQ(list.ReadInteger(id, "ImageHeight", 0), 100);
        EXPECT_EQ(list.ReadString(id, "ImageFrame", ""), folders[id.toInt() - 1])
            << "kept, as for a folder that is gone";
    }
    EXPECT_EQ(messages.size(), 2) << messages.join("\n").toStdString();
}

TEST_F(FrameWindow, CornersPastTheScreensBoundAreABrokenFrameNotAHugeWindow) {
    const int bound = FrameTileBound(w->screen());
    // The corners are one pixel over the screen's bound, and the check against 1000 keeps those
    // corners small enough to write.
    ASSERT_LT(bound, 1000);
    WriteFrame(Folder("Huge"), {.Corner = QSize(bound + 1, bound + 1)});
    const QSize before = w->size();
    try {
        w->SetImageFrame(Folder("Huge"));
        ADD_FAILURE() << "the frame was built";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("TopLeft.jpg")) << e.what();
    }
    // A failed frame changes nothing: the width stays 8, the size stays the same and no controls
    // are made.
    EXPECT_EQ(w->FrameWidth(), 8);
    EXPECT_EQ(w->size(), before);
    EXPECT_EQ(Control("imTopLeft"), nullptr);

    // Stored in list.ini it is reported at every start, and the window comes up at its own size.
    Restart();
    messages.clear();
    WriteListIni(
        ("[1]\r\nImageWidth=200\r\nImageHeight=150\r\nFrameWidth=8\r\nImageFrame=" + Folder("Huge") + "\r\n")
            .toUtf8());
    Start();
    ASSERT_EQ(Program().WindowList.size(), 1);
    w = Program().WindowList.first();
    EXPECT_TRUE(w->isVisible());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.value(0).contains("TopLeft.jpg")) << messages.value(0).toStdString();
    // At start the window keeps its own size and is not grown to fit the oversized corners.
    EXPECT_LT(w->width(), 2 * bound);
    EXPECT_LT(w->height(), 2 * bound);
}

TEST_F(FrameWindow, TheShapeFollowsTheFrameAndARelayoutScansNoUnchangedTile) {
    WriteFrame(Folder("Green"));
    w->SetImageFrame(Folder("Green"));
    // (230, 100) lies in the right edge strip, so a mask that contains it has followed the frame.
    ASSERT_TRUE(WaitFor([&] { return w->mask().contains(QPoint(230, 100)); }));
    EXPECT_TRUE(w->mask().contains(QPoint(0, 0)));    // Shape1's pen line
    EXPECT_TRUE(w->mask().contains(QPoint(120, 10))); // the top edge
    // Pending mask work is flushed before the count is taken, so only the work done by the
    // relayout below is compared.
    QCoreApplication::processEvents();
    const qint64 scanned = w->MaskPixelsScanned();
    w->SetImageFrame(Folder("Green"));
    w->NormalizeImage(w);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Setting the same folder and laying out again must scan no further mask pixels.
    EXPECT_EQ(w->MaskPixelsScanned(), scanned);
}

// Every place and size the watched controls take, and every size of the window.
class TGeometryLog : public QObject {
public:
    // Filters are installed on the window and on each control, and eventFilter records what each
    // of them sees.
    TGeometryLog(QWidget* window, const QList<QWidget*>& controls) : FWindow(window) {
        window->installEventFilter(this);
        for (QWidget* control : controls)
            control->installEventFilter(this);
    }
    QList<std::pair<QWidget*, QRect>> Seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = static_cast<QWidget*>(watched);
        // For the window only the size is kept, with its origin at 0, 0, so moving the window on
        // screen is not counted.
        if (event->type() == QEvent::Resize && widget == FWindow)
            Seen.append({widget, QRect(QPoint(), widget->size())});
        else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && widget != FWindow)
            Seen.append({widget, widget->geometry()});
        // Returning false lets every event reach its widget as usual.
        return false;
    }

private:
    QWidget* FWindow;
};

struct TWidthCase {
    const char* Name;
    bool ImageFrame; // a frame of 20 px corners, else the plain frame
    int Width;
    int FrameWidth;
    QRect Image1;
    QRect Shape1;
};

void PrintTo(const TWidthCase& c, std::ostream* os) {
    *os << c.Name;
}

// This joins the FrameWindow fixture with gtest parameters.
class FrameWidthChange : public FrameWindow, public ::testing::WithParamInterface<TWidthCase> {};

// The properties dialog sets the width at every step of its box: the window goes straight to its new
// layout, never through one on the way (a picture frame keeps its own width, so nothing moves).
TEST_P(FrameWidthChange, LaysTheWindowOutOnce) {
    const TWidthCase& c = GetParam();
    if (c.ImageFrame) {
        WriteFrame(Folder("Green"));
        w->SetImageFrame(Folder("Green"));
    }
    QList<QWidget*> watched{w->Shape1, w->Image1, w->Label1, w->lLoading};
    if (c.ImageFrame)
        watched << Control("imTopLeft") << Control("imBotRight") << Control("tpRight");
    const QRect window(QPoint(), w->size());
    TGeometryLog log(w, watched);

    w->SetFrameWidth(c.Width);

    EXPECT_EQ(w->FrameWidth(), c.FrameWidth);
    EXPECT_EQ(w->Image1->geometry(), c.Image1);
    EXPECT_EQ(w->Shape1->geometry(), c.Shape1);
    for (const auto& [widget, rect] : log.Seen) {
        const QRect last = widget == w ? QRect(QPoint(), w->size()) : widget->geometry();
        EXPECT_EQ(rect, last) << widget->objectName().toStdString() << " passed through a layout";
    }
    if (c.ImageFrame) {
        EXPECT_EQ(QRect(QPoint(), w->size()), window);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrameWidthChange,
    ::testing::Values(TWidthCase{"plain", false, 3, 3, {4, 4, 200, 150}, {0, 0, 208, 158}},
                      TWidthCase{"picture frame", true, 8, 20, {21, 21, 200, 150}, {0, 0, 242, 192}}));

// The layout sizes the window as far as its visible controls reach, whatever shows.
TEST_F(FrameWindow, TheLaidOutWindowEndsWhereItsControlsEnd) {
    // After NormalizeImage, RefreshShape must leave the window size as it was, in each state.
    const auto laidOutAsItsControls = [&](const char* state) {
        w->NormalizeImage(w);
        const QSize laidOut = w->size();
        w->RefreshShape();
        EXPECT_EQ(w->size(), laidOut) << state;
    };
    w->Image1->resize(60, 40);
    laidOutAsItsControls("plain frame");
    w->lLoading->show();
    laidOutAsItsControls("status shown");
    w->aEditLabelExecute();
    laidOutAsItsControls("caption editor open");
    // With the caption editor open, the window reaches past Shape1.
    EXPECT_GT(w->width(), w->Shape1->width());
    WriteFrame(Folder("Tall"), {.Corner = QSize(20, 120)});
    w->SetImageFrame(Folder("Tall"));
    laidOutAsItsControls("corners taller than the window");
    // The 120-pixel corners reach below the picture, so the window must grow past them.
    EXPECT_GT(w->height(), 120);
}

} // namespace
