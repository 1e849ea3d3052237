/*
 * Turns the properties dialog's texts and values into numbers and stored settings. The text
 * parsers fall back to fixed defaults. The interval box is clamped from the timer. SavedSettings
 * copies the saved keys onto a section taken by value and returns it.
 */
#include "PropValues.h"

#include <QtMath>

int IntervalSecondsFromText(const QString& text) {
    bool ok = false;
    const int seconds = text.trimmed().toInt(&ok);
    // A blank or non-numeric text fails toInt and gives 30; " 45 " gives 45, with no range check
    // here.
    return ok ? seconds : 30;
}

int FrameWidthFromText(const QString& text) {
    bool ok = false;
    const int width = text.trimmed().toInt(&ok);
    return ok ? width : 8;
}

int IntervalBoxSeconds(int timerMilliseconds) {
    // 90500 ms is 90.5 s and rounds to 91; 5000 ms gives 30 and 4000000 ms gives 3600.
    return qBound(30, qRound(timerMilliseconds / 1000.0), 3600);
}

TWindowSettings SavedSettings(TWindowSettings stored, const TPropValues& values) {
    stored.Interval = IntervalSecondsFromText(values.IntervalText);
    stored.MaxBlendValue = values.Transparency;
    stored.RealSize = values.RealSize;
    stored.CaptionFont = values.CaptionFont;
    stored.FrameColor = values.FrameColor;
    stored.FrameWidth = values.FrameWidth;
    stored.RandomOrder = values.RandomOrder;
    stored.CaptionVisible = values.CaptionVisible;
    stored.LoadingVisible = values.LoadingVisible;
    return stored;
}
