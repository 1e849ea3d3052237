#pragma once

#include <QRect>
#include <QSize>
#include <optional>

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

enum class TFadeDirection { Down, Up };
// The opacity after one fade step of `by` from alpha toward goal (held within 0..255), never past
// the goal; none once alpha is at or past the goal.
std::optional<int> FadeStepFrom(TFadeDirection direction, int alpha, int goal, int by);
