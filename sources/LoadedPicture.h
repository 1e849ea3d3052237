#pragma once

#include "JpegDecoder.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

// The picture a load works on. A JPEG picture is only looked at when it is loaded (its header is
// read, so a file that is no JPEG fails at once) and decoded when it is fitted, at the smallest
// scale that keeps the fit sharp; a bitmap is decoded when it is loaded. A JPEG picture is turned
// upright as its EXIF orientation says. Width and Height are the picture's own upright size until
// Fit, the fitted size after it. One object per thread.
class TLoadedPicture {
public:
    // How much larger than the fitted size a reduced-scale JPEG decode stays at least; the cubic
    // resampler does the rest. Measured against a Lanczos fit of the whole decode: 44 dB and more
    // already where the decode is barely larger than the fit (1.1 times), 47 dB where it is just
    // as large, so the decode need only not be smaller.
    static constexpr double JpegOversample = 1.0;
    // A decode at most this much larger than the fit is resampled with the kernel's own width, not
    // widened: 44 dB against the Lanczos fit where the decode is 1.2 times the fit (46 dB widened),
    // at two thirds of the work.
    static constexpr double JpegPlainKernelUpTo = 1.25;

    // Raises EJpegError when the header is no JPEG header, EInOutError when the file cannot be read.
    void LoadJpegFile(const QString& fileName);
    void LoadJpegBytes(const QByteArray& bytes);
    // Raises EInOutError when the file cannot be read as a bitmap.
    void LoadBitmapFile(const QString& fileName);
    void Clear();

    // No picture, or one without pixels.
    bool Empty() const { return Width() <= 0 || Height() <= 0; }
    int Width() const { return FSize.width(); }
    int Height() const { return FSize.height(); }

    // Resamples the picture so that its longer side is maxSize, as FitSize computes the sides.
    // Raises EImageFitError when it cannot be fitted, EJpegError when the JPEG data is damaged.
    void Fit(int maxSize);
    // Decodes the picture at its own size (a picture shown at real size). Nothing for an empty one.
    void Decode();

    // The pixels after Fit or Decode: Format_RGB32, or Format_Grayscale8 for a grey picture.
    const QImage& Bitmap() const { return FBitmap; }

    // Threads the resampler may use; 0: more than one for a large picture only, where they pay
    // for their start.
    int Threads = 0;

private:
    void LoadJpeg(const TJpegSource& source);

    std::unique_ptr<jpeg::TReader> FJpeg; // the header read, the pixels still to come
    int FOrientation = 1;                 // EXIF orientation of the JPEG picture
    QSize FSize{0, 0};                    // upright
    QImage FBitmap;
};
