#pragma once

#include <QByteArray>
#include <QImage>
#include <functional>

// JPEG files made through libjpeg for the tests and the benchmarks. A libjpeg failure is thrown as
// std::runtime_error.
namespace testsupport {

// How the samples come in and how the file stores them.
enum class JpegColours {
    Grey,      // one sample a pixel, stored as grey
    Rgb,       // three, stored as YCbCr
    Cmyk,      // four, stored as they come
    CmykAsYcck // four, stored as YCCK
};

// How the file codes its data.
enum class JpegCoding {
    Baseline,    // one sequential scan, Huffman codes
    Progressive, // libjpeg's progressive scans, Huffman codes
    Arithmetic   // one sequential scan, arithmetic codes
};

// Fills the samples of row y, all components of a pixel side by side.
using JpegRowWriter = std::function<void(int y, unsigned char* row)>;

// The bytes of a picture whose rows the writer produces. An app1 block, when given, follows the
// JFIF segment as an APP1 marker. Colour is stored at half resolution, as cameras do, unless
// fullChroma asks for every pixel's own (fine coloured detail keeps its hue).
QByteArray CompressJpeg(int width, int height, JpegColours colours, int quality, const QByteArray& app1,
                        const JpegRowWriter& writeRow, bool fullChroma = false,
                        JpegCoding coding = JpegCoding::Baseline);

// A picture's bytes: a Grayscale8 one as grey, any other as colour.
QByteArray ImageToJpeg(const QImage& image, int quality, const QByteArray& app1 = {}, bool fullChroma = false,
                       JpegCoding coding = JpegCoding::Baseline);

} // namespace testsupport
