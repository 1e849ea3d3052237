// Photos that store their EXIF orientation: the tag read from either byte order within its
// segment, the eight turns of the pixels, and pictures loaded, fitted and handed over upright.
#include "Exif.h"
#include "JpegDecoder.h"
#include "JpegEncoder.h"
#include "LoadedPicture.h"
#include "LoaderTestSupport.h"
#include "Resampler.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>

namespace {

// ---- EXIF blocks written byte by byte ----

struct Field {
    quint16 tag;
    quint16 type;
    quint32 count;
    quint32 value; // a SHORT sits in the field's first two bytes, in the block's byte order
};

constexpr quint16 Short = 3;
constexpr quint16 Long = 4;

void Put(QByteArray& out, quint32 v, int bytes, bool big) {
    for (int i = 0; i < bytes; ++i)
        out.append(char(v >> (8 * (big ? bytes - 1 - i : i))));
}

// "Exif", two zero bytes, the TIFF header and a first directory of the fields at directoryOffset
// (right behind the header when the offset points outside any segment).
QByteArray ExifSegment(const std::vector<Field>& fields, bool big = false, quint32 directoryOffset = 8) {
    QByteArray out("Exif\0\0", 6);
    out.append(big ? "MM" : "II");
    Put(out, 42, 2, big);
    Put(out, directoryOffset, 4, big);
    while (directoryOffset < 65536 && out.size() < 6 + qsizetype(directoryOffset))
        out.append('\0');
    Put(out, quint32(fields.size()), 2, big);
    for (const Field& f : fields) {
        Put(out, f.tag, 2, big);
        Put(out, f.type, 2, big);
        Put(out, f.count, 4, big);
        if (f.type == Short) {
            Put(out, f.value, 2, big);
            Put(out, 0, 2, big);
        } else {
            Put(out, f.value, 4, big);
        }
    }
    Put(out, 0, 4, big); // no next directory
    return out;
}

QByteArray OrientationSegment(int orientation, bool big = false) {
    return ExifSegment(
        {{0x010F, 2, 4, 0x40}, {0x0112, Short, 1, quint32(orientation)}, {0x0128, Short, 1, 2}}, big);
}

int OrientationOf(const QByteArray& segment) {
    return ExifOrientation(reinterpret_cast<const uchar*>(segment.constData()), segment.size());
}

struct TagCase {
    const char* name;
    QByteArray segment;
    int expected;
};
void PrintTo(const TagCase& c, std::ostream* os) {
    *os << c.name;
}

class OrientationTag : public ::testing::TestWithParam<TagCase> {};

TEST_P(OrientationTag, IsReadWithinItsSegment) {
    EXPECT_EQ(OrientationOf(GetParam().segment), GetParam().expected);
}

QByteArray Cut(const QByteArray& bytes, qsizetype less) {
    return bytes.left(bytes.size() - less);
}

const TagCase tagCases[] = {
    {"LittleEndian", OrientationSegment(6), 6},
    {"BigEndianAsPhonesWrite", OrientationSegment(8, true), 8},
    {"BigEndianSeven", OrientationSegment(7, true), 7},
    {"FirstOfAFullDirectory", ExifSegment({{0x0112, Short, 1, 3}}), 3},
    {"DirectoryBehindAGap", ExifSegment({{0x0112, Short, 1, 5}}, false, 40), 5},
    {"NoOrientationField", ExifSegment({{0x010F, 2, 4, 0x40}}), 1},
    {"ZeroIsNoTurn", OrientationSegment(0), 1},
    {"NineIsNoTurn", OrientationSegment(9), 1},
    // 0x106 keeps 6 in its low byte; it is no orientation all the same
    {"LowByteOfALargeValueIsNoTurn", OrientationSegment(0x106), 1},
    {"NotAShort", ExifSegment({{0x0112, Long, 1, 6}}), 1},
    {"NoValue", ExifSegment({{0x0112, Short, 0, 6}}), 1},
    // the directory claims 200 entries; only those inside the segment are read
    {"CountBeyondTheSegment",
     [] {
         QByteArray s = ExifSegment({{0x0112, Short, 1, 6}});
         s[14] = char(200);
         return s;
     }(),
     6},
    {"FieldCutOffByTheSegmentEnd", Cut(ExifSegment({{0x0128, Short, 1, 2}, {0x0112, Short, 1, 6}}), 4 + 6),
     1},
    {"DirectoryBeyondTheSegment", ExifSegment({{0x0112, Short, 1, 6}}, false, 0x7FFFFFF0u), 1},
    {"DirectoryInsideTheHeader", ExifSegment({{0x0112, Short, 1, 6}}, false, 2), 1},
    {"UnknownByteOrder",
     [] {
         QByteArray s = OrientationSegment(6);
         s[6] = 'X';
         return s;
     }(),
     1},
    {"NotExif",
     [] {
         QByteArray s = OrientationSegment(6);
         s[0] = 'x';
         return s;
     }(),
     1},
    {"OnlyTheIdentifier", QByteArray("Exif\0\0II", 8), 1},
    {"Nothing", QByteArray(), 1},
};
INSTANTIATE_TEST_SUITE_P(Exif, OrientationTag, ::testing::ValuesIn(tagCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OrientationTag, SurvivesEveryCutAndRandomBytes) {
    // Every shorter piece of a valid block, and blocks of random bytes behind a valid header: the
    // sanitizer run sees any read outside them.
    const QByteArray whole = ExifSegment({{0x010F, 2, 4, 0x40}, {0x0112, Short, 1, 6}}, true);
    for (qsizetype n = 0; n < whole.size(); ++n) {
        QByteArray piece(whole.constData(), n); // its own allocation, so the end is exact
        const int value = OrientationOf(piece);
        EXPECT_TRUE(value == 1 || value == 6) << n;
    }
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        QByteArray bytes = whole.left(14);
        const int size = int(random() % 80);
        for (int k = 0; k < size; ++k)
            bytes.append(char(random()));
        const int value = OrientationOf(bytes);
        EXPECT_TRUE(value >= 1 && value <= 8);
    }
}

// ---- the eight turns ----

// Stored 3 x 2:   a b c
//                 d e f
struct TurnCase {
    int orientation;
    const char* upright; // rows separated by '/'
};

QImage Letters(const char* rows, QImage::Format format) {
    const QStringList lines = QString::fromLatin1(rows).split('/');
    QImage image(int(lines.first().size()), int(lines.size()), format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int v = lines[y].at(x).toLatin1();
            if (format == QImage::Format_Grayscale8)
                image.scanLine(y)[x] = uchar(v);
            else
                image.setPixel(x, y, qRgb(v, 255 - v, v / 2));
        }
    return image;
}

class Turn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(Turn, PutsEveryStoredPixelWhereTheOrientationSays) {
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_Grayscale8}) {
        const QImage stored = Letters("abc/def", format);
        const QImage upright = Oriented(stored, GetParam().orientation);
        EXPECT_EQ(upright, Letters(GetParam().upright, format)) << "format " << format;
    }
}

