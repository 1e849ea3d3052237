// A phone photo stored on its side, with its orientation in EXIF: the window shows it upright,
// fits it by its upright sides, stores those and copies it upright.
#include "JpegEncoder.h"
#include "WindowsFixture.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

using viewertest::PictureWindows;

const QRgb Red = qRgb(230, 20, 20), Green = qRgb(20, 200, 40), Blue = qRgb(30, 40, 220),
           Yellow = qRgb(240, 230, 30);

// An EXIF block in the big-endian order phones write, orientation 6: shown a quarter turned
// clockwise from how it is stored.
QByteArray TurnedClockwiseBlock() {
    QByteArray b("Exif\0\0MM\0\x2A\0\0\0\x08", 14);
    b.append("\0\x01", 2);                              // one field
    b.append("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12); // 0x0112, SHORT, 1, 6
    b.append("\0\0\0\0", 4);
    return b;
}

// Stored 240 x 120: red, green above blue, yellow.
QByteArray SidewaysPhoto() {
    QImage image(240, 120, QImage::Format_RGB32);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 240; ++x)
            image.setPixel(x, y, y < 60 ? (x < 120 ? Red : Green) : (x < 120 ? Blue : Yellow));
    return testsupport::ImageToJpeg(image, 92, TurnedClockwiseBlock());
}

bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 &&
           std::abs(qBlue(a) - qBlue(b)) < 24;
}

// Upright, the stored left column (red over blue) is the top row read from the right.
void ExpectUpright(const QImage& picture) {
    const int w = picture.width(), h = picture.height();
    EXPECT_TRUE(Near(picture.pixel(w / 4, h / 4), Blue));
    EXPECT_TRUE(Near(picture.pixel(3 * w / 4, h / 4), Red));
    EXPECT_TRUE(Near(picture.pixel(w / 4, 3 * h / 4), Yellow));
    EXPECT_TRUE(Near(picture.pixel(3 * w / 4, 3 * h / 4), Green));
}

class PhotoWindow : public PictureWindows {
protected:
    TForm1* Show(const QByteArray& keys) {
        const QString photo = Pictures() + "/phone.jpg";
        testsupport::WriteBytes(photo, SidewaysPhoto());
        WriteListIni("[1]\r\nLeft=40\r\nTop=40\r\nImageWidth=200\r\nImageHeight=150\r\n" + keys);
        WritePlayListFile("1", {photo});
        Start();
        TForm1* w = Program().WindowList.first();
        WaitForLoad(w);
        return w;
    }
};

TEST_F(PhotoWindow, ShowsASidewaysPhotoUprightFittedByItsUprightSides) {
    TForm1* w = Show("");
    EXPECT_EQ(w->Image1->size(), QSize(100, 200));
    EXPECT_EQ(QSize(w->RealWidth, w->RealHeight), QSize(120, 240));
    EXPECT_EQ(Stored(w, "ImageWidth"), 100);
    EXPECT_EQ(Stored(w, "ImageHeight"), 200);
    ExpectUpright(w->Image1->Picture());

    w->Commands().aCopyImage->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(100, 200));
    ExpectUpright(copied);
}

TEST_F(PhotoWindow, AtRealSizeTheUprightSizeIsShown) {
    TForm1* w = Show("RealSize=1\r\n");
    EXPECT_EQ(w->Image1->size(), QSize(120, 240));
    ExpectUpright(w->Image1->Picture());
}

} // namespace
