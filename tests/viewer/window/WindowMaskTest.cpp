/*
 * Checks that the shape given to a colour-keyed window matches what the window draws outside the
 * key colour, and that building that shape stays cheap. The viewer cases start the program with
 * list.ini keys and compare the window's mask with a shape read back from a grab of the unmasked
 * window. The unit cases call PictureMaskLayer, which splits a picture into pixels that hide what
 * lies below and pixels that show, and TWindowMask, which builds a form's region from its controls
 * and is built more than once per form. The pixel-scan counters bound how much a rebuild costs
 * after a change.
 */
#include "WindowMask.h"

#include "ViewerFixture.h"

#include <QPainter>
#include <QScreen>
#include <functional>
#include <ostream>

namespace {

using viewertest::ViewerProcess;
using viewertest::WaitFor;

// The colour every test treats as "not part of the window"; pixels compare equal to it on their
// RGB bits only.
const QRgb Key = qRgb(128, 0, 0);

// The window's shape as a colour-keyed window shows it: every pixel of its whole picture that is
// not the key colour.
QRegion ShapeFromScreen(TForm1* w) {
    // The mask is lifted for the grab so that the whole surface, key-coloured parts included, is
    // read, and put back afterwards so the test leaves the window as it found it.
    const QRegion saved = w->mask();
    w->clearMask();
    const QImage surface = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    w->setMask(saved);
    QRegion region;
    // Each row is cut into runs of non-key pixels, each run becoming a rectangle one pixel tall; a
    // row reading green, key, key, green, green gives rectangles at x 0 (width 1) and x 3 (width
    // 2).
    for (int y = 0; y < surface.height(); ++y) {
        int x = 0;
        while (x < surface.width()) {
            // RGB_MASK drops the alpha byte so a grab with any alpha still matches the key.
            if ((surface.pixel(x, y) & RGB_MASK) == (Key & RGB_MASK)) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < surface.width() && (surface.pixel(x, y) & RGB_MASK) != (Key & RGB_MASK))
                ++x;
            region += QRect(left, y, x - left, 1);
        }
    }
    return region;
}

// A picture with stripes in the key colour, which the window must leave out.
void WriteStripedPicture(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QPainter painter(&image);
    // Stripes three pixels wide every 17 pixels from x 5; at width 170 that is x 5, 22, 39 and so
    // on up to 158, ten stripes. A short bar across the middle adds key pixels in the other
    // direction.
    for (int x = 5; x < width; x += 17)
        painter.fillRect(x, 0, 3, height, QColor(Key));
    painter.fillRect(0, height / 2, width / 3, 4, QColor(Key));
    painter.end();
    // ASSERT in a void helper only ends this helper, so a failed save shows as a test failure
    // while the caller goes on.
    ASSERT_TRUE(image.save(path, "BMP"));
}

struct MaskCase {
    const char* name;
    QByteArray keys;  // the window's list.ini keys
    bool withPicture; // else the window stays empty with its default picture
    bool loading;     // a status text is shown
};

void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << c.name;
}

// The frame and caption cases put those parts in the key colour, so the window shape must have
// holes where they are drawn.
const MaskCase maskCases[] = {
    {"picture with key-coloured stripes", "ImageWidth=200\r\nImageHeight=200\r\n", true, false},
    {"status line shown", "ImageWidth=200\r\nImageHeight=200\r\n", true, true},
    {"frame in the key colour", "FrameColor=128\r\nFrameWidth=12\r\n", true, false},
    {"caption in the key colour", "CaptionFontColor=128\r\n", true, true},
    {"real size", "RealSize=1\r\n", true, false},
    {"empty window stretches its default picture", "ImageWidth=300\r\nImageHeight=90\r\n", false, false},
    {"caption hidden", "CaptionVisible=0\r\n", true, true},
};

class WindowShape : public ViewerProcess, public ::testing::WithParamInterface<MaskCase> {};

// The mask must equal the screen shape exactly: a symmetric difference of nothing means no pixel
// is shown that is not drawn and none is drawn that is not shown.
TEST_P(WindowShape, IsWhatTheWindowDrawsOutsideTheKeyColour) {
    const QString picture = Pictures() + "/striped.bmp";
    WriteStripedPicture(picture, 170, 130);
    WriteListIni("[1]\r\n" + GetParam().keys);
    WritePlayListFile("1", GetParam().withPicture ? QStringList{picture} : QStringList{});
    Start();
    TForm1* w = Program().WindowList.first();
    WaitForLoad(w);
    // The status label is shown and given text after the load, so the mask must be rebuilt to take
    // it in.
    if (GetParam().loading) {
        w->lLoading->show();
        w->SetLoadingText("Loading striped.bmp...");
    }
    // The condition never becomes true, so this call ends at its 50 ms timeout and serves as a
    // pause for pending painting and mask updates.
    WaitFor([] { return false; }, 50);
    const QRegion expected = ShapeFromScreen(w);
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_TRUE(w->mask().xored(expected).isEmpty())
        << "shown but not drawn: " << w->mask().subtracted(expected).rectCount()
        << " rects; drawn but not shown: " << expected.subtracted(w->mask()).rectCount() << " rects";
}

