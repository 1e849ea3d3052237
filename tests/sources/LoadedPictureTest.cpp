// The picture a load works on: header read at once, decode at a reduced scale when fitted, and
// the same cubic kernel for every kind of picture.
#include "LoadedPicture.h"

#include "ImageFit.h"
#include "LoaderTestSupport.h"
#include "Resampler.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using loadertest::ColourPattern;
using loadertest::EncodeJpeg;
using loadertest::GreyPattern;
using loadertest::MeanDifference;

// Compares the two pictures as RGB32 over red, green and blue and returns the peak signal-to-noise
// ratio in decibels. It walks the size of the first picture only, so both must be the same size.
// Identical pictures give 99 in place of infinity; a mean squared error of 6.5 gives
// 10·log10(65025/6.5) ≈ 40.0, the bound used below.
double Psnr(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            const int dr = qRed(p) - qRed(q), dg = qGreen(p) - qGreen(q), db = qBlue(p) - qBlue(q);
            sum += dr * dr + dg * dg + db * db;
        }
    // The squared differences are averaged over three channels per pixel, not per pixel alone.
    const double mse = sum / (3.0 * x.width() * x.height());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Gives each test its own temporary directory, which is removed with the fixture.
class PictureFile : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        testsupport::WriteBytes(path, bytes);
        return path;
    }
    QTemporaryDir dir;
};

// maxSize is the bound passed to both FitSize and Fit; grey picks the grey pattern and a
// one-channel result.
struct ReducedCase {
    const char* name;
    int width, height, maxSize;
    bool grey;
};
// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const ReducedCase& c, std::ostream* os) {
    *os << c.name;
}

class ReducedDecode : public PictureFile, public ::testing::WithParamInterface<ReducedCase> {};

