#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>

// Separable resampling with the cubic convolution kernel of Catmull and Rom (support 2): the
// kernel is widened by the reduction factor when a picture shrinks, so every source pixel counts.
// Weights are computed once per column and row and applied in 8-bit fixed point (14-bit weights,
// SSE2 on x86-64); the picture passes through an 8-bit intermediate of target width.
//
// Grayscale8 pictures keep one channel; Format_RGB32, ARGB32 and ARGB32_Premultiplied keep their
// format and filter all four bytes alike; any other format is converted to RGB32 (ARGB32 when it
// has an alpha channel) first.

// The source picture resampled to size. A target of the source's own size returns the pixels
// unchanged. threads > 1 shares the rows among that many threads. An empty size gives a null
// picture.
QImage ResampleCubic(const QImage& source, const QSize& size, int threads = 1);

// The same for the part of the source from its top left corner that is extent pixels large;
// extent may be fractional (a picture decoded at a reduced scale covers its last pixel partly).
QImage ResampleCubic(const QImage& source, const QSize& size, const QSizeF& extent, int threads);

// The same resampling for a picture that comes row by row from the top, as a decoder gives it: each
// row is resampled along x as it comes, and each target row as soon as the rows it reads are
// there, so the whole source is never held and each row is used while it is in the cache. Gives
// the pixels ResampleCubic gives. Grayscale8 (one byte a pixel) or RGB32 and the ARGB32 formats.
class TRowResampler {
public:
    // extent as for ResampleCubic. An empty target, or a picture that does not fit into memory,
    // gives a null Result. Reductions up to plainUpTo times keep the kernel's own width instead of
    // widening it (four pixels at most along each side for every target pixel, where a slight
    // reduction needs little smoothing).
    TRowResampler(const QSize& source, const QSizeF& extent, const QSize& target, QImage::Format format,
                  double plainUpTo = 1.0);
    ~TRowResampler();
    TRowResampler(const TRowResampler&) = delete;
    TRowResampler& operator=(const TRowResampler&) = delete;

    // The next source row, from row 0 on.
    void Push(const uchar* row);
    // Source rows from this one on are not read: they need not be pushed.
    int EndRow() const;
    // The target picture: whole once every row up to EndRow was pushed.
    const QImage& Result() const;

private:
    struct State;
    State* F;
};

// The Catmull-Rom kernel at distance x.
double CubicKernel(double x);

// The stored picture turned upright as its EXIF orientation (1 to 8) says: 2 mirrors it, 3 turns it
// half round, 4 flips it, 5 to 8 swap its sides (6 turns it a quarter clockwise, 8 a quarter
// anticlockwise, 5 and 7 also mirror it). Any other value leaves it as it is.
QImage Oriented(const QImage& stored, int orientation);