const TurnCase turnCases[] = {
    {1, "abc/def"},  {2, "cba/fed"},  {3, "fed/cba"},  {4, "def/abc"}, {5, "ad/be/cf"},
    {6, "da/eb/fc"}, {7, "fc/eb/da"}, {8, "cf/be/ad"}, {0, "abc/def"}, {9, "abc/def"},
};
INSTANTIATE_TEST_SUITE_P(Orientation, Turn, ::testing::ValuesIn(turnCases),
                         [](const auto& info) { return "Value" + std::to_string(info.param.orientation); });

TEST(Turn, LargePicturesTurnWholeAcrossTheirTiles) {
    // Sides that are no multiple of any tile: a quarter turn and its opposite give the picture
    // back, two quarter turns are a half turn, the mirrored turns undo themselves.
    QImage image(101, 67, QImage::Format_RGB32);
    std::mt19937 random(3);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random() | 0xFF000000u);
    EXPECT_EQ(Oriented(Oriented(image, 6), 8), image);
    EXPECT_EQ(Oriented(Oriented(image, 6), 6), Oriented(image, 3));
    EXPECT_EQ(Oriented(Oriented(image, 8), 8), Oriented(image, 3));
    for (const int o : {2, 3, 4, 5, 7})
        EXPECT_EQ(Oriented(Oriented(image, o), o), image) << o;
    EXPECT_EQ(Oriented(image, 5).size(), QSize(67, 101));
    EXPECT_EQ(Oriented(Oriented(image, 2), 4), Oriented(image, 3));
}

// ---- photos turned upright ----

// Stored quadrants: red, green / blue, yellow. Where each lands upright, read from the EXIF
// meaning of each value (where the stored first row and first column lie when shown).
const QRgb Red = qRgb(230, 20, 20), Green = qRgb(20, 200, 40), Blue = qRgb(30, 40, 220),
           Yellow = qRgb(240, 230, 30);

struct PhotoCase {
    int orientation;
    QRgb topLeft, topRight, bottomLeft, bottomRight; // upright
};
void PrintTo(const PhotoCase& c, std::ostream* os) {
    *os << "orientation " << c.orientation;
}

