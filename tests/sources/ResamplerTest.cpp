// The cubic resampler against a plain double-precision resampling with the same kernel, and the
// properties a picture fit relies on.
#include "Resampler.h"

#include "LoaderTestSupport.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

using loadertest::ColourPattern;
using loadertest::MaxDifference;

// Straightforward separable resampling in doubles: each target pixel weighs the source pixels
// whose centres lie within the kernel's support, stretched by the reduction; weights normalised
// over the pixels inside the picture. Rows pass through 8 bits in between, as pictures do.
// Reductions up to plainUpTo keep the kernel's own width.
std::vector<std::vector<std::pair<int, double>>> Weights(int in, int out, double plainUpTo = 1.0) {
    const double scale = double(out) / in;
    const double stretch = 1.0 / scale <= plainUpTo ? 1.0 : std::max(1.0, 1.0 / scale);
    std::vector<std::vector<std::pair<int, double>>> all(out);
    for (int x = 0; x < out; ++x) {
        const double center = (x + 0.5) / scale;
        double total = 0;
        for (int i = 0; i < in; ++i) {
            const double w = CubicKernel((i + 0.5 - center) / stretch);
            if (w != 0) {
                all[x].push_back({i, w});
                total += w;
            }
        }
        for (auto& p : all[x])
            p.second /= total;
    }
    return all;
}

