// JPEG decoding through libjpeg: colour spaces, DCT scaling and damaged data, on pictures the
// tests encode themselves.
#include "JpegDecoder.h"

#include "JpegEncoder.h"
#include "LoaderTestSupport.h"
#include "Resampler.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using loadertest::ColourPattern;
using loadertest::EncodeCmykJpeg;
using loadertest::EncodeJpeg;
using loadertest::GreyPattern;
using loadertest::MaxDifference;
using loadertest::MeanDifference;
using loadertest::WithClaimedSize;

// Reads every pixel as a 32-bit QRgb, so it is only meaningful for 32-bit formats; each caller
// first asserts Format_RGB32 or gets a colour decode. The scan stops at the first pixel whose
// alpha is not 255.
bool AllOpaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

TEST(JpegDecode, ColourPictureComesAsOpaqueRgb32CloseToTheOriginal) {
    const QImage original = ColourPattern(203, 117);
    const QImage decoded = jpeg::Decode(TJpegSource::Memory(EncodeJpeg(original, 95)));
    ASSERT_EQ(decoded.format(), QImage::Format_RGB32);
    ASSERT_EQ(decoded.size(), original.size());
    EXPECT_TRUE(AllOpaque(decoded)); // Format_RGB32 requires 0xFF in the unused byte
    // A mean difference below 2.0 allows for quality-95 loss while still catching a shifted or
    // swapped channel.
    EXPECT_LT(MeanDifference(decoded, original), 2.0);
}

TEST(JpegDecode, GreyPictureComesAsGrayscale8) {
    const QImage original = GreyPattern(120, 90);
    const QImage decoded = jpeg::Decode(TJpegSource::Memory(EncodeJpeg(original, 95)));
    ASSERT_EQ(decoded.format(), QImage::Format_Grayscale8);
    EXPECT_LT(MeanDifference(decoded, original), 1.5);
}

// Both sources are decoded at 4/8, so the file path is also checked for scaled decoding and not
// only at full size.
TEST(JpegDecode, FileAndMemoryGiveTheSamePixels) {
    QTemporaryDir dir;
    const QByteArray bytes = EncodeJpeg(ColourPattern(64, 48));
    testsupport::WriteBytes(dir.filePath("p.jpg"), bytes);
    const QImage fromFile = jpeg::Decode(TJpegSource::File(dir.filePath("p.jpg")), 4);
    const QImage fromMemory = jpeg::Decode(TJpegSource::Memory(bytes), 4);
    EXPECT_EQ(fromFile, fromMemory);
    // ReadSize reports the stored 64 x 48 regardless of the scale used for the decodes above.
    EXPECT_EQ(jpeg::ReadSize(TJpegSource::File(dir.filePath("p.jpg"))), QSize(64, 48));
}

struct CmykCase {
    const char* name;
    bool ycck;
    bool keyOnly;
};
void PrintTo(const CmykCase& c, std::ostream* os) {
    *os << c.name;
}

class CmykDecode : public ::testing::TestWithParam<CmykCase> {};

// The four cases cover both Adobe transforms, with either full colour ink or only the key channel.
TEST_P(CmykDecode, InvertedAdobeInkBecomesItsColour) {
    const CmykCase& c = GetParam();
    const QImage original = ColourPattern(96, 64);
    const QImage decoded = jpeg::Decode(TJpegSource::Memory(EncodeCmykJpeg(original, c.ycck, c.keyOnly)));
    ASSERT_EQ(decoded.format(), QImage::Format_RGB32);
    QImage expected = original;
    if (c.keyOnly) { // key only: a grey of the red channel
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const int r = qRed(original.pixel(x, y));
                expected.setPixel(x, y, qRgb(r, r, r));
            }
    }
    // The limit of 4.0 is looser than for plain colour pictures because the inks pass through a
    // second colour conversion.
    EXPECT_LT(MeanDifference(decoded, expected), 4.0);
    EXPECT_TRUE(AllOpaque(decoded));
}

