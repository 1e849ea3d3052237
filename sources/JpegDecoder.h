#pragma once

#include "Exceptions.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// A JPEG picture that cannot be read: no JPEG at all, an unsupported kind, or data damaged so
// that part of the picture is lost.
class EJpegError : public Exception {
public:
    using Exception::Exception;
};

// Where the compressed picture comes from: a file, read as it is decoded, or bytes in memory.
struct TJpegSource {
    QString FileName;
    QByteArray Bytes;
    bool InMemory = false; // Bytes, not the file

    static TJpegSource File(const QString& fileName) { return {fileName, {}, false}; }
    static TJpegSource Memory(const QByteArray& bytes) { return {{}, bytes, true}; }
};

// Decoding through libjpeg with an error manager that returns to the caller: every libjpeg error
// and every warning that means lost picture data (a truncated file, a bad Huffman code) raises
// EJpegError; harmless warnings (extra bytes between segments) are ignored. A file that cannot be
// opened raises EInOutError. Safe on any thread; nothing is shared.
namespace jpeg {

// The largest picture decoded: more than any camera takes. A header that claims more (up to
// 65535 x 65535) fails as damaged data does, before any work on the picture.
constexpr qint64 MaxPixels = qint64(1) << 28;
// The most memory one decode may take for the coefficients that progressive and multi-scan
// pictures keep for the whole picture; a picture that needs more fails.
constexpr long MaxDecodeMemory = 1L << 29;

// The picture's own size, from its header alone.
QSize ReadSize(const TJpegSource& source);

// Decodes at scale scaleNum / 8 (1 to 8; libjpeg's DCT scaling, far cheaper than decoding the
// whole picture at smaller scales). Waits its turn at the process's decode gate. Colour pictures (YCbCr, RGB,
// CMYK, YCCK) come as Format_RGB32, grey ones as Format_Grayscale8. Each side of the result is the picture's
// side times the scale, rounded up.
QImage Decode(const TJpegSource& source, int scaleNum = 8);
// Decodes at full scale a picture no side of which exceeds maxSide pixels; a longer side raises
// EJpegError from the header alone, before any pixel is decoded.
QImage DecodeWithin(const TJpegSource& source, int maxSide);

// The smallest of the scales 1/8, 2/8 and 4/8 whose decode is still at least `oversample` times
// the target on both sides, so the resampler has that much to work with; 8 when none is. Only
// these have fast inverse transforms in libjpeg-turbo: the others take longer than the whole
// picture.
int ChooseScale(const QSize& picture, const QSize& target, double oversample);

// The side of a decode at scaleNum / 8, as libjpeg computes it.
int ScaledSide(int side, int scaleNum);

} // namespace jpeg
