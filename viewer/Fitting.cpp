/*
 * Holds the pure arithmetic behind the picture window: half-to-even rounding, fitting a picture
 * into a square box, placing the rectangle, caption and status line around the picture, and
 * turning a fade speed into a step and a pause. RunFade drives an opacity through caller-supplied
 * hooks, so it touches no widget itself.
 */
#include "Fitting.h"

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>

// NaN is the only value unequal to itself, and it gives 0. The caller's rounding mode is saved and
// restored around nearbyintl, and in to-nearest mode ties go to even: 2.5 gives 2 and 3.5 gives 4.
// Infinities and out-of-range values clamp to INT_MAX or INT_MIN.
int RoundHalfEven(long double value) {
    if (!(value == value))
        return 0;
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double r = std::nearbyintl(value);
    std::fesetround(saved);
    if (r >= static_cast<long double>(INT_MAX))
        return INT_MAX;
    if (r <= static_cast<long double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(r);
}

// The longer side becomes maxSize and the other side is scaled to match. A 400x300 picture in a
// box of 200 gives 200 x round(0.75*200) = 200x150, and 300x400 gives 150x200. A square takes the
// second branch. A non-positive side returns the size with negatives raised to 0.
QSize FitPictureSize(int pw, int ph, int maxSize) {
    if (pw <= 0 || ph <= 0)
        return QSize(qMax(pw, 0), qMax(ph, 0));
    if (pw < ph)
        return QSize(RoundHalfEven(static_cast<long double>(pw) / ph * maxSize), maxSize);
    return QSize(maxSize, RoundHalfEven(static_cast<long double>(ph) / pw * maxSize));
}

TLayout LayoutAroundPicture(const TLayoutInput& in) {
    TLayout out;
    // The margin between the rectangle and the picture is repeated on the far side. With the image
    // at x 10, the rectangle at x 4 and a width of 100, the width is 6*2+100 = 112.
    const int width = (in.Image1.left() - in.Shape1.x()) * 2 + in.Image1.width();
    const int height = (in.Image1.top() - in.Shape1.y()) * 2 + in.Image1.height();
    out.Shape1 = QRect(in.Shape1, QSize(width, height));
    const int below = in.Shape1.y() + height;
    out.Label1 = QPoint(in.Label1Left, below + 5);
    out.Label3 = out.Label1 + QPoint(1, 1);
    // With no picture or a hidden caption, the status line sits 2 px below the rectangle;
    // otherwise it sits 2 px below the caption.
    const int loadingTop =
        (in.IsEmpty || !in.CaptionVisible) ? below + 2 : out.Label1.y() + in.Label1Height + 2;
    out.lLoading = QPoint(in.Label1Left, loadingTop);
    return out;
}

// Above 100 the pause is fixed at 1 ms and the step grows: 150 gives round(2.5)+1 = 3 and 200
// gives 6. At or below 100 the step is 1 and the pause grows: 25 gives round(7.5)+1 = 9 ms and 0
// gives 11 ms.
TFadeStep FadeStep(int fadeValue) {
    const int v = std::clamp(fadeValue, 0, 200);
    if (v > 100)
        return {RoundHalfEven((v - 100) / 20.0L) + 1, 1};
    return {1, RoundHalfEven((100 - v) / 10.0L) + 1};
}

// The step is at least 1, so the loop always progresses, and each new value is clamped to the
// goal, so it never overshoots. Alive is checked again after ProcessMessages because the handled
// events may destroy the faded object, and then the sleep is skipped.
void RunFade(TFadeDirection direction, int goal, TFadeStep step, const TFadeHooks& hooks) {
    goal = std::clamp(goal, 0, 255);
    const int by = qMax(1, step.Step);
    while (hooks.Alive()) {
        const int alpha = hooks.Alpha();
        if (direction == TFadeDirection::Down ? alpha <= goal : alpha >= goal)
            break;
        hooks.SetAlpha(direction == TFadeDirection::Down ? qMax(goal, alpha - by) : qMin(goal, alpha + by));
        hooks.ProcessMessages();
        if (!hooks.Alive())
            break;
        hooks.Sleep(step.Delay);
    }
}
