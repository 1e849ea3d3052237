#include "WindowLayout.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

using enum TFramePart;

const QSize PanelSize(153, 39);

// A frame folder's tiles as frames are drawn: square corners, edges as thick as the corners.
TFrameSizes Tiles(int side) {
    const QSize corner(side, side);
    return {
        {corner, corner, corner, corner, QSize(32, side), QSize(side, 32), QSize(32, side), QSize(side, 32)}};
}

// A restored window: 320 x 240 box inset by a frame width of 8, a picture just handed over.
TWindowLayoutInput Restored() {
    TWindowLayoutInput in;
    in.Shape1 = QPoint(0, 0);
    in.Image1 = QRect(9, 9, 320, 240);
    in.Fit = true;
    in.Picture = QSize(640, 480);
    in.MaxSize = 320;
    in.FrameWidth = 8;
    in.Label1Left = 8;
    in.Label1 = {QSize(80, 13)};
    in.Label3 = {QSize(80, 13)};
    in.Loading = {QSize(70, 13), false};
    in.Panel = PanelSize;
    return in;
}

struct LayoutCase {
    const char* name;
    TWindowLayoutInput in;
    int frameWidth;
    QRect image1;
    QRect shape1;
    bool resample;
    QPoint loading;
    QSize window;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<LayoutCase> Cases() {
    std::vector<LayoutCase> cases;
    for (int width : {0, 1, 8}) {
        TWindowLayoutInput in = Restored();
        in.FrameWidth = width;
        in.InsetByFrameWidth = true;
        const int m = width + 1;
        const QRect shape1(0, 0, 320 + 2 * m, 240 + 2 * m);
        // The caption 5 px below the rectangle, its shadow 1 px lower: the window ends there.
        cases.push_back({width == 0   ? "plain frame 0"
                         : width == 1 ? "plain frame 1"
                                      : "plain frame 8",
                         in, width, QRect(m, m, 320, 240), shape1, true,
                         QPoint(8, shape1.height() + 5 + 13 + 2),
                         QSize(shape1.width(), shape1.height() + 6 + 13)});
    }
    {
        TWindowLayoutInput in = Restored();
        in.Tiles = Tiles(20);
        cases.push_back({"tile frame wider than the frame width", in, 20, QRect(21, 21, 320, 240),
                         QRect(0, 0, 362, 282), true, QPoint(8, 282 + 20), QSize(362, 282 + 19)});
    }
    {
        TWindowLayoutInput in = Restored();
        in.Tiles = Tiles(8);
        cases.push_back({"tile frame as wide as the frame width", in, 8, QRect(9, 9, 320, 240),
                         QRect(0, 0, 338, 258), true, QPoint(8, 258 + 20), QSize(338, 258 + 19)});
    }
    {
        // A corner drag: the box keeps the size the pointer gave it, the picture is not fitted.
        TWindowLayoutInput in = Restored();
        in.Fit = false;
        in.Image1 = QRect(21, 21, 410, 333);
        in.FrameWidth = 20;
        in.Tiles = Tiles(20);
        cases.push_back({"tile frame during a corner drag", in, 20, QRect(21, 21, 410, 333),
                         QRect(0, 0, 452, 375), false, QPoint(8, 375 + 20), QSize(452, 375 + 19)});
    }
    {
        TWindowLayoutInput in = Restored();
        in.RealSize = true;
        in.Picture = QSize(500, 100);
        cases.push_back({"real size larger than the box", in, 8, QRect(9, 9, 500, 100), QRect(0, 0, 518, 118),
                         false, QPoint(8, 118 + 20), QSize(518, 118 + 19)});
    }
    {
        TWindowLayoutInput in = Restored();
        in.Picture = QSize(800, 500);
        in.MaxSize = 100;
        cases.push_back({"picture wider than MaxSize: 62.5 goes to 62", in, 8, QRect(9, 9, 100, 62),
                         QRect(0, 0, 118, 80), true, QPoint(8, 80 + 20), QSize(118, 80 + 19)});
    }
    {
        TWindowLayoutInput in = Restored();
        in.Picture = QSize(320, 240);
        in.Loading.Shown = true;
        cases.push_back({"caption visible: status below it", in, 8, QRect(9, 9, 320, 240),
                         QRect(0, 0, 338, 258), false, QPoint(8, 258 + 20), QSize(338, 258 + 20 + 13)});
    }
    {
        // The empty caption labels keep a line's height, so the window still reaches below them.
        TWindowLayoutInput in = Restored();
        in.Picture = QSize(320, 240);
        in.CaptionVisible = false;
        in.Label1.Size = in.Label3.Size = QSize(0, 13);
        in.Loading.Shown = true;
        cases.push_back({"caption hidden: status below the rectangle", in, 8, QRect(9, 9, 320, 240),
                         QRect(0, 0, 338, 258), false, QPoint(8, 258 + 2), QSize(338, 258 + 19)});
    }
    {
        // The form's default area, inset 8, with the status shown while the first load runs.
        TWindowLayoutInput in = Restored();
        in.IsEmpty = true;
        in.Image1 = QRect(8, 8, 193, 161);
        in.Loading.Shown = true;
        in.Loading.Size = QSize(300, 13);
        cases.push_back({"no picture yet: the area keeps its size", in, 8, QRect(8, 8, 193, 161),
                         QRect(0, 0, 209, 177), false, QPoint(8, 177 + 2), QSize(308, 177 + 19)});
    }
    {
        TWindowLayoutInput in = Restored();
        in.Picture = QSize(320, 240);
        in.Others = QRect(17, 263, 400, 21); // the caption editor, wider than the window
        cases.push_back({"the caption editor widens the window", in, 8, QRect(9, 9, 320, 240),
                         QRect(0, 0, 338, 258), false, QPoint(8, 258 + 20), QSize(417, 284)});
    }
    return cases;
}

// Pixels of the rectangle inside its pen line that no part covers, and those two parts cover.
struct TCoverage {
    std::vector<QPoint> Gaps;
    std::vector<QPoint> Overlaps;
};

TCoverage Cover(const QRect& inside, const std::vector<QRect>& parts) {
    TCoverage coverage;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            int covering = 0;
            for (const QRect& part : parts)
                covering += part.contains(x, y) ? 1 : 0;
            if (covering == 0)
                coverage.Gaps.emplace_back(x, y);
            else if (covering > 1)
                coverage.Overlaps.emplace_back(x, y);
        }
    return coverage;
}

class WindowLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WindowLayoutTable, PartsFitTogether) {
    const LayoutCase& c = GetParam();
    const TWindowLayout out = LayOutWindow(c.in);
    EXPECT_EQ(out.FrameWidth, c.frameWidth);
    EXPECT_EQ(out.Image1, c.image1);
    EXPECT_EQ(out.Shape1, c.shape1);
    EXPECT_EQ(out.Resample, c.resample);
    EXPECT_EQ(out.Loading, c.loading);
    EXPECT_EQ(out.Window, c.window);

    // The picture has equal margins in the rectangle.
    EXPECT_EQ(out.Image1.topLeft() - out.Shape1.topLeft(),
              out.Shape1.bottomRight() - out.Image1.bottomRight());
    // The caption 5 px below the rectangle, its shadow 1 px right and below; the status label
    // neither on the rectangle nor on the caption.
    EXPECT_EQ(out.Label1, QPoint(c.in.Label1Left, out.Shape1.bottom() + 1 + 5));
    EXPECT_EQ(out.Label3, out.Label1 + QPoint(1, 1));
    EXPECT_GT(out.Loading.y(), out.Shape1.bottom());
    if (c.in.CaptionVisible && !c.in.IsEmpty) {
        EXPECT_GT(out.Loading.y(), out.Label3.y() + c.in.Label3.Size.height() - 1);
    }
    // The play panel centred on the picture, standing on its bottom edge.
    EXPECT_EQ(out.Panel.y() + PanelSize.height(), out.Image1.bottom() + 1);
    EXPECT_LE(qAbs(2 * out.Panel.x() + PanelSize.width() - (2 * out.Image1.left() + out.Image1.width())), 1);

    const QRect window(QPoint(0, 0), out.Window);
    EXPECT_TRUE(window.contains(out.Shape1));
    if (c.in.Loading.Shown) {
        EXPECT_TRUE(window.contains(QRect(out.Loading, c.in.Loading.Size)));
    }

    EXPECT_EQ(out.Tiled, c.in.Tiles.has_value());
    if (!out.Tiled) {
        EXPECT_EQ(out.Frame, TFrameRects{});
        return;
    }
    // The picture and the eight parts fill the rectangle inside its pen line, no pixel left out and
    // none twice, but the rows where the side edges reach into the bottom corners.
    std::vector<QRect> parts(out.Frame.Items.begin(), out.Frame.Items.end());
    parts.push_back(out.Image1);
    const TCoverage coverage = Cover(out.Shape1.adjusted(1, 1, -1, -1), parts);
    EXPECT_TRUE(coverage.Gaps.empty())
        << "first gap at " << coverage.Gaps.front().x() << "," << coverage.Gaps.front().y();
    const QRect reachLeft = out.Frame[Left].intersected(out.Frame[BotLeft]);
    const QRect reachRight = out.Frame[Right].intersected(out.Frame[BotRight]);
    EXPECT_EQ(reachLeft, QRect(out.Frame[BotLeft].topLeft(), QSize(c.frameWidth, 1)));
    EXPECT_EQ(reachRight, QRect(out.Frame[BotRight].topLeft(), QSize(c.frameWidth, 1)));
    for (const QPoint& p : coverage.Overlaps)
        EXPECT_TRUE(reachLeft.contains(p) || reachRight.contains(p)) << p.x() << "," << p.y();
    EXPECT_EQ(coverage.Overlaps.size(), size_t(2 * c.frameWidth));
}

INSTANTIATE_TEST_SUITE_P(Table, WindowLayoutTable, ::testing::ValuesIn(Cases()));

} // namespace
