/*
 * Checks where the play panel goes and whether it shows. PultPosition gives the panel's screen
 * top-left so it is centred on the picture with its bottom on the picture's bottom edge, counting
 * from the window's place. PultProbePoint gives the screen point at a shape's centre.
 * ShowByModeAction maps a stored show mode and a picture width to showing, hiding or nothing.
 */
#include "PultPlace.h"

#include "Pult.h"

#include <gtest/gtest.h>

namespace {

const QSize Panel(153, 39);

TEST(PultPosition, CentredOnThePictureAndStandingOnItsBottomEdge) {
    // Picture 300 wide at (9, 9) in a window at (100, 50): 153 / 2 = 76.5 goes to the even 76.
    EXPECT_EQ(PultPosition(QPoint(100, 50), QRect(9, 9, 300, 200), Panel),
              QPoint(100 + 9 + 150 - 76, 50 + 9 + 200 - 39));
    // 183 / 2 = 91.5 goes to 92; 185 / 2 = 92.5 goes to 92 too.
    EXPECT_EQ(PultPosition(QPoint(0, 0), QRect(9, 9, 183, 100), Panel).x(), 9 + 92 - 76);
    EXPECT_EQ(PultPosition(QPoint(0, 0), QRect(9, 9, 185, 100), Panel).x(), 9 + 92 - 76);
    // 187 / 2 = 93.5 rounds up to the even 94, so the panel moves two pixels from the 183 and 185
    // cases.
    EXPECT_EQ(PultPosition(QPoint(0, 0), QRect(9, 9, 187, 100), Panel).x(), 9 + 94 - 76);
    // A panel wider than the picture hangs over both sides; one taller reaches above it.
    EXPECT_EQ(PultPosition(QPoint(-20, 0), QRect(2, 2, 16, 16), Panel),
              QPoint(-20 + 2 + 8 - 76, 2 + 16 - 39));
}

TEST(PultProbePoint, IsTheShapesCentreRoundedToEven) {
    // The centre is rounded half to even within the shape's own coordinates: 76.5 gives 76 and
    // 19.5 gives 20, while for a shape at (1,1) 77.5 gives 78 and 20.5 gives 20.
    EXPECT_EQ(PultProbePoint(QPoint(500, 300), QRect(0, 0, 153, 39)), QPoint(500 + 76, 300 + 20));
    EXPECT_EQ(PultProbePoint(QPoint(0, 0), QRect(1, 1, 153, 39)), QPoint(78, 20));
}

struct ShowCase {
    const char* label;
    int showMode;
    int imageWidth;
    TPultShow action;
};

void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.label;
}

class ShowByMode : public ::testing::TestWithParam<ShowCase> {};

TEST_P(ShowByMode, ShowsByTheStoredMode) {
    EXPECT_EQ(ShowByModeAction(GetParam().showMode, GetParam().imageWidth, Panel.width()), GetParam().action);
}

// Under smSizeAllows a 153-pixel panel needs a picture at least 184 wide; stored modes outside the
// named ones, like 3 or -1, give Nothing whatever the width.
const ShowCase showCases[] = {
    {"show", smShow, 20, TPultShow::Show},
    {"hide", smHide, 800, TPultShow::Hide},
    {"size allows: 183 px is too narrow", smSizeAllows, 183, TPultShow::Nothing},
    {"size allows: 184 px", smSizeAllows, 184, TPultShow::Show},
    {"a stored 3", 3, 800, TPultShow::Nothing},
    {"a stored -1", -1, 800, TPultShow::Nothing},
};
INSTANTIATE_TEST_SUITE_P(Modes, ShowByMode, ::testing::ValuesIn(showCases));

} // namespace
