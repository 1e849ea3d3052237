#pragma once

#include "Font.h"
#include "VclColor.h"
#include "WindowSettings.h"

#include <QString>
#include <QStringList>

// What the window properties dialog holds when "Save" is pressed, without its widgets.
struct TPropValues {
    QString IntervalText; // the interval box as it reads
    int Transparency = 255;
    bool RealSize = false;
    TFont CaptionFont;
    TColor FrameColor = clSilver;
    int FrameWidth = 8; // the frame-width up-down's position
    bool RandomOrder = false;
    bool CaptionVisible = true;
    bool LoadingVisible = true;
    bool ImagesFrame = false; // without it "Save" removes the picture frame
    QStringList PlayList;
};

// The interval box's number of seconds; a text that is no whole number gives 30.
int IntervalSecondsFromText(const QString& text);
// A frame width typed into its box; a text that is no whole number gives 8.
int FrameWidthFromText(const QString& text);
// The interval box at opening: the timer's milliseconds in whole seconds, held within 30..3600.
int IntervalBoxSeconds(int timerMilliseconds);

// The window's list.ini section after "Save": the keys the dialog saves take its values, the rest
// (the frame folder too, which is stored on its own after the playlist) stay as stored.
TWindowSettings SavedSettings(TWindowSettings stored, const TPropValues& values);
