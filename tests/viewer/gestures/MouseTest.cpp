/*
 * Tests the picture window's mouse gestures through the PictureWindows fixture. These are:
 * dragging the window with a small dead zone and snapping to other windows' tops, writing the
 * place on release or click, starting a resize only in the bottom-right grip, hover opacity, and
 * opening ImageCommand on a double click. Each test starts windows at given places, drives them
 * with QTest events, and reads the window's widgets, its Gesture() state and the values Stored
 * reports.
 */
#include "WindowsFixture.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QTest>

namespace {

using viewertest::PictureWindows;
using viewertest::WaitFor;

struct TMoveCase {
    const char* Name;
    Qt::MouseButton Button;
    QPoint Delta;
    // The other windows start at x = 600 and further right in steps of 200, so only their tops
    // matter.
    QList<int> OtherTops; // windows far to the right, at these tops
    QPoint Expected;
};

class WindowMove : public PictureWindows, public ::testing::WithParamInterface<TMoveCase> {};

TEST_P(WindowMove, FollowsThePointerPastThreePixelsAndCatchesTopsWithinTen) {
    const TMoveCase& c = GetParam();
    QList<TPlace> places{{100, 100}};
    for (int i = 0; i < c.OtherTops.size(); ++i)
        places << TPlace{600 + 200 * i, c.OtherTops[i]};
    StartWindows(places);
    TForm1* w = Program().WindowList.first();
    ASSERT_EQ(w->pos(), QPoint(100, 100));

    const QPoint press(20, 20);
    QTest::mousePress(w->Image1, c.Button, {}, press);
    // From the press at (20, 20), a Delta of (0, 91) moves the pointer to (20, 111), so the
    // window's top heads for 191.
    MouseMove(w->Image1, press + c.Delta, c.Button);
    EXPECT_EQ(w->pos(), c.Expected);
    // The place may be stored only once the button is released.
    EXPECT_EQ(Stored(w, "Top"), 100) << "nothing is written while moving";
    // The release is sent where the cursor now is, mapped into Image1's coordinates.
    QTest::mouseRelease(w->Image1, c.Button, {}, w->Image1->mapFromGlobal(QCursor::pos()));
    EXPECT_EQ(Stored(w, "Top"), c.Expected.y());
    EXPECT_EQ(Stored(w, "Left"), c.Expected.x());
}

// The first three cases show a 3-pixel move is ignored while 4 moves in either axis. A drag of 91
// gives a top of 191, 9 from 200, and snaps. A drag of 90 gives 190, 10 away, and does not. With
// 196 and 204 both 4 away from 200, the later window's top wins. The right button never moves the
// window.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowMove,
    ::testing::Values(TMoveCase{"ThreePixelsStay", Qt::LeftButton, {3, -3}, {}, {100, 100}},
                      TMoveCase{"FourPixelsMove", Qt::LeftButton, {4, 0}, {}, {104, 100}},
                      TMoveCase{"FourDownMove", Qt::LeftButton, {0, 4}, {}, {100, 104}},
                      TMoveCase{"SnapsAtNine", Qt::LeftButton, {0, 91}, {200}, {100, 200}},
                      TMoveCase{"NoSnapAtTen", Qt::LeftButton, {0, 90}, {200}, {100, 190}},
                      TMoveCase{"LaterWindowWins", Qt::LeftButton, {0, 100}, {196, 204}, {100, 204}},
                      TMoveCase{"RightButtonDoesNotMove", Qt::RightButton, {0, 50}, {}, {100, 100}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PictureWindows, AClickWritesThePlaceTheWindowHas) {
    StartWindows({{100, 100}});
    TForm1* w = Program().WindowList.first();
    // The window is moved without touching the stored place, so only the click can have written
    // 130 and 140.
    w->move(130, 140); // placed without a write
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        // Top is reset to 0 before each button, so each click's write is seen on its own.
        Program().ListIni->WriteInteger(w->ID, "Top", 0);
        QTest::mouseClick(w->Image1, button, {}, QPoint(10, 10));
        EXPECT_EQ(Stored(w, "Top"), 140);
        EXPECT_EQ(Stored(w, "Left"), 130);
    }
    // A right click opens the picture's menu. It is closed so it does not stay open for the next
    // tests.
    w->Commands().PopupMenu1->hide();
}

// ---- the resize grip ----

struct TGripCase {
    const char* Name;
    int FrameWidth;
    // Which widget gets the press: Shape1, Image1 or a corner tile made for the test.
    enum { Shape, Image, Corner } Sender;
    QPoint FromBottomRight; // the position, from the sender's (or the corner's) bottom-right pixel
    bool Grip;
    // The picture's menu opens on a right press and takes its release: that button grips nothing
    // there. Elsewhere any button grips.
    Qt::MouseButton Button = Qt::RightButton;
};

class GripPress : public PictureWindows, public ::testing::WithParamInterface<TGripCase> {};

TEST_P(GripPress, APressStartsAResizeOnlyInTheCorner) {
    const TGripCase& c = GetParam();
    StartWindows({{100, 100}});
    TForm1* w = Program().WindowList.first();
    w->SetFrameWidth(c.FrameWidth);
    QWidget* sender = c.Sender == TGripCase::Image ? static_cast<QWidget*>(w->Image1) : w->Shape1;
    if (c.Sender == TGripCase::Corner) {
        // The frame's corner tile, 10 x 10 inside the frame's bottom-right corner.
        auto* corner = new TImage(w, "imBotRight");
        // The top-left corner is 9 pixels up and left of Shape1's bottom-right pixel, so the 10 x
        // 10 tile ends exactly on that pixel.
        corner->setGeometry(QRect(w->Shape1->geometry().bottomRight() - QPoint(9, 9), QSize(10, 10)));
        // The window filters the tile's events, so a press on the tile goes through the window's
        // gesture handling.
        corner->installEventFilter(w);
        corner->show();
        sender = corner;
    }
    // For example, ShapeLast14's (-13, -13) is the fourteenth pixel from Shape1's right and bottom
    // edges.
    const QPoint at = QPoint(sender->width() - 1, sender->height() - 1) + c.FromBottomRight;
    QTest::mousePress(sender, c.Button, {}, at);
    EXPECT_EQ(w->Gesture().ResizeStart(), c.Grip);
    QTest::mouseRelease(sender, c.Button, {}, at);
    // The grip state must end with the release whether or not it was set.
    EXPECT_FALSE(w->Gesture().ResizeStart());
    w->Commands().PopupMenu1->hide();
}

// The inset is the frame width + 1: 9 keeps the picture out of the grip, 3 gives it 8 pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, GripPress,
    ::testing::Values(TGripCase{"ShapeCorner", 8, TGripCase::Shape, {0, 0}, true},
                      TGripCase{"ShapeLast14", 8, TGripCase::Shape, {-13, -13}, true},
                      TGripCase{"ShapeNot15", 8, TGripCase::Shape, {-14, 0}, false},
                      TGripCase{"ImageWideInset", 8, TGripCase::Image, {0, 0}, false},
                      TGripCase{"ImageNarrowInsetLast8", 2, TGripCase::Image, {-7, -7}, true, Qt::LeftButton},
                      TGripCase{"ImageNarrowInsetNot9", 2, TGripCase::Image, {-8, 0}, false, Qt::LeftButton},
                      TGripCase{"ImageMenuButtonGripsNothing", 2, TGripCase::Image, {-7, -7}, false},
                      TGripCase{"CornerTile", 8, TGripCase::Corner, {0, 0}, true},
                      TGripCase{"CornerTileInner", 8, TGripCase::Corner, {-9, -9}, true}),
    [](const auto& info) { return std::string(info.param.Name); });

