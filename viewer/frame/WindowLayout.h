#pragma once

#include "FrameGeometry.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

// A label's size as its text gives it, and whether it shows.
struct TShownSize {
    QSize Size;
    bool Shown = true;
};

// What a picture window is laid out from: its picture, its settings, its frame's tiles and the
// sizes of its captions. The window reads these off its controls; nothing here knows a widget.
struct TWindowLayoutInput {
    QPoint Shape1; // top-left of the rectangle behind the picture; nothing moves it
    QRect Image1;  // the picture area as it stands: its place inside Shape1 is the picture's inset

    // Fitting: with Fit and a picture shown, the area takes the picture's size (RealSize) or the
    // size fitted into a box whose longer side is MaxSize; otherwise it keeps its own size (a
    // window without a picture, a frame re-laid during a corner drag).
    bool Fit = false;
    bool IsEmpty = false;
    QSize Picture;
    bool RealSize = false;
    int MaxSize = 0;

    int FrameWidth = 0;
    // The frame width was just set: the picture goes in by it (and the pen line) anew. Otherwise
    // the picture keeps its inset, which a new window has from the form (8, not 8 + 1).
    bool InsetByFrameWidth = false;
    std::optional<TFrameSizes> Tiles; // the image frame's tiles; none for the plain frame

    int Label1Left = 0;
    TShownSize Label1, Label3, Loading; // the caption, its shadow and the status label lLoading
    bool CaptionVisible = true;
    // What else the window shows (the caption editor while open): the window's size takes it in.
    QRect Others;

    QSize Panel; // the play panel's size, when it belongs to this window; else empty
};

// The whole window laid out, in the window's coordinates.
struct TWindowLayout {
    int FrameWidth = 0; // an image frame's top-left tile sets it
    QRect Image1;
    bool Resample = false; // the fitted picture is resampled to Image1's size
    QRect Shape1;          // equal margins around the picture
    bool Tiled = false;
    TFrameRects Frame; // the eight parts of an image frame; all empty for the plain frame
    QPoint Label1, Label3, Loading;
    QPoint Panel; // the play panel's top-left, from the window's
    // The window ends where its visible controls end; empty when none shows.
    QSize Window;
};

TWindowLayout LayOutWindow(const TWindowLayoutInput& in);