uint8_t Byte(double v) {
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

QImage ReferenceResample(const QImage& source, QSize size, double plainUpTo = 1.0) {
    const bool grey = source.format() == QImage::Format_Grayscale8;
    const int channels = grey ? 1 : 4;
    const auto wx = Weights(source.width(), size.width(), plainUpTo);
    const auto wy = Weights(source.height(), size.height(), plainUpTo);
    std::vector<uint8_t> mid(size_t(size.width()) * channels * source.height());
    for (int y = 0; y < source.height(); ++y) {
        const uchar* row = source.constScanLine(y);
        for (int x = 0; x < size.width(); ++x)
            for (int c = 0; c < channels; ++c) {
                double sum = 0;
                for (auto [i, w] : wx[x])
                    sum += row[i * channels + c] * w;
                mid[(size_t(y) * size.width() + x) * channels + c] = Byte(sum);
            }
    }
    QImage out(size, source.format());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            for (int c = 0; c < channels; ++c) {
                double sum = 0;
                for (auto [i, w] : wy[y])
                    sum += mid[(size_t(i) * size.width() + x) * channels + c] * w;
                out.scanLine(y)[x * channels + c] = Byte(sum);
            }
    return out;
}

struct ResampleCase {
    const char* name;
    int width, height, toWidth, toHeight;
    bool grey;
};
void PrintTo(const ResampleCase& c, std::ostream* os) {
    *os << c.name;
}

class CubicResample : public ::testing::TestWithParam<ResampleCase> {
protected:
    QImage Source() const {
        const ResampleCase& c = GetParam();
        const QImage colour = ColourPattern(c.width, c.height);
        return c.grey ? colour.convertToFormat(QImage::Format_Grayscale8) : colour;
    }
};

TEST_P(CubicResample, MatchesThePlainResamplingWithinOneLevel) {
    const ResampleCase& c = GetParam();
    const QImage source = Source();
    const QImage fast = ResampleCubic(source, QSize(c.toWidth, c.toHeight));
    ASSERT_EQ(fast.size(), QSize(c.toWidth, c.toHeight));
    ASSERT_EQ(fast.format(), source.format());
    EXPECT_LE(MaxDifference(fast, ReferenceResample(source, fast.size())), 1);
}

TEST_P(CubicResample, ThreadsGiveTheSamePixels) {
    const ResampleCase& c = GetParam();
    const QImage source = Source();
    EXPECT_EQ(ResampleCubic(source, QSize(c.toWidth, c.toHeight), 4),
              ResampleCubic(source, QSize(c.toWidth, c.toHeight), 1));
}

// A decoder's rows resampled as they come give the pixels of the whole picture resampled, also for
// a decode whose last pixels cover the picture only partly.
TEST_P(CubicResample, RowByRowGivesTheSamePixels) {
    const ResampleCase& c = GetParam();
    const QImage source = Source();
    const QSize size(c.toWidth, c.toHeight);
    for (const QSizeF extent : {QSizeF(source.size()), QSizeF(c.width - 0.375, c.height - 0.625)}) {
        if (extent.isEmpty())
            continue;
        TRowResampler rows(source.size(), extent, size, source.format());
        for (int y = 0; y < source.height(); ++y)
            rows.Push(source.constScanLine(y));
        EXPECT_EQ(rows.Result(), ResampleCubic(source, size, extent, 1))
            << "extent " << extent.width() << " x " << extent.height();
    }
}

TEST(RowResampler, ASlightReductionKeepsTheKernelsOwnWidthWhenAsked) {
    // 1.2 times smaller: the plain kernel when the reduction is within the bound, the widened one
    // beyond it.
    const QImage source = ColourPattern(240, 150);
    const QSize size(200, 125);
    auto rowByRow = [&](double plainUpTo) {
        TRowResampler rows(source.size(), QSizeF(source.size()), size, source.format(), plainUpTo);
        for (int y = 0; y < source.height(); ++y)
            rows.Push(source.constScanLine(y));
        return rows.Result();
    };
    const QImage plain = rowByRow(1.25);
    EXPECT_LE(MaxDifference(plain, ReferenceResample(source, size, 1.25)), 1);
    EXPECT_GT(MaxDifference(plain, ReferenceResample(source, size)), 1);
    EXPECT_EQ(rowByRow(1.15), ResampleCubic(source, size));
}

// Fits alike in all but one thing, made in turn: each gets its own weights, not those of the fit
// before it.
TEST(RowResampler, FitsInTurnEachGetTheirOwnWeights) {
    const QImage colour = ColourPattern(160, 120);
    const QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    struct Fit {
        const QImage* source;
        QSizeF extent;
        QSize size;
        double plainUpTo;
    };
    const Fit fits[] = {
        {&colour, QSizeF(160, 120), QSize(110, 80), 1.0},
        {&colour, QSizeF(159.5, 119.25), QSize(110, 80), 1.0}, // a decode's partly covered last pixels
        {&colour, QSizeF(160, 120), QSize(110, 80), 1.5},      // a plain kernel
        {&colour, QSizeF(160, 120), QSize(111, 81), 1.0},
        {&grey, QSizeF(160, 120), QSize(110, 80), 1.0},
    };
    auto fit = [](const Fit& f) {
        TRowResampler rows(f.source->size(), f.extent, f.size, f.source->format(), f.plainUpTo);
        for (int y = 0; y < f.source->height(); ++y)
            rows.Push(f.source->constScanLine(y));
        return rows.Result().copy();
    };
    std::vector<QImage> first;
    for (const Fit& f : fits)
        first.push_back(fit(f));
    for (size_t i = 1; i < first.size(); ++i)
        if (first[i].size() == first[0].size() && first[i].format() == first[0].format())
            EXPECT_NE(first[i], first[0]) << "fit " << i << " took the weights of the first";
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < std::size(fits); ++i)
            EXPECT_EQ(fit(fits[i]), first[i]) << "fit " << i << " made again";
    EXPECT_LE(MaxDifference(first[0], ReferenceResample(colour, QSize(110, 80))), 1);
    EXPECT_LE(MaxDifference(first[2], ReferenceResample(colour, QSize(110, 80), 1.5)), 1);
}

TEST(RowResampler, RowsBelowTheLastOneReadAreNotNeeded) {
    // Only the rows a target row reads are pushed: the target is whole all the same.
    const QImage source = ColourPattern(120, 90);
    const QSizeF extent(60.5, 45.5); // the top left quarter
    TRowResampler rows(source.size(), extent, QSize(30, 22), source.format());
    ASSERT_LT(rows.EndRow(), 50);
    for (int y = 0; y < rows.EndRow(); ++y)
        rows.Push(source.constScanLine(y));
    EXPECT_EQ(rows.Result(), ResampleCubic(source, QSize(30, 22), extent, 1));
}