class GripDrag : public PictureWindows {
protected:
    // The press is on Shape1's third-last column and row, inside the grip, and the drag must start
    // there.
    void Drag(TForm1* w, QPoint by) {
        const QPoint at(w->Shape1->width() - 3, w->Shape1->height() - 3);
        QTest::mousePress(w->Shape1, Qt::LeftButton, {}, at);
        ASSERT_TRUE(w->Gesture().ResizeStart());
        MouseMove(w->Shape1, at + by, Qt::LeftButton);
    }
    void Release(TForm1* w) {
        QTest::mouseRelease(w->Shape1, Qt::LeftButton, {},
                            QPoint(w->Shape1->width() - 3, w->Shape1->height() - 3));
    }
};

TEST_F(GripDrag, GrowsTheBoxThenRefitsAndReloadsAtTheNewSize) {
    // ImageWidth=120 shows the picture at 120 x 90.
    StartWindows({{100, 100}}, "ImageWidth=120\r\nImageHeight=120\r\n");
    TForm1* w = Program().WindowList.first();
    ASSERT_EQ(w->Image1->size(), QSize(120, 90));
    const QRect shape = w->Shape1->geometry();
    Drag(w, {60, 30});
    EXPECT_EQ(w->Shape1->size(), shape.size() + QSize(60, 30));
    // Shape1 and the picture grow by the same (60, 30), so the inset between them is unchanged.
    EXPECT_EQ(w->Image1->size(), QSize(180, 120)) << "the inset is kept";
    EXPECT_EQ(w->cursor().shape(), Qt::SizeFDiagCursor) << "the pointer is in the grip";
    EXPECT_GT(w->Label1->y(), w->Shape1->geometry().bottom()) << "the caption follows";
    Release(w);
    EXPECT_FALSE(w->Gesture().ResizeStart());
    // On release MaxSize takes the box's longer side, 180. The reload then fits the 4:3 picture to
    // 180 x 135, because 90 * 180 / 120 = 135.
    EXPECT_EQ(w->MaxSize, 180);
    EXPECT_TRUE(w->IsResize);
    EXPECT_TRUE(w->CurLoader()) << "the picture loads again";
    WaitForLoad(w);
    EXPECT_FALSE(w->IsResize);
    EXPECT_EQ(w->Image1->size(), QSize(180, 135));
    EXPECT_EQ(Stored(w, "ImageWidth"), 180);
    EXPECT_EQ(Stored(w, "ImageHeight"), 135);
}

