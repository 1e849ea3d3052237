/*
 * Integer arithmetic for fitting, window layout and fade steps, with half-to-even division as the
 * rounding they share.
 */
#include "Fitting.h"

#include "FrameGeometry.h"
#include "ImageFit.h"

#include <algorithm>
#include <cstdlib>

qint64 DivideRoundHalfEven(qint64 numerator, qint64 denominator) {
    qint64 quotient = numerator / denominator;
    // E.g. 7 / 2: quotient 3, twice the rest equals the divisor and 3 is odd, so 4; 5 / 2 stays 2;
    // -7 / 2 gives -3, then -4.
    const qint64 twiceRest = 2 * std::abs(numerator % denominator);
    const int sign = (numerator < 0) != (denominator < 0) ? -1 : 1;
    const qint64 divisor = std::abs(denominator);
    if (twiceRest > divisor || (twiceRest == divisor && quotient % 2 != 0))
        quotient += sign;
    return quotient;
}

int DivideRoundHalfEven(int numerator, int denominator) {
    return int(DivideRoundHalfEven(qint64(numerator), qint64(denominator)));
}

QSize FitPictureSize(int pw, int ph, int maxSize) {
    try {
        return FitSize(pw, ph, maxSize);
    } catch (const EImageFitError&) {
        return QSize(pw, ph);
    }
}

TLayout LayoutAroundPicture(const TLayoutInput& in) {
    TLayout out;
    out.Shape1 = AroundPicture(in.Shape1, in.Image1);
    const int below = in.Shape1.y() + out.Shape1.height();
    out.Label1 = QPoint(in.Label1Left, below + 5);
    out.Label3 = out.Label1 + QPoint(1, 1);
    const int loadingTop =
        (in.IsEmpty || !in.CaptionVisible) ? below + 2 : out.Label1.y() + in.Label1Height + 2;
    out.lLoading = QPoint(in.Label1Left, loadingTop);
    return out;
}

TFadeStep FadeStep(int fadeValue) {
    const int v = std::clamp(fadeValue, 0, 200);
    if (v > 100)
        return {DivideRoundHalfEven(v - 100, 20) + 1, 1};
    return {1, DivideRoundHalfEven(100 - v, 10) + 1};
}

std::optional<int> FadeStepFrom(TFadeDirection direction, int alpha, int goal, int by) {
    goal = std::clamp(goal, 0, 255);
    by = qMax(1, by);
    if (direction == TFadeDirection::Down)
        return alpha <= goal ? std::nullopt : std::optional<int>(qMax(goal, alpha - by));
    return alpha >= goal ? std::nullopt : std::optional<int>(qMin(goal, alpha + by));
}
