/*
 * Scales a picture so its longer side becomes maxSize, rounds the shorter side half to even, and
 * raises EImageFitError for empty, negative or unfittable sizes.
 */
#include "ImageFit.h"

#include <cmath>

namespace {

// Round half to even in extended precision, whatever rounding mode the thread runs in.
long double RoundHalfEven(long double value) {
    const long double down = std::floor(value);
    const long double diff = value - down;
    if (diff > 0.5L)
        return down + 1;
    if (diff < 0.5L)
        return down;
    // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return std::fmod(down, 2.0L) == 0 ? down : down + 1;
}

} // namespace

QSize FitSize(int width, int height, int maxSize) {
    if (width <= 0 && height <= 0)
        throw EImageFitError(QStringLiteral("The picture is empty."));
    if (width < 0 || height < 0)
        throw EImageFitError(QStringLiteral("The picture has a negative size."));
    long double newWidth;
    long double newHeight;
    // A square picture takes the else branch, so both of its sides become maxSize.
    if (width < height) {
        newHeight = maxSize;
        newWidth = RoundHalfEven(static_cast<long double>(width) / height * maxSize);
    } else {
        newWidth = maxSize;
        newHeight = RoundHalfEven(static_cast<long double>(height) / width * maxSize);
    }
    // For example, 1 x 3000 with 500 gives 500/3000 ≈ 0.17, which rounds to 0 and raises.
    if (newWidth <= 0 || newHeight <= 0)
        throw EImageFitError(QStringLiteral("The picture cannot be fitted to %1 x %2.")
                                 .arg(static_cast<double>(newWidth))
                                 .arg(static_cast<double>(newHeight)));
    return QSize(static_cast<int>(newWidth), static_cast<int>(newHeight));
}