TEST_F(GripDrag, KeepsThePictureBoxAtSixteenPixelsOrMore) {
    StartWindows({{100, 100}});
    TForm1* w = Program().WindowList.first();
    // A drag far up and left would shrink the picture below zero. It stops at 16 x 16, and MaxSize
    // follows as 16.
    Drag(w, {-1000, -1000});
    EXPECT_EQ(w->Image1->size(), QSize(16, 16));
    Release(w);
    WaitForLoad(w);
    EXPECT_GE(w->Image1->width(), 16);
    EXPECT_EQ(w->MaxSize, 16);
}

TEST_F(GripDrag, KeepsTheRealSizeOfAPictureShownAtRealSize) {
    // At real size, the grown box does not change the picture, which keeps its 120 x 90.
    StartWindows({{100, 100}}, "RealSize=1\r\n");
    TForm1* w = Program().WindowList.first();
    Drag(w, {50, 50});
    Release(w);
    WaitForLoad(w);
    EXPECT_EQ(w->Image1->size(), QSize(120, 90));
}

TEST_F(GripDrag, AClickOnTheFrameOutsideTheGripLoadsTheItemAgain) {
    StartWindows({{100, 100}});
    TForm1* w = Program().WindowList.first();
    const QSize size = w->Image1->size();
    // (2, 2) is on the frame but far from the grip. The click starts no resize, yet it still
    // reloads with IsResize set, and the size stays the same.
    QTest::mouseClick(w->Shape1, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(w->Gesture().ResizeStart());
    EXPECT_TRUE(w->IsResize);
    EXPECT_TRUE(w->CurLoader());
    WaitForLoad(w);
    EXPECT_EQ(w->Image1->size(), size);
}

TEST_F(GripDrag, AReleaseThatLoadsNothingLeavesTheReFitFlagOff) {
    // A list section with no items gives the window nothing to load, so the release cannot start a
    // loader.
    WriteListIni("[1]\r\n");
    Start();
    TForm1* w = Program().WindowList.first();
    ASSERT_TRUE(w->GetCurPlayItem().isEmpty());
    Drag(w, {10, 10});
    Release(w);
    EXPECT_FALSE(w->IsResize);
    EXPECT_FALSE(w->CurLoader());
}

// ---- hover ----

struct THoverCase {
    const char* Name;
    bool Fading;
    int OnEnter;
};

class HoverOnControls : public PictureWindows, public ::testing::WithParamInterface<THoverCase> {};

TEST_P(HoverOnControls, EnteringMakesTheWindowOpaqueUnlessFadingAndLeavingRestsIt) {
    // MaxBlendValue=100 is the resting opacity that leaving is expected to restore.
    StartWindows({{100, 100}}, "MaxBlendValue=100\r\n");
    TForm1* w = Program().WindowList.first();
    // A corner tile filtered by the window, as in the grip test, so hover on it reaches the window
    // too.
    auto* corner = new TImage(w, "imBotRight");
    corner->installEventFilter(w);
    for (QWidget* control :
         std::initializer_list<QWidget*>{w->Image1, w->Shape1, corner, w->Label1, w->lLoading}) {
        SCOPED_TRACE(control->objectName().toStdString());
        // The window is set below its resting value, so entering has a visible effect: 255 when
        // resting, an unchanged 60 while fading.
        w->SetAlphaBlendValue(60);
        w->Fading = GetParam().Fading;
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(control, &enter);
        EXPECT_EQ(w->AlphaBlendValue(), GetParam().OnEnter);
        // Only labels are checked for a filled background on enter. After leaving, no control
        // keeps one.
        if (qobject_cast<TLabel*>(control)) {
            EXPECT_TRUE(control->autoFillBackground()) << "the label shows its blue background";
        }
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(control, &leave);
        EXPECT_EQ(w->AlphaBlendValue(), 100);
        EXPECT_FALSE(control->autoFillBackground());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HoverOnControls,
                         ::testing::Values(THoverCase{"Resting", false, 255}, THoverCase{"Fading", true, 60}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- double click ----

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Caught;
public slots:
    // setUrlHandler calls Catch by name, so it must be a slot. The .moc include at the end
    // supplies its meta-object.
    void Catch(const QUrl& url) { Caught << url; }
};

TEST_F(PictureWindows, ADoubleClickOpensTheImageCommand) {
    StartWindows({{100, 100}});
    TForm1* w = Program().WindowList.first();
    UrlCatcher catcher;
    // These handlers capture the URLs instead of letting the desktop open them.
    for (const char* scheme : {"https", "file"})
        QDesktopServices::setUrlHandler(scheme, &catcher, "Catch");
    const QString file = Picture("1.bmp");
    // One command is a web address and one is a local file path. The file path is expected to
    // reach the handler as a file URL.
    for (const QString& command : {QString("https://example.org/page?id=3"), file}) {
        w->ImageCommand = command;
        QTest::mouseDClick(w->Image1, Qt::LeftButton, {}, QPoint(10, 10));
    }
    // The handlers are removed so later tests open URLs normally.
    for (const char* scheme : {"https", "file"})
        QDesktopServices::unsetUrlHandler(scheme);
    EXPECT_EQ(catcher.Caught,
              (QList<QUrl>{QUrl("https://example.org/page?id=3"), QUrl::fromLocalFile(file)}));
    EXPECT_EQ(w->Gesture().Movetag(), 0);
}

} // namespace

#include "MouseTest.moc"