TEST_P(CubicResample, FlatColourStaysExactlyFlat) {
    const ResampleCase& c = GetParam();
    QImage source(c.width, c.height, c.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    source.fill(qRgb(201, 7, 99));
    const QImage out = ResampleCubic(source, QSize(c.toWidth, c.toHeight));
    QImage expected(out.size(), out.format());
    expected.fill(qRgb(201, 7, 99));
    EXPECT_EQ(out, expected);
}

const ResampleCase resampleCases[] = {
    {"ShrinkTwoAndAHalf", 250, 150, 100, 60, false},
    {"ShrinkSixPointFour", 640, 360, 100, 56, false},
    {"ShrinkOdd", 97, 61, 13, 7, false},
    {"GrowThreeTimes", 40, 30, 120, 90, false},
    {"GrowAcrossShrinkDown", 50, 200, 150, 40, false},
    {"OneColumn", 1, 80, 1, 20, false},
    {"OnePixelGrows", 1, 1, 5, 3, false},
    {"ToOnePixel", 64, 48, 1, 1, false},
    {"GreyShrink", 250, 150, 100, 60, true},
    {"GreyGrow", 31, 17, 70, 40, true},
};
INSTANTIATE_TEST_SUITE_P(Resample, CubicResample, ::testing::ValuesIn(resampleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CubicResampleSize, OwnSizeKeepsThePixels) {
    const QImage source = ColourPattern(33, 21);
    const QImage out = ResampleCubic(source, source.size());
    EXPECT_EQ(out, source);
}

TEST(CubicResampleSize, EmptyTargetGivesNoPicture) {
    EXPECT_TRUE(ResampleCubic(ColourPattern(10, 10), QSize(0, 5)).isNull());
    EXPECT_TRUE(ResampleCubic(QImage(), QSize(5, 5)).isNull());
}

TEST(CubicResampleFormats, PaletteIsResampledAsColourNotPicked) {
    // A palette picture of a smooth gradient: the result must be smooth as the colour version's.
    QImage indexed(120, 40, QImage::Format_Indexed8);
    QList<QRgb> palette;
    for (int i = 0; i < 120; ++i)
        palette.append(qRgb(i * 2, 255 - i * 2, (i * 7) % 256));
    indexed.setColorTable(palette);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            indexed.setPixel(x, y, uint((x + y) % 120));
    const QImage fromPalette = ResampleCubic(indexed, QSize(50, 17));
    EXPECT_EQ(fromPalette.format(), QImage::Format_RGB32);
    EXPECT_EQ(fromPalette, ResampleCubic(indexed.convertToFormat(QImage::Format_RGB32), QSize(50, 17)));
}

TEST(CubicResampleFormats, AlphaIsFilteredLikeAColour) {
    QImage source(40, 40, QImage::Format_ARGB32);
    source.fill(qRgba(10, 20, 30, 128));
    const QImage out = ResampleCubic(source, QSize(15, 15));
    EXPECT_EQ(out.format(), QImage::Format_ARGB32);
    EXPECT_EQ(out.pixel(7, 7), qRgba(10, 20, 30, 128));
}

// The kernel of Catmull and Rom: one at the centre, zero at the other integers, a small negative
// lobe between one and two.
TEST(CubicKernelShape, CatmullRomValues) {
    EXPECT_DOUBLE_EQ(CubicKernel(0.0), 1.0);
    EXPECT_DOUBLE_EQ(CubicKernel(1.0), 0.0);
    EXPECT_DOUBLE_EQ(CubicKernel(2.0), 0.0);
    EXPECT_DOUBLE_EQ(CubicKernel(0.5), 0.5625);
    EXPECT_DOUBLE_EQ(CubicKernel(-0.5), 0.5625);
    EXPECT_DOUBLE_EQ(CubicKernel(1.5), -0.0625);
    EXPECT_DOUBLE_EQ(CubicKernel(2.5), 0.0);
}

} // namespace
