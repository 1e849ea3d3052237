// The sizes of a fit: quotient first, then the product, a half rounded to the even side.
#include "ImageFit.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// A picture's size, the longest side wanted, and the expected size of the fit.
struct FitCase {
    const char* name;
    int width, height, maxSize;
    int fitWidth, fitHeight; // 0, 0: the fit fails
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class FitSizes : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitSizes, LongerSideBecomesMaxSize) {
    const FitCase& c = GetParam();
    // A zero width in the case means the fit must raise EImageFitError instead of returning a
    // size.
    if (c.fitWidth == 0) {
        EXPECT_THROW(FitSize(c.width, c.height, c.maxSize), EImageFitError);
        return;
    }
    EXPECT_EQ(FitSize(c.width, c.height, c.maxSize), QSize(c.fitWidth, c.fitHeight));
}

// For 1024 × 640 to 500, the quotient 500 / 1024 times 640 gives 312.5, rounded to the even 312. A
// side that rounds to zero, a maximum of zero or less, or an empty side makes the fit fail.
const FitCase fitCases[] = {
    {"Landscape_312_5_RoundsDownToEven", 1024, 640, 500, 500, 312},
    {"Portrait_312_5_RoundsDownToEven", 640, 1024, 500, 312, 500},
    {"Square", 800, 800, 500, 500, 500},
    {"ThreeHalvesRoundUpToEven", 400, 300, 2, 2, 2}, // 1.5 -> 2
    {"FiveHalvesRoundDownToEven", 2, 1, 5, 5, 2},    // 2.5 -> 2
    {"FractionsRoundToNearest", 1000, 627, 3, 3, 2}, // 1.881 -> 2
    {"UpscaledSmallPicture", 10, 5, 1000, 1000, 500},
    {"SameSizeKeepsSize", 640, 480, 640, 640, 480},
    {"ThinPictureRoundsToZero", 2000, 1, 500, 0, 0},
    {"ThinPortraitRoundsToZero", 1, 2000, 500, 0, 0},
    {"HalfAPixelRoundsToZero", 1024, 1, 512, 0, 0}, // 0.5 -> 0
    {"OneAndAHalfPixelsRoundToTwo", 1024, 3, 512, 512, 2},
    {"MaxSizeZero", 1024, 640, 0, 0, 0},
    {"MaxSizeNegative", 1024, 640, -10, 0, 0},
    {"EmptyPicture", 0, 0, 500, 0, 0},
    {"NoWidth", 0, 640, 500, 0, 0},
    {"NoHeight", 1024, 0, 500, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Fit, FitSizes, ::testing::ValuesIn(fitCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