INSTANTIATE_TEST_SUITE_P(Table, WindowShape, ::testing::ValuesIn(maskCases));

class WindowShapeCost : public ViewerProcess {};

// With a 900 x 700 picture at real size, the first mask build scans at least 630,000 pixels;
// twenty status texts and a caption change afterwards must together scan under a tenth of that,
// 63,000, so the picture layer is not looked at again.
TEST_F(WindowShapeCost, AStatusTextCostsTheLabelNotThePicture) {
    const QString picture = Pictures() + "/large.bmp";
    WriteStripedPicture(picture, 900, 700);
    WriteListIni("[1]\r\nRealSize=1\r\n");
    WritePlayListFile("1", {picture});
    Start();
    TForm1* w = Program().WindowList.first();
    WaitForLoad(w);
    WaitFor([] { return false; }, 50);
    ASSERT_EQ(w->Image1->size(), QSize(900, 700));
    // Taken as qint64 so the comparisons with the scan counter are in the same width.
    const qint64 pictureArea = 900 * 700;
    EXPECT_GE(w->MaskPixelsScanned(), pictureArea) << "the picture is looked at once";

    const qint64 before = w->MaskPixelsScanned();
    w->lLoading->show();
    for (int i = 0; i < 20; ++i) {
        w->SetLoadingText(QString("Loading %1...").arg(i));
        WaitFor([] { return false; }, 5);
    }
    w->Label1Click(); // the caption changes too
    WaitFor([] { return false; }, 20);
    EXPECT_LT(w->MaskPixelsScanned() - before, pictureArea / 10);
    // Being cheap must not cost correctness: after all the changes the mask still matches the
    // screen.
    EXPECT_TRUE(w->mask().xored(ShapeFromScreen(w)).isEmpty());
}

// Opaque holds pixels with alpha 255; Shown holds the opaque ones whose colour is not the key.
// Here pixels 0 and 1 are opaque, only pixel 0 is shown, and the partly transparent key pixel
// falls in neither.
TEST(PictureMaskLayer, TransparencyAndTheKeyColour) {
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 200, 0, 255)); // opaque green: hides and shows
    image.setPixel(1, 0, qRgba(128, 0, 0, 255)); // opaque key: hides, shows nothing
    image.setPixel(2, 0, qRgba(128, 0, 0, 100)); // partly transparent key: leaves what is below
    image.setPixel(3, 0, qRgba(0, 0, 0, 0));     // transparent: leaves what is below
    const TMaskLayer layer = PictureMaskLayer(image, Key);
    EXPECT_EQ(layer.Opaque, QRegion(0, 0, 2, 1));
    EXPECT_EQ(layer.Shown, QRegion(0, 0, 1, 1));

    // In RGB32 every pixel counts as opaque, so the whole 3 x 2 image hides what is below and only
    // the one non-key pixel shows.
    QImage plain(3, 2, QImage::Format_RGB32);
    plain.fill(Key);
    plain.setPixel(1, 1, qRgb(1, 2, 3));
    const TMaskLayer solid = PictureMaskLayer(plain, Key);
    EXPECT_EQ(solid.Opaque, QRegion(0, 0, 3, 2));
    EXPECT_EQ(solid.Shown, QRegion(1, 1, 1, 1));
}

