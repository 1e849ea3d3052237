// A window's state as the desktop shows it: staying on top of other windows, and a photo shown
// upright as its camera stored it.
#include "DesktopFixture.h"
#include "JpegEncoder.h"
#include "TestSupport.h"

namespace {

using namespace desktoptest;

const QColor Red(200, 40, 40);
const QColor Green(40, 200, 40);

class WindowState : public DesktopTest {};

TEST_F(WindowState, StayOnTopKeepsTheWindowAboveOneRaisedAfterIt) {
    // Two windows that overlap; the second is raised by a click, then the first is put on top.
    const QPoint first(60, 70);
    const QPoint second(200, 150);
    program->WritePlayList("1", {MakeBmp(program->ScratchFolder() + "red.bmp", {400, 300}, Red)});
    program->WritePlayList("2", {MakeBmp(program->ScratchFolder() + "green.bmp", {400, 300}, Green)});
    program->WriteListIni("[1]\r\nImageWidth=320\r\nImageHeight=240\r\nTop=70\r\nLeft=60\r\n"
                          "[2]\r\nImageWidth=320\r\nImageHeight=240\r\nTop=150\r\nLeft=200\r\n");
    program->Start();
    const quint64 one = WindowAt(first, 2);
    const quint64 two = WindowAt(second, 2);
    ASSERT_NE(one, 0u);
    ASSERT_NE(two, 0u);
    const auto above = [&](quint64 upper, quint64 lower) {
        const QList<quint64> order = display->Stacking();
        return order.contains(upper) && order.contains(lower) && order.indexOf(upper) > order.indexOf(lower);
    };
    const QPoint overlap(260, 220);
    const QPoint onlySecond = second + QPoint(250, 200);
    display->Click(onlySecond, 1);
    ASSERT_TRUE(WaitUntil([&] { return above(two, one); })) << "a click raises the window";
    EXPECT_TRUE(Near(PixelOnceNear(overlap, Green), Green));

    // "Stay on top on/off", the ninth command of the first window's menu.
    display->Click(first + QPoint(20, 20), 3);
    ASSERT_TRUE(WaitUntil([&] { return program->PopupAt(first + QPoint(20, 20)).has_value(); })) << "no menu";
    display->Key("Down Down Down Down Down Down Down Down Down Return");
    EXPECT_TRUE(WaitUntil([&] { return program->ListValue("1", "StayOnTop") == QString("1"); }));
    EXPECT_TRUE(WaitUntil([&] {
        return display->Property(one, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE");
    })) << display->Property(one, "_NET_WM_STATE").toStdString();
    EXPECT_TRUE(WaitUntil([&] { return above(one, two); }));

    display->Click(onlySecond, 1);
    EXPECT_TRUE(Near(PixelOnceNear(overlap, Red), Red)) << "the window on top stays over the one clicked";
    EXPECT_TRUE(above(one, two));
}

// An Exif block whose first directory holds only the orientation tag, little-endian.
QByteArray ExifOrientation(quint16 value) {
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const auto put16 = [&](quint16 v) {
        tiff.append(char(v & 0xFF)).append(char(v >> 8));
    };
    const auto put32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            tiff.append(char((v >> (8 * i)) & 0xFF));
    };
    put16(1);      // one entry
    put16(0x0112); // orientation
    put16(3);      // SHORT
    put32(1);
    put16(value);
    put16(0);
    put32(0); // no next directory
    return QByteArray("Exif\0\0", 6) + tiff;
}

TEST_F(WindowState, APhotoTakenOnItsSideStandsUpright) {
    // Stored 400 x 300, red left half and green right half; orientation 6 turns it a quarter
    // clockwise: 300 x 400 upright, red on top, fitted into 240 x 320.
    QImage stored(400, 300, QImage::Format_RGB32);
    stored.fill(Green);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 200; ++x)
            stored.setPixel(x, y, Red.rgb());
    const QString photo = program->ScratchFolder() + "photo.jpg";
    testsupport::WriteBytes(photo, testsupport::ImageToJpeg(stored, 95, ExifOrientation(6)));
    program->WritePlayList("1", {photo});
    program->WriteListIni("[1]\r\nImageWidth=320\r\nImageHeight=240\r\nTop=70\r\nLeft=60\r\n");
    program->Start();
    const quint64 window = WindowAt({60, 70});
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(WaitUntil([&] { return display->Geometry(window)->width() == 240 + 18; }))
        << "fitted by its upright sides";
    EXPECT_EQ(display->Geometry(window)->topLeft(), QPoint(60, 70))
        << "the re-fit leaves the window in its place";
    display->MouseMove({60 + 100, 70 + 100});
    EXPECT_TRUE(Near(PixelOnceNear({60 + 120, 70 + 40}, Red), Red, 30)) << "its left side on top";
    // Left of the play panel, which shows at the bottom centre.
    EXPECT_TRUE(Near(PixelOnceNear({60 + 30, 70 + 300}, Green), Green, 30)) << "its right side below";
}

} // namespace
