#pragma once

#include <QRect>
#include <QSize>
#include <functional>

// numerator / denominator to the nearest integer, a half going to the even neighbour.
qint64 DivideRoundHalfEven(qint64 numerator, qint64 denominator);
int DivideRoundHalfEven(int numerator, int denominator);

// The size a picture of pw x ph takes in a box whose longer side is maxSize (FitSize); a picture
// that cannot be fitted (no width or height, a side that would come out 0) keeps its size.
QSize FitPictureSize(int pw, int ph, int maxSize);

// Where the window's parts go around its picture area.
struct TLayoutInput {
    QRect Image1;  // the picture area after the fit
    QPoint Shape1; // top-left of the rectangle behind the picture
    int Label1Left = 0;
    int Label1Height = 0;
    bool IsEmpty = false;
    bool CaptionVisible = true;
};
struct TLayout {
    QRect Shape1;    // equal margins around the picture
    QPoint Label1;   // the caption, 5 px below the rectangle
    QPoint Label3;   // its shadow, 1 px right and below
    QPoint lLoading; // the status line, below the caption or the rectangle
};
TLayout LayoutAroundPicture(const TLayoutInput& in);

// Opacity step and pause of a fade for a fade speed of 0 (slow) to 200 (fast); a value outside
// that range counts as its nearest end.
struct TFadeStep {
    int Step;
    int Delay; // milliseconds
};
TFadeStep FadeStep(int fadeValue);

// Lowers (Down) or raises (Up) an opacity to the goal (held within 0..255) by the step, letting the
// program handle its pending events and pausing after each step. An opacity already at or past the
// goal stays. The opacity is read anew before every step, so a handler that sets it during the fade
// has the fade go on from there.
enum class TFadeDirection { Down, Up };
struct TFadeHooks {
    std::function<int()> Alpha;
    std::function<void(int)> SetAlpha;
    std::function<void()> ProcessMessages;
    std::function<void(int)> Sleep;
    // False once the faded object is gone: the fade stops.
    std::function<bool()> Alive = [] {
        return true;
    };
};
void RunFade(TFadeDirection direction, int goal, TFadeStep step, const TFadeHooks& hooks);
