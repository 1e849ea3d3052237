// Progressive pictures keep their coefficients in memory the decoder serves itself: the pixels
// must be those libjpeg gives with its own memory, at every scale and with the block smoothing
// that reads rows above and below.
#include "JpegDecoder.h"
#include "JpegEncoder.h"
#include "LoaderTestSupport.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <ostream>
#include <stdexcept>

namespace {

using testsupport::JpegCoding;

// The picture as plain libjpeg decodes it, with its own memory manager.
QImage LibjpegDecode(const QByteArray& bytes, int scaleNum) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    err.error_exit = [](j_common_ptr) {
        throw std::runtime_error("libjpeg failed");
    };
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    cinfo.scale_num = static_cast<unsigned>(scaleNum);
    cinfo.scale_denom = 8;
    jpeg_start_decompress(&cinfo);
    QImage image(int(cinfo.output_width), int(cinfo.output_height),
                 grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

struct CoefficientCase {
    const char* name;
    bool grey;
    int width, height; // odd sizes: partial blocks and MCUs at the right and bottom
    int scaleNum;
};
void PrintTo(const CoefficientCase& c, std::ostream* os) {
    *os << c.name;
}

class CoefficientMemory : public ::testing::TestWithParam<CoefficientCase> {};

TEST_P(CoefficientMemory, ProgressivePixelsAreLibjpegsOwn) {
    const CoefficientCase& c = GetParam();
    const QImage original =
        c.grey ? loadertest::GreyPattern(c.width, c.height) : loadertest::ColourPattern(c.width, c.height);
    const QByteArray bytes = testsupport::ImageToJpeg(original, 85, {}, false, JpegCoding::Progressive);
    const QImage expected = LibjpegDecode(bytes, c.scaleNum);
    const QImage decoded = jpeg::Decode(TJpegSource::Memory(bytes), c.scaleNum);
    ASSERT_EQ(decoded.format(), expected.format());
    EXPECT_EQ(decoded, expected);
    // A second decode gets memory of its own: nothing of the first one's is left in it.
    EXPECT_EQ(jpeg::Decode(TJpegSource::Memory(bytes), c.scaleNum), expected);
}

const CoefficientCase coefficientCases[] = {
    {"ColourWhole", false, 203, 117, 8},
    {"ColourQuarter", false, 333, 221, 2},
    {"ColourEighth", false, 517, 389, 1},
    {"GreyHalf", true, 150, 97, 4},
    {"ColourLargerThanAHugePage", false, 1203, 901, 8},
};
INSTANTIATE_TEST_SUITE_P(Jpeg, CoefficientMemory, ::testing::ValuesIn(coefficientCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
