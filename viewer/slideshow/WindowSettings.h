#pragma once

#include "Font.h"
#include "VclColor.h"

#include <QRect>
#include <QSize>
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
    // Every key read with the default above, as the section holds it; the caption font keys start
    // with "CaptionFont".
    static TWindowSettings Read(const TIniFile& ini, const QString& section);
    // Brings every size and position within what the desktop (the union of the screens) can show,
    // so that no later sum or product can overflow and no control grows past the screen: the
    // picture area fitted inside the desktop with the proportions it has, a frame whose two sides
    // fit in it, the top-left corner at most one desktop's size outside it, the caption font's line
    // a third of the desktop's height at most. An empty desktop stands for the largest one the
    // window system can address. For the display only: what is stored stays as it is.
    void ClampToDesktop(QRect desktop);
    // Every key: first those the properties dialog saves, in its order, then the picture size, the
    // stay-on-top switch and the place. Raises EIniFileException when the file cannot be written.
    void Write(TIniFile& ini, const QString& section) const;
    bool operator==(const TWindowSettings&) const = default;
};

// The box inside the limit, keeping its proportions: the box itself when it fits; else the side that
// overflows most takes the limit's and the other follows, rounded (halves to the even neighbour),
// never 0 unless it was. A side that is not positive counts as 0.
QSize FitBoxInside(QSize box, QSize limit);

// The slideshow interval in milliseconds; 0 (the timer never ticks) for an interval that is not
// positive, and at most what a timer can count.
int IntervalMilliseconds(int seconds);