// One pixel that is not plain picture, anywhere in lines of photo colours: a line is passed over
// whole only when none of its pixels is the key colour or less than opaque.
struct OddPixelCase {
    const char* name;
    QImage::Format format;
    int x;
    QRgb pixel;
};
void PrintTo(const OddPixelCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureMaskOddPixel : public ::testing::TestWithParam<OddPixelCase> {};

// The background's green channel is 90 + y, at least 90, so no background pixel can equal the key,
// whose green is 0; only the odd pixel can leave either layer.
TEST_P(PictureMaskOddPixel, IsFoundWhereverItLies) {
    const OddPixelCase& c = GetParam();
    // 45 columns leave a tail after any whole block of pixels, and the cases place the odd pixel
    // at the first column, inside, and at the last (44).
    constexpr int Width = 45, Height = 3; // not a whole number of vectors
    QImage image(Width, Height, c.format);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            image.setPixel(x, y, qRgba(x * 5, 90 + y, 200 - x, 255));
    // The odd pixel always sits in the middle row, y 1.
    image.setPixel(c.x, 1, c.pixel);
    const TMaskLayer layer = PictureMaskLayer(image, Key);
    const QRegion all(0, 0, Width, Height);
    const QRegion odd(c.x, 1, 1, 1);
    // RGB32 ignores alpha, so the pixel hides what is below there whatever alpha it was given;
    // KeyWithAnyAlphaInRgb32 (alpha 7) therefore stays in Opaque but leaves Shown because it is
    // the key.
    const bool hides = qAlpha(c.pixel) == 255 || c.format == QImage::Format_RGB32;
    // A translucent non-key pixel, such as alpha 128 in TranslucentLast, is shown though it does
    // not hide; a translucent key pixel, as in TranslucentKeyInTheMiddle, is neither.
    const bool shows = (qAlpha(c.pixel) != 0 || c.format == QImage::Format_RGB32) &&
                       (c.pixel & RGB_MASK) != (Key & RGB_MASK);
    EXPECT_EQ(layer.Opaque, hides ? all : all.subtracted(odd));
    EXPECT_EQ(layer.Shown, shows ? all : all.subtracted(odd));
}

const OddPixelCase oddPixelCases[] = {
    {"KeyFirst", QImage::Format_RGB32, 0, Key},
    {"KeyInTheMiddle", QImage::Format_RGB32, 21, Key},
    {"KeyLast", QImage::Format_RGB32, 44, Key},
    {"KeyWithAnyAlphaInRgb32", QImage::Format_RGB32, 40, qRgba(128, 0, 0, 7)},
    {"OpaqueKeyLast", QImage::Format_ARGB32, 44, Key},
    {"TranslucentLast", QImage::Format_ARGB32, 44, qRgba(10, 20, 30, 128)},
    {"TransparentFirst", QImage::Format_ARGB32, 0, qRgba(10, 20, 30, 0)},
    {"TranslucentKeyInTheMiddle", QImage::Format_ARGB32, 33, qRgba(128, 0, 0, 200)},
};
INSTANTIATE_TEST_SUITE_P(Table, PictureMaskOddPixel, ::testing::ValuesIn(oddPixelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain form of a fixed size over the controls a test gives it.
class MaskOfAFixedForm : public ::testing::Test {
protected:
    // The form's own background is filled with the key colour, so a bare form adds nothing to the
    // shape and only the controls a test places on it do.
    MaskOfAFixedForm() {
        form.resize(100, 60);
        QPalette palette = form.palette();
        palette.setColor(QPalette::Window, QColor(Key));
        form.setPalette(palette);
        form.setAutoFillBackground(true);
    }
    QWidget form;
    TWindowMask mask{Key};
};

// A label 20,000 pixels wide on a 100 x 60 form: the scan is bounded by the form's 6,000 pixels
// and the region stays inside the form.
TEST_F(MaskOfAFixedForm, LooksOnlyAtWhatLiesInTheWindow) {
    auto* label = new TLabel(&form, "wide", "x");
    label->setGeometry(10, 10, 20000, 40);
    const QRegion region = mask.Build(form);
    EXPECT_LE(mask.PixelsScanned(), 100 * 60);
    EXPECT_TRUE(form.rect().contains(region.boundingRect()));
}

// A 400 x 400 checkerboard shows 80,000 separate pixels, one rectangle each, far more than
// MaxRects; the built region must stay within MaxRects yet hold every shown pixel, so it may cover
// extra key pixels but may not drop any.
TEST_F(MaskOfAFixedForm, AShapeOfTooManyRectanglesFitsOneRequestAndShowsEveryPixel) {
    // Every other pixel in the key colour: a rectangle for each pixel shown.
    QImage picture(400, 400, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, (x + y) % 2 ? Key : qRgb(0, 90, 0));
    form.resize(400, 400);
    auto* image = new TImage(&form, "checks");
    image->setGeometry(0, 0, 400, 400);
    image->SetPicture(picture);
    const QRegion region = mask.Build(form);
    EXPECT_LE(region.rectCount(), TWindowMask::MaxRects);
    EXPECT_TRUE(PictureMaskLayer(picture, Key).Shown.subtracted(region).isEmpty());
}

// A control that paints a tile and names it, as a tiled frame edge does.
class KeyedTile : public QWidget, public TMaskKeyed {
public:
    using QWidget::QWidget;
    QString MaskKey() const override { return tile; }
    QString tile = "glass";

protected:
    // The tile paints the same dark green whatever its name, so only the name change in the test
    // can make the mask look at it again.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::darkGreen); }
};

// The 100 x 8 edge costs 800 pixels on the first build; a second build with the same name reuses
// it and scans nothing, while a new name costs another 800, giving 1,600 in total.
TEST_F(MaskOfAFixedForm, ANamedControlIsLookedAtAgainOnlyWhenItsNameChanges) {
    auto* edge = new KeyedTile(&form);
    edge->setGeometry(0, 0, 100, 8);
    const QRegion first = mask.Build(form);
    const qint64 once = mask.PixelsScanned();
    EXPECT_EQ(once, 100 * 8);
    EXPECT_EQ(mask.Build(form), first);
    EXPECT_EQ(mask.PixelsScanned(), once) << "the same tile again costs nothing";
    edge->tile = "wood";
    mask.Build(form);
    EXPECT_EQ(mask.PixelsScanned(), 2 * once);
}

// Each change to what a control shows, after which a kept layer would leave a stale shape.
struct KeptLayerCase {
    const char* name;
    std::function<void(TLabel&, TImage&)> change;
};

const KeptLayerCase keptLayerCases[] = {
    {"LabelText",
     [](TLabel& l, TImage&) {
         l.SetCaption("a much longer caption");
     }},
    {"LabelFontSize",
     [](TLabel& l, TImage&) {
         QFont font = l.font();
         // pixelSize is -1 when the font was set in points, hence the fallback to 30 pixels.
         font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() + 9 : 30);
         l.setFont(font);
     }},
    {"LabelFontBold",
     [](TLabel& l, TImage&) {
         QFont font = l.font();
         font.setBold(!font.bold());
         l.setFont(font);
     }},
    {"LabelColourToTheKey",
     [](TLabel& l, TImage&) {
         // The case name states that this colour is the key, so the caption's pixels must drop out
         // of the shape.
         l.SetFontColor(TColor(0x000080));
     }},
    {"LabelBackgroundFilled",
     [](TLabel& l, TImage&) {
         l.SetTransparent(false);
     }},
    {"LabelResized",
     [](TLabel& l, TImage&) {
         l.resize(l.width() + 7, l.height() + 5);
     }},
    {"LabelPartlyOutside",
     [](TLabel& l, TImage&) {
         // At (80, 50) on the 100 x 60 form the label runs past the right and bottom edges, so the
         // clipped part must leave the shape.
         l.move(80, 50);
     }},
    {"PictureReplaced",
     [](TLabel&, TImage& i) {
         // A replacement that is all key but one pixel, so a reused layer of the old picture would
         // show far too much.
         QImage picture(40, 30, QImage::Format_RGB32);
         picture.fill(Key);
         picture.setPixel(3, 4, qRgb(0, 90, 0));
         i.SetPicture(picture);
     }},
    {"PictureCentring",
     [](TLabel&, TImage& i) {
         i.SetCenter(!i.Center());
     }},
    {"PictureStretching",
     [](TLabel&, TImage& i) {
         i.SetStretch(!i.Stretch());
     }},
    {"PictureProportion",
     [](TLabel&, TImage& i) {
         i.SetProportional(!i.Proportional());
     }},
};

class KeptLayer : public MaskOfAFixedForm, public ::testing::WithParamInterface<KeptLayerCase> {};

// The first build gives the mask layers to keep; after the change a second build on the same mask
// must equal one made by a fresh TWindowMask that has kept nothing.
TEST_P(KeptLayer, GivesTheShapeAFreshLookWouldAfterTheChange) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(0, 90, 0));
    // One key pixel makes a hole in the picture's layer, so moving or stretching the picture
    // changes the shape.
    picture.setPixel(5, 5, Key);
    auto* image = new TImage(&form, "picture");
    image->setGeometry(0, 0, 60, 40);
    image->SetPicture(picture);
    auto* label = new TLabel(&form, "caption", "Caption");
    label->SetFontColor(TColor(0x00FF00));
    label->move(10, 30);
    mask.Build(form);
    GetParam().change(*label, *image);
    EXPECT_EQ(mask.Build(form), TWindowMask(Key).Build(form));
}

INSTANTIATE_TEST_SUITE_P(Table, KeptLayer, ::testing::ValuesIn(keptLayerCases),
                         [](const auto& info) { return std::string(info.param.name); });

class LongTexts : public ViewerProcess {};

TEST_F(LongTexts, ACaptionLongerThanTheScreenIsCutWithAnEllipsis) {
    WriteListIni("[1]\r\n");
    Start();
    TForm1* w = Program().WindowList.first();
    const int screenWidth = w->screen()->geometry().width();
    // 100,000 characters are far wider than any screen, so the caption must be cut to fit.
    w->ImageCaption = QString(100000, 'm');
    w->ShowLabel();
    WaitFor([] { return false; }, 50);
    EXPECT_LE(w->Label1->width(), screenWidth);
    // The 20 pixels allow for the margin the window keeps beside the caption; the last label and
    // the window as a whole must not run off the screen by more.
    EXPECT_LE(w->Label3->x() + w->Label3->width(), screenWidth + 20);
    EXPECT_TRUE(w->Label1->text().endsWith(QChar(0x2026))) << "an ellipsis shows that the text goes on";
    EXPECT_LT(w->width(), screenWidth + 20);
}

} // namespace
