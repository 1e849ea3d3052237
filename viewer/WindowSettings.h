#pragma once

#include "Font.h"
#include "VclColor.h"

#include <QString>

class TIniFile;

// The settings of one picture window as its list.ini section holds them, with the defaults a
// window restored from a section without keys gets.
struct TWindowSettings {
    bool RealSize = false;
    bool RandomOrder = false;
    bool CaptionVisible = true;
    bool LoadingVisible = true;
    TFont CaptionFont = DefaultCaptionFont();
    int ImageWidth = 320;
    int ImageHeight = 240;
    int FrameWidth = 8;
    QString ImageFrame; // '' = the plain frame
    int MaxBlendValue = 255;
    TColor FrameColor = clSilver;
    int Interval = 30; // seconds
    bool StayOnTop = false;
    int Top = 0;
    int Left = 0;

    // White bold "Tahoma" 8 pt.
    static TFont DefaultCaptionFont();
    // Every key read with the default above; the caption font keys start with "CaptionFont".
    static TWindowSettings Read(const TIniFile& ini, const QString& section);
    // Every key: first those the properties dialog saves, in its order, then the picture size, the
    // stay-on-top switch and the place. Raises EIniFileException when the file cannot be written.
    void Write(TIniFile& ini, const QString& section) const;
    bool operator==(const TWindowSettings&) const = default;
};

// The slideshow interval in milliseconds; 0 (the timer never ticks) for an interval that is not
// positive, and at most what a timer can count.
int IntervalMilliseconds(int seconds);