const CmykCase cmykCases[] = {
    {"Cmyk", false, false},
    {"Ycck", true, false},
    {"CmykKeyOnly", false, true},
    {"YcckKeyOnly", true, true},
};
INSTANTIATE_TEST_SUITE_P(Jpeg, CmykDecode, ::testing::ValuesIn(cmykCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- one reader from the header to the pixels ----

struct ReaderCase {
    const char* name;
    // A plain function pointer, so the captureless lambdas in readerCases convert to it and each
    // case builds its bytes only when it runs.
    QByteArray (*bytes)();
    int scaleNum;
    QSize target;
};
void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.name;
}

class ReaderDecode : public ::testing::TestWithParam<ReaderCase> {};

// Resampling each line as it is decoded gives the resampling of the whole decode, whatever the
// kind of picture (grey lines of one byte, CMYK converted on the way).
TEST_P(ReaderDecode, LineByLineFitEqualsTheFitOfTheWholeDecode) {
    const ReaderCase& c = GetParam();
    const QByteArray bytes = c.bytes();
    // The reader is asked for its header before DecodeResampled, and the same reader then decodes,
    // so header and pixels come from one pass.
    jpeg::TReader reader(TJpegSource::Memory(bytes));
    const QSize size = reader.Header().Size;
    const QImage fitted = reader.DecodeResampled(c.scaleNum, c.target);
    // The extent keeps the unrounded scaled size, for example 333 x 222 at 4/8 gives 166.5 x 111,
    // while the whole decode has 167 x 111 pixels. Passing it makes the reference fit map the same
    // source area as the line-by-line fit.
    const QSizeF extent(size.width() * c.scaleNum / 8.0, size.height() * c.scaleNum / 8.0);
    const QImage whole = jpeg::Decode(TJpegSource::Memory(bytes), c.scaleNum);
    EXPECT_EQ(fitted, ResampleCubic(whole, c.target, extent, 1));
    // The format must match too, so grey stays one byte per pixel through the line-by-line path.
    EXPECT_EQ(fitted.format(), whole.format());
}

// The cases shrink and grow: 64 x 48 at 2/8 decodes to 16 x 12 and is enlarged to 80 x 60, while
// 1001 x 333 at 1/8 decodes to 126 x 42 and is shrunk to 100 x 33.
const ReaderCase readerCases[] = {
    {"ColourHalf", [] { return EncodeJpeg(ColourPattern(333, 222), 90); }, 4, QSize(150, 100)},
    {"ColourEighth", [] { return EncodeJpeg(ColourPattern(1001, 333), 90); }, 1, QSize(100, 33)},
    {"ColourWhole", [] { return EncodeJpeg(ColourPattern(97, 61), 90); }, 8, QSize(40, 25)},
    {"ColourGrows", [] { return EncodeJpeg(ColourPattern(64, 48), 90); }, 2, QSize(80, 60)},
    {"Grey", [] { return EncodeJpeg(GreyPattern(301, 203), 90); }, 4, QSize(99, 67)},
    {"Cmyk", [] { return EncodeCmykJpeg(ColourPattern(96, 64), false); }, 8, QSize(48, 32)},
    {"Ycck", [] { return EncodeCmykJpeg(ColourPattern(96, 64), true); }, 4, QSize(30, 20)},
};
INSTANTIATE_TEST_SUITE_P(Jpeg, ReaderDecode, ::testing::ValuesIn(readerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// After one decode the reader refuses any further one, whether plain or resampled, with
// EJpegError.
TEST(JpegReader, DecodesOnce) {
    jpeg::TReader reader(TJpegSource::Memory(EncodeJpeg(ColourPattern(40, 30), 90)));
    reader.Decode(4);
    EXPECT_THROW(reader.Decode(4), EJpegError);
    EXPECT_THROW(reader.DecodeResampled(2, QSize(5, 4)), EJpegError);
}

struct ScaleCase {
    int width, height, scaleNum;
};
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " at " << c.scaleNum << "/8";
}

class ScaledDecode : public ::testing::TestWithParam<ScaleCase> {};

// Each side is the picture's side times the scale, rounded up, and the picture stays the same.
TEST_P(ScaledDecode, SidesAreScaledAndRoundedUp) {
    const ScaleCase& c = GetParam();
    const QImage original = ColourPattern(c.width, c.height);
    const QImage decoded = jpeg::Decode(TJpegSource::Memory(EncodeJpeg(original, 95)), c.scaleNum);
    // Integer rounding up: 1001 x 333 at 3/8 gives (3003 + 7) / 8 = 376 and (999 + 7) / 8 = 125.
    const QSize expected((c.width * c.scaleNum + 7) / 8, (c.height * c.scaleNum + 7) / 8);
    ASSERT_EQ(decoded.size(), expected);
    EXPECT_EQ(jpeg::ScaledSide(c.width, c.scaleNum), expected.width());
    // The 9 x 17 case at 1/8 gives 2 x 3 and stops here after the size checks.
    if (expected.width() < 16)
        return; // too few pixels to compare with another way of shrinking
    const QImage reference = original.scaled(expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(MeanDifference(decoded, reference), 6.0);
}

const ScaleCase scaleCases[] = {
    {1001, 333, 1}, {1001, 333, 2}, {1001, 333, 3}, {1001, 333, 4},
    {1001, 333, 5}, {1001, 333, 7}, {1001, 333, 8}, {9, 17, 1},
};
INSTANTIATE_TEST_SUITE_P(Jpeg, ScaledDecode, ::testing::ValuesIn(scaleCases));

struct ChooseCase {
    int width, height, targetWidth, targetHeight;
    double margin;
    int scaleNum;
};
void PrintTo(const ChooseCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " to " << c.targetWidth << "x" << c.targetHeight << " by "
        << c.margin;
}

class ScaleChoice : public ::testing::TestWithParam<ChooseCase> {};

// The chosen scale is the smallest one whose rounded-up sides both reach target times margin. The
// cases expect only 1, 2, 4 or 8 as answers.
TEST_P(ScaleChoice, SmallestFastScaleThatKeepsTheMarginOverTheTarget) {
    const ChooseCase& c = GetParam();
    EXPECT_EQ(jpeg::ChooseScale(QSize(c.width, c.height), QSize(c.targetWidth, c.targetHeight), c.margin),
              c.scaleNum);
}

const ChooseCase chooseCases[] = {
    {12000, 8000, 800, 533, 1.0, 1}, // 1500 x 1000
    {5120, 2880, 800, 450, 1.0, 2},  // 1280 x 720; 3/8 would be closer, but slow
    {1700, 956, 800, 450, 1.0, 4},   // 850 x 478
    {1024, 640, 500, 312, 1.0, 4},   // 512 x 320
    {4000, 4000, 500, 500, 1.0, 1},  // exactly the target
    {3993, 3993, 500, 500, 1.0, 1},  // 499.1 rounded up
    {3991, 3991, 500, 500, 1.0, 2},  // 498.9 rounded up is one short
    {300, 200, 600, 400, 1.0, 8},    // larger than the picture
    {6400, 100, 500, 8, 1.0, 1},     // 800 x 13
    {4000, 20, 500, 4, 1.0, 2},      // the thin side decides: 3 < 4 at 1/8
    {5120, 2880, 800, 450, 2.0, 4},  // 2560 x 1440 for twice the target
    {4000, 4000, 500, 500, 2.0, 2},  // exactly twice
};
INSTANTIATE_TEST_SUITE_P(Jpeg, ScaleChoice, ::testing::ValuesIn(chooseCases));

struct DamageCase {
    const char* name;
    QByteArray (*damage)(const QByteArray& jpeg);
    bool decodes; // harmless damage: the picture still comes
};
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

// The first byte of the entropy-coded data: behind the start-of-scan segment.
qsizetype ScanData(const QByteArray& jpeg) {
    // The segment length is big-endian and counts its own two bytes but not the marker, so the
    // data starts at sos + 2 + length. For example, sos at 600 with length 12 gives 614. A missing
    // marker is not handled; callers pass a freshly encoded picture.
    const qsizetype sos = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    const int length = (uchar(jpeg[sos + 2]) << 8) | uchar(jpeg[sos + 3]);
    return sos + 2 + length;
}

// Only the last three cases are expected to decode. Lost or extra bytes at the end are tolerated,
// while any loss inside the header or the scan data is not.
const DamageCase damageCases[] = {
    {"Empty", [](const QByteArray&) { return QByteArray(); }, false},
    {"NotAJpeg", [](const QByteArray&) { return QByteArray("GIF89a, certainly no JPEG picture at all"); },
     false},
    {"PngSignature", [](const QByteArray&) { return QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16); },
     false},
    {"OnlyTheStartMarker", [](const QByteArray& j) { return j.left(2); }, false},
    {"HeaderWithoutScan", [](const QByteArray& j) { return j.left(j.indexOf(QByteArray("\xFF\xDA", 2))); },
     false},
    {"TruncatedInTheMiddle", [](const QByteArray& j) { return j.left(j.size() / 2); }, false},
    {"EndMarkerInTheMiddleOfTheData",
     [](const QByteArray& j) {
         QByteArray d = j;
         // An end-of-image marker is written one third into the scan data and everything after it
         // is cut, so the scan stops early at a real marker rather than running out of bytes.
         const qsizetype at = ScanData(j) + (j.size() - ScanData(j)) / 3;
         d[at] = char(0xFF);
         d[at + 1] = char(0xD9);
         return d.left(at + 2);
     },
     false},
    {"MissingEndMarker", [](const QByteArray& j) { return j.left(j.size() - 2); }, true},
    {"ExtraBytesBeforeEndMarker",
     [](const QByteArray& j) { return j.left(j.size() - 2) + QByteArray("\x12\x34\x56", 3) + j.right(2); },
     true},
    {"GarbageBehindTheEnd", [](const QByteArray& j) { return j + QByteArray(1000, 'x'); }, true},
};

class DamagedJpeg : public ::testing::TestWithParam<DamageCase> {};

// Harmless damage must still decode close to the original (mean below 2.5), and every other case
// must throw EJpegError at full size and again at 1/8.
TEST_P(DamagedJpeg, FailsWithAJpegErrorUnlessHarmless) {
    const DamageCase& c = GetParam();
    const QImage original = ColourPattern(160, 120);
    const QByteArray bytes = c.damage(EncodeJpeg(original, 90));
    if (c.decodes) {
        const QImage decoded = jpeg::Decode(TJpegSource::Memory(bytes));
        EXPECT_LT(MeanDifference(decoded, original), 2.5);
        return;
    }
    EXPECT_THROW(jpeg::Decode(TJpegSource::Memory(bytes)), EJpegError);
    EXPECT_THROW(jpeg::Decode(TJpegSource::Memory(bytes), 1), EJpegError);
}

INSTANTIATE_TEST_SUITE_P(Jpeg, DamagedJpeg, ::testing::ValuesIn(damageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegDecode, HeaderErrorsRaiseAtTheSizeRead) {
    // Both a short non-JPEG text and no bytes at all must fail already when only the size is asked
    // for.
    EXPECT_THROW(jpeg::ReadSize(TJpegSource::Memory("no picture")), EJpegError);
    EXPECT_THROW(jpeg::ReadSize(TJpegSource::Memory({})), EJpegError);
}

TEST(JpegDecode, MissingFileIsAnInOutError) {
    QTemporaryDir dir;
    // A file that cannot be opened gives EInOutError, which is kept apart from EJpegError for
    // damaged content, both at the size read and at the decode.
    EXPECT_THROW(jpeg::ReadSize(TJpegSource::File(dir.filePath("missing.jpg"))), EInOutError);
    EXPECT_THROW(jpeg::Decode(TJpegSource::File(dir.filePath("missing.jpg"))), EInOutError);
}

TEST(JpegDecode, APipeNamedAsAPictureIsRefusedWithoutWaiting) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.jpg");
    // Opening a FIFO for reading blocks until a writer appears, so a decoder that opened it would
    // hang. The watchdog is checked afterwards to tell whether that wait happened.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    testsupport::PipeWatchdog watchdog(pipe);
    EXPECT_THROW(jpeg::Decode(TJpegSource::File(pipe)), EInOutError);
    EXPECT_FALSE(watchdog.Fired()) << "the decoder waited for a writer";
}

TEST(JpegDecode, ManyThreadsDecodeAtOnce) {
    const QByteArray bytes = EncodeJpeg(ColourPattern(300, 200));
    // The expected picture is decoded once on this thread at 3/8, a scale outside the 1, 2, 4, 8
    // series, before any worker starts.
    const QImage expected = jpeg::Decode(TJpegSource::Memory(bytes), 3);
    std::vector<std::thread> threads;
    std::atomic<int> same{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 5; ++k)
                if (jpeg::Decode(TJpegSource::Memory(bytes), 3) == expected)
                    ++same;
        });
    for (auto& t : threads)
        t.join();
    // Eight threads each decode five times, so all 8 x 5 = 40 results must equal the
    // single-threaded decode.
    EXPECT_EQ(same.load(), 40);
}