const PhotoCase photoCases[] = {
    {1, Red, Green, Blue, Yellow}, {2, Green, Red, Yellow, Blue}, {3, Yellow, Blue, Green, Red},
    {4, Blue, Yellow, Red, Green}, {5, Red, Blue, Green, Yellow}, {6, Blue, Red, Yellow, Green},
    {7, Yellow, Green, Blue, Red}, {8, Green, Yellow, Red, Blue},
};

QImage Quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           y < height / 2 ? (x < width / 2 ? Red : Green) : (x < width / 2 ? Blue : Yellow));
    return image;
}

bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 &&
           std::abs(qBlue(a) - qBlue(b)) < 24;
}

// The colours at the middle of each quarter of an upright picture.
void ExpectUpright(const QImage& picture, const PhotoCase& c) {
    const int w = picture.width(), h = picture.height();
    const struct {
        int x, y;
        QRgb colour;
        const char* where;
    } spots[] = {{w / 4, h / 4, c.topLeft, "top left"},
                 {3 * w / 4, h / 4, c.topRight, "top right"},
                 {w / 4, 3 * h / 4, c.bottomLeft, "bottom left"},
                 {3 * w / 4, 3 * h / 4, c.bottomRight, "bottom right"}};
    for (const auto& s : spots)
        EXPECT_TRUE(Near(picture.pixel(s.x, s.y), s.colour))
            << s.where << ": " << std::hex << picture.pixel(s.x, s.y) << " not " << s.colour;
}

class Photo : public ::testing::TestWithParam<PhotoCase> {
protected:
    // A 320 x 192 photo as the camera stored it, its orientation in an EXIF block behind the JFIF
    // segment.
    QByteArray Bytes(bool bigEndian = false) const {
        return testsupport::ImageToJpeg(Quadrants(320, 192), 92,
                                        OrientationSegment(GetParam().orientation, bigEndian));
    }
    QSize Upright(QSize stored) const { return GetParam().orientation >= 5 ? stored.transposed() : stored; }
    QTemporaryDir dir;
};

TEST_P(Photo, IsFittedByItsUprightSides) {
    for (const bool big : {false, true}) {
        const QString path = dir.filePath("photo.jpg");
        testsupport::WriteBytes(path, Bytes(big));
        TLoadedPicture picture;
        picture.LoadJpegFile(path);
        EXPECT_EQ(QSize(picture.Width(), picture.Height()), Upright({320, 192}));
        // 40 / 80 of the longer side: a decode at a reduced scale, then the turn
        picture.Fit(100);
        ASSERT_EQ(picture.Bitmap().size(), Upright({100, 60})) << (big ? "MM" : "II");
        ExpectUpright(picture.Bitmap(), GetParam());
    }
}

TEST_P(Photo, AtRealSizeAndFromDownloadedBytes) {
    TLoadedPicture picture;
    picture.LoadJpegBytes(Bytes(true));
    picture.Decode();
    ASSERT_EQ(picture.Bitmap().size(), Upright({320, 192}));
    ExpectUpright(picture.Bitmap(), GetParam());
}

TEST_P(Photo, IsHandedOverUprightWithItsUprightSize) {
    const QString path = dir.filePath("photo.jpg");
    testsupport::WriteBytes(path, Bytes());
    for (const bool realSize : {false, true}) {
        loadertest::TestWindow window;
        window.RealSize = realSize;
        window.MaxSize = 160;
        window.Load(path);
        ASSERT_FALSE(window.LastResult.Failed) << window.LastResult.Cause.toStdString();
        EXPECT_EQ(QSize(window.RealWidth, window.RealHeight), Upright({320, 192}));
        EXPECT_EQ(window.Picture.size(), realSize ? Upright({320, 192}) : Upright({160, 96}));
        ExpectUpright(window.Picture, GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(Exif, Photo, ::testing::ValuesIn(photoCases), [](const auto& info) {
    return "Orientation" + std::to_string(info.param.orientation);
});

TEST(PhotoOrientation, OnlyTheExifBlockCounts) {
    // An APP1 block of another kind (XMP) before the EXIF one is passed over; a picture without
    // EXIF stays as stored.
    const QImage stored = Quadrants(64, 32);
    QByteArray withXmp = testsupport::ImageToJpeg(stored, 92, OrientationSegment(6));
    const QByteArray xmp = QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 42);
    // A second APP1 segment in front of the EXIF one, behind the JFIF segment (20 bytes in).
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((xmp.size() + 2) >> 8)).append(char(xmp.size() + 2)).append(xmp);
    withXmp.insert(20, segment);
    EXPECT_EQ(jpeg::ReadHeader(TJpegSource::Memory(withXmp)).Orientation, 6);
    EXPECT_EQ(jpeg::ReadHeader(TJpegSource::Memory(testsupport::ImageToJpeg(stored, 92))).Orientation, 1);
}

} // namespace
