/*
 * Holds one picture either as a JPEG reader that has read only its header, or as a decoded bitmap.
 * FSize is always the upright size, so a quarter-turned JPEG reports its sides swapped. Each load
 * first clears, so a load that raises leaves an empty picture. Decode and Fit take the reader out,
 * which means its pixels are read once. Fit decodes a JPEG at a reduced scale and resamples it
 * straight to the target, while a bitmap is resampled with the cubic kernel.
 */
#include "LoadedPicture.h"

#include "ImageFit.h"
#include "Resampler.h"

#include <QImageReader>
#include <QThread>
#include <algorithm>

namespace {

// Threads for resampling a picture of that many pixels.
int ResampleThreads(int requested, qint64 pixels) {
    if (requested > 0)
        return requested;
    // 262144 pixels a thread: 1920 x 1080 gives 7, capped at four or the ideal thread count if
    // lower; small pictures get one.
    constexpr qint64 PixelsPerThread = 1 << 18;
    return int(std::clamp<qint64>(pixels / PixelsPerThread, 1, std::min(4, QThread::idealThreadCount())));
}

// Orientations that turn the picture a quarter: its upright sides are its stored ones swapped.
bool Swapped(int orientation) {
    // EXIF orientations 5 to 8 transpose the picture.
    return orientation >= 5 && orientation <= 8;
}

} // namespace

void TLoadedPicture::Clear() {
    FJpeg.reset();
    FOrientation = 1;
    FSize = QSize(0, 0);
    FBitmap = {};
}

void TLoadedPicture::LoadJpegFile(const QString& fileName) {
    LoadJpeg(TJpegSource::File(fileName));
}

void TLoadedPicture::LoadJpegBytes(const QByteArray& bytes) {
    LoadJpeg(TJpegSource::Memory(bytes));
}

void TLoadedPicture::LoadJpeg(const TJpegSource& source) {
    Clear();
    auto reader = std::make_unique<jpeg::TReader>(source);
    const jpeg::THeader header = reader->Header();
    FOrientation = header.Orientation;
    // Stored 4000 x 3000 with orientation 6 gives FSize 3000 x 4000.
    FSize = Swapped(FOrientation) ? header.Size.transposed() : header.Size;
    FJpeg = std::move(reader);
}

void TLoadedPicture::LoadBitmapFile(const QString& fileName) {
    Clear();
    QImageReader reader(fileName, "bmp");
    QImage image = reader.read();
    if (image.isNull())
        throw EInOutError(
            QStringLiteral("Cannot read bitmap \"%1\": %2").arg(fileName, reader.errorString()));
    // A palette of greys stays one channel; everything else becomes plain colour.
    if (image.format() == QImage::Format_Grayscale8 ||
        (image.format() == QImage::Format_Indexed8 && image.isGrayscale()))
        image = image.convertToFormat(QImage::Format_Grayscale8);
    else if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    FSize = image.size();
    FBitmap = std::move(image);
}

void TLoadedPicture::Decode() {
    if (FJpeg && FBitmap.isNull() && !Empty()) {
        // Moved into a local so the reader and its buffers go when this block ends, and a second
        // call decodes nothing.
        const auto reader = std::move(FJpeg);
        FBitmap = Oriented(reader->Decode(8), FOrientation);
    }
}

void TLoadedPicture::Fit(int maxSize) {
    // Computed from the upright size; for a swapped picture it is transposed back to stored sides
    // below.
    const QSize target = FitSize(Width(), Height(), maxSize);
    if (FJpeg && FBitmap.isNull()) {
        // Decoded and resampled as stored, turned upright once it is small.
        const auto reader = std::move(FJpeg);
        const bool swapped = Swapped(FOrientation);
        // Orientation 6, FSize 3000 x 4000 and target 768 x 1024 give stored 4000 x 3000 and
        // storedTarget 1024 x 768.
        const QSize stored = swapped ? FSize.transposed() : FSize;
        const QSize storedTarget = swapped ? target.transposed() : target;
        const int scale = jpeg::ChooseScale(stored, storedTarget, JpegOversample);
        FBitmap = Oriented(reader->DecodeResampled(scale, storedTarget, JpegPlainKernelUpTo), FOrientation);
    } else {
        const qint64 pixels = qint64(FBitmap.width()) * FBitmap.height();
        FBitmap = ResampleCubic(FBitmap, target, QSizeF(FBitmap.size()), ResampleThreads(Threads, pixels));
    }
    // A null image from either branch means the allocation failed.
    if (FBitmap.isNull())
        throw EImageFitError(QStringLiteral("The fitted picture of %1 x %2 pixels does not fit into memory.")
                                 .arg(target.width())
                                 .arg(target.height()));
    // Already upright, since Oriented ran after the resample.
    FSize = FBitmap.size();
}