QByteArray SmallJpeg(testsupport::JpegCoding coding,
                     testsupport::JpegColours colours = testsupport::JpegColours::Rgb) {
    // Each row is filled with the byte y * 7 over 32 pixels times the component count, so every
    // row is one flat level. Row 31 gives 217, which still fits a byte.
    const size_t components = colours == testsupport::JpegColours::Grey  ? 1
                              : colours == testsupport::JpegColours::Rgb ? 3
                                                                         : 4;
    return testsupport::CompressJpeg(
        32, 32, colours, 90, {}, [&](int y, unsigned char* row) { std::memset(row, y * 7, 32 * components); },
        false, coding);
}

struct BombCase {
    const char* name;
    testsupport::JpegCoding coding;
    testsupport::JpegColours colours;
    int width, height;
};
void PrintTo(const BombCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureBomb : public ::testing::TestWithParam<BombCase> {};

// A few hundred bytes that claim a huge picture: the work the claim asks for is refused, as a
// damaged picture is, before it starts.
TEST_P(PictureBomb, FailsAsADamagedPictureBeforeTheWork) {
    const BombCase& c = GetParam();
    // The small picture keeps its real data, and only the size in its frame header is rewritten to
    // the claimed one.
    const QByteArray bytes = WithClaimedSize(SmallJpeg(c.coding, c.colours), c.width, c.height);
    // These preconditions make sure that a throw comes from the claimed size: the bytes still hold
    // a frame the helper finds, and they stay under 2000 bytes.
    ASSERT_GE(loadertest::FrameSizeAt(bytes), 0);
    ASSERT_LT(bytes.size(), 2000);
    // The case passes if either call throws: ReadSize may already refuse, otherwise the 1/8 decode
    // must.
    EXPECT_THROW(
        {
            jpeg::ReadSize(TJpegSource::Memory(bytes));
            jpeg::Decode(TJpegSource::Memory(bytes), 1);
        },
        EJpegError);
}

using testsupport::JpegCoding;
using testsupport::JpegColours;
// For the last case, with two bytes per coefficient and four full-size components, the
// coefficients take 16384 x 16384 x 4 x 2 = 2^31 bytes. The other cases exceed the side limits
// themselves.
const BombCase bombCases[] = {
    {"ArithmeticClaims65000Square", JpegCoding::Arithmetic, JpegColours::Rgb, 65000, 65000},
    {"BaselineClaimsTheLargestSize", JpegCoding::Baseline, JpegColours::Rgb, 65535, 65535},
    {"ProgressiveClaimsTheLargestSize", JpegCoding::Progressive, JpegColours::Rgb, 65535, 65535},
    {"WiderThanAnyCameraTakes", JpegCoding::Baseline, JpegColours::Grey, 65535, 4097},
    // Within the size, but its coefficients for the whole picture would take two gibibytes.
    {"ProgressiveCoefficientsBeyondTheMemoryBound", JpegCoding::Progressive, JpegColours::Cmyk, 16384, 16384},
};
INSTANTIATE_TEST_SUITE_P(Jpeg, PictureBomb, ::testing::ValuesIn(bombCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegDecode, TheSizeOfTheLargestCameraPicturesIsRead) {
    // 14204 x 10652 is about 151.3 million pixels, so the size check must accept a picture this
    // large.
    const QByteArray bytes = WithClaimedSize(SmallJpeg(JpegCoding::Baseline), 14204, 10652); // 151 MP
    EXPECT_EQ(jpeg::ReadSize(TJpegSource::Memory(bytes)), QSize(14204, 10652));
}

// A run of one bits is no code of the standard tables. libjpeg-turbo reports such a code where
// little data is at hand and passes it where much is: the same bytes must not decode from memory
// and fail from a file, or the other way round.
TEST(JpegDecode, ABadHuffmanCodeGivesTheSameResultFromAFileAsFromMemory) {
    QTemporaryDir dir;
    const QByteArray good = EncodeJpeg(ColourPattern(2400, 1800), 95);
    const qsizetype data = ScanData(good);
    // More than 150000 bytes of scan data puts the twelve probe points at least 12500 bytes apart,
    // across the whole scan.
    ASSERT_GT(good.size() - data, 150000);
    for (int part = 1; part < 12; ++part) {
        qsizetype at = data + (good.size() - data) * part / 12;
        // Positions next to an 0xFF are skipped, so the six bytes neither split a stuffed pair or
        // marker nor follow a lone 0xFF.
        while (uchar(good[at - 1]) == 0xFF || uchar(good[at]) == 0xFF)
            ++at;
        QByteArray bad = good;
        // Each FF 00 pair is a stuffed data byte 0xFF, so the six bytes put 24 one bits into the
        // entropy-coded data.
        bad.replace(at, 6, QByteArray("\xFF\x00\xFF\x00\xFF\x00", 6));
        const QString path = dir.filePath(QStringLiteral("bad%1.jpg").arg(part));
        testsupport::WriteBytes(path, bad);
        // A failure sets both the outcome and a null image, so the first check compares whether
        // each source failed and the second compares the pixels when both decoded.
        QString fromFile, fromMemory;
        QImage fileImage, memoryImage;
        try {
            fileImage = jpeg::Decode(TJpegSource::File(path));
        } catch (const EJpegError&) {
            fromFile = "fails";
        }
        try {
            memoryImage = jpeg::Decode(TJpegSource::Memory(bad));
        } catch (const EJpegError&) {
            fromMemory = "fails";
        }
        // The message gives the offset of the bad code within the scan data, so a mismatch can be
        // placed.
        EXPECT_EQ(fromFile, fromMemory) << "bad code at " << at - data << " of " << good.size() - data;
        EXPECT_EQ(fileImage, memoryImage);
    }
}

} // namespace
