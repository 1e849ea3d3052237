#pragma once

#include "Exceptions.h"

#include <QSize>

// A picture that cannot be fitted: it is empty, or a side of the fit comes out 0 or less.
class EImageFitError : public Exception {
public:
    using Exception::Exception;
};

// The size of a width x height picture whose longer side becomes maxSize: the quotient of the sides
// first, then the product, each rounded to the nearest integer with a half going to the even one.
// 1024 x 640 with 500 gives 500 x 312. Raises EImageFitError for an empty picture and when a side
// comes out 0 or less (a very thin picture, a maxSize of 0 or less).
QSize FitSize(int width, int height, int maxSize);