// A fit from a reduced-scale decode looks like the fit of the whole decode with the same kernel.
TEST_P(ReducedDecode, FitIsCloseToTheFitOfTheFullDecode) {
    const ReducedCase& c = GetParam();
    const QImage original = c.grey ? GreyPattern(c.width, c.height) : ColourPattern(c.width, c.height);
    const QString path = Write("p.jpg", EncodeJpeg(original, 90));
    TLoadedPicture picture;
    picture.LoadJpegFile(path);
    EXPECT_EQ(QSize(picture.Width(), picture.Height()), QSize(c.width, c.height));
    // The expected size comes from FitSize on its own, so Fit must agree with it exactly.
    const QSize target = FitSize(c.width, c.height, c.maxSize);
    picture.Fit(c.maxSize);
    ASSERT_EQ(picture.Bitmap().size(), target);
    EXPECT_EQ(QSize(picture.Width(), picture.Height()), target);
    EXPECT_EQ(picture.Bitmap().format(), c.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    // The reference decodes the whole picture at full size and resamples it with the same cubic
    // kernel, so the PSNR bound measures only what the reduced-scale decode loses.
    const QImage reference = ResampleCubic(jpeg::Decode(TJpegSource::File(path)), target);
    EXPECT_GE(Psnr(picture.Bitmap(), reference), 40.0);
}

// The cases cover wide, portrait, odd-sided and grey pictures, a bound above the picture size and
// a bound just below it.
const ReducedCase reducedCases[] = {
    {"Wide16To9", 2560, 1440, 400, false},
    {"ToAnEighth", 3200, 2400, 150, false},
    {"Portrait", 900, 1600, 300, false},
    {"OddSides", 1999, 1001, 333, false},
    {"Grey", 2400, 1600, 300, true},
    {"Upscaled", 300, 200, 700, false},
    {"SlightReduction", 1920, 1080, 800, false},
};
// Names each instance after its case, e.g. Picture/ReducedDecode/Wide16To9.
INSTANTIATE_TEST_SUITE_P(Picture, ReducedDecode, ::testing::ValuesIn(reducedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureFile, GreyJpegIsResampledLikeColour) {
    // The cubic fit of a grey picture equals the grey of the cubic fit of the same picture
    // decoded in colour; picking the nearest pixel would not.
    const QImage grey = GreyPattern(640, 400);
    const QString path = Write("g.jpg", EncodeJpeg(grey, 95));
    TLoadedPicture picture;
    picture.LoadJpegFile(path);
    picture.Fit(250);
    // 640×400 fitted to 250 gives 400·250/640 = 156.25 rows, hence 156.
    const QImage colourFit = ResampleCubic(
        jpeg::Decode(TJpegSource::File(path)).convertToFormat(QImage::Format_RGB32), QSize(250, 156));
    // A nearest-pixel fit of the grey picture would differ from this cubic colour fit by far more
    // than 0.6 per channel.
    EXPECT_LT(MeanDifference(picture.Bitmap(), colourFit), 0.6);
}

TEST_F(PictureFile, PaletteBitmapIsResampledLikeColour) {
    const QImage colour = ColourPattern(300, 200);
    // ThresholdDither maps each pixel to its nearest palette entry without scattering error, so
    // the indexed picture stays a fixed input.
    const QImage indexed = colour.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const QString path = dir.filePath("p.bmp");
    ASSERT_TRUE(indexed.save(path, "BMP"));
    TLoadedPicture picture;
    picture.LoadBitmapFile(path);
    EXPECT_EQ(picture.Width(), 300);
    picture.Fit(150);
    EXPECT_EQ(picture.Bitmap().format(), QImage::Format_RGB32);
    // Exact equality: the palette picture must be expanded to RGB32 before the same cubic
    // resample, not resampled by index.
    EXPECT_EQ(picture.Bitmap(),
              ResampleCubic(indexed.convertToFormat(QImage::Format_RGB32), QSize(150, 100)));
}

TEST_F(PictureFile, GreyPaletteBitmapStaysOneChannel) {
    const QString path = dir.filePath("g.bmp");
    // Converting grey to Indexed8 keeps a grey palette, which the load should turn back into
    // Grayscale8; 90×60 fitted to 45 gives 45×30.
    QImage grey = GreyPattern(90, 60).convertToFormat(QImage::Format_Indexed8);
    ASSERT_TRUE(grey.isGrayscale());
    ASSERT_TRUE(grey.save(path, "BMP"));
    TLoadedPicture picture;
    picture.LoadBitmapFile(path);
    picture.Fit(45);
    EXPECT_EQ(picture.Bitmap().format(), QImage::Format_Grayscale8);
    EXPECT_EQ(picture.Bitmap().size(), QSize(45, 30));
}

TEST_F(PictureFile, RealSizeDecodeKeepsTheOwnSize) {
    const QString path = Write("p.jpg", EncodeJpeg(ColourPattern(333, 222)));
    TLoadedPicture picture;
    picture.LoadJpegFile(path);
    // Decode without Fit keeps the picture's own size.
    picture.Decode();
    EXPECT_EQ(picture.Bitmap().size(), QSize(333, 222));
    EXPECT_EQ(QSize(picture.Width(), picture.Height()), QSize(333, 222));
}

TEST_F(PictureFile, FitToTheOwnSizeKeepsTheDecodedPixels) {
    const QString path = Write("p.jpg", EncodeJpeg(ColourPattern(500, 300)));
    TLoadedPicture picture;
    picture.LoadJpegFile(path);
    picture.Fit(500);
    // When the bound equals the width, the fitted bitmap must equal the plain full decode pixel
    // for pixel.
    EXPECT_EQ(picture.Bitmap(), jpeg::Decode(TJpegSource::File(path)));
}

TEST_F(PictureFile, NoJpegFailsAtTheLoadDamageAtTheFit) {
    TLoadedPicture picture;
    // Bytes that are no JPEG fail at the load with EJpegError and leave the picture empty, while a
    // missing file fails with EInOutError.
    EXPECT_THROW(picture.LoadJpegFile(Write("text.jpg", "just some text")), EJpegError);
    EXPECT_TRUE(picture.Empty());
    EXPECT_THROW(picture.LoadJpegFile(dir.filePath("missing.jpg")), EInOutError);

    const QByteArray whole = EncodeJpeg(ColourPattern(400, 300));
    // Half the file still holds the whole header, so the load succeeds and the size is known; the
    // missing coded data only fails at Fit.
    picture.LoadJpegFile(Write("cut.jpg", whole.left(whole.size() / 2)));
    EXPECT_EQ(picture.Width(), 400); // the header is whole
    EXPECT_THROW(picture.Fit(100), EJpegError);
}

TEST_F(PictureFile, UnreadableBitmapFails) {
    TLoadedPicture picture;
    EXPECT_THROW(picture.LoadBitmapFile(Write("bad.bmp", "BM but nothing else")), EInOutError);
    EXPECT_THROW(picture.LoadBitmapFile(dir.filePath("missing.bmp")), EInOutError);
}

TEST_F(PictureFile, EmptyPictureCannotBeFitted) {
    TLoadedPicture picture;
    EXPECT_TRUE(picture.Empty());
    // Fit of an empty picture throws EImageFitError, while Decode of it does nothing and leaves a
    // null bitmap.
    EXPECT_THROW(picture.Fit(500), EImageFitError);
    picture.Decode(); // nothing to decode
    EXPECT_TRUE(picture.Bitmap().isNull());
}

TEST_F(PictureFile, APictureReplacedAfterItsHeaderWasReadIsFittedAsItWas) {
    // The header and the pixels come through one open: a file replaced in between (a copy over
    // it) cannot give the size of one picture and the pixels of another.
    const QImage first = ColourPattern(200, 100);
    const QString path = Write("p.jpg", EncodeJpeg(first, 95));
    TLoadedPicture picture;
    picture.LoadJpegFile(path);
    const QString other = Write("other.jpg", EncodeJpeg(GreyPattern(60, 300), 95));
    // The picture at the path is replaced after its header was read.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(other, path));
    picture.Fit(100);
    // 100×50 follows from the first picture's 200×100, not from the 60×300 one now at the path.
    ASSERT_EQ(picture.Bitmap().size(), QSize(100, 50));
    EXPECT_LT(MeanDifference(picture.Bitmap(), ResampleCubic(first, QSize(100, 50))), 3.0);
}

TEST_F(PictureFile, DownloadedBytesLoadLikeAFile) {
    const QByteArray bytes = EncodeJpeg(ColourPattern(800, 500));
    TLoadedPicture fromBytes, fromFile;
    // The bytes path and the file path must give the very same fitted bitmap.
    fromBytes.LoadJpegBytes(bytes);
    fromFile.LoadJpegFile(Write("p.jpg", bytes));
    fromBytes.Fit(200);
    fromFile.Fit(200);
    EXPECT_EQ(fromBytes.Bitmap(), fromFile.Bitmap());
}

} // namespace
