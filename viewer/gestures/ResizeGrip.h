#pragma once

#include "Fitting.h"

#include <QPoint>
#include <QRect>

// The resize grip of a picture window: the bottom-right corner of its frame rectangle Shape1.

// The control that reported a pointer position.
enum class TGripSender {
    Shape, // Shape1: its own coordinates
    Image, // Image1: its own coordinates, compared as they are with Shape1's edges
    Corner // imBotRight, the corner tile of a picture frame: moved into Shape1's coordinates
};

struct TGripGeometry {
    QRect Shape1;
    QPoint Corner; // top-left of imBotRight
};

// The position in the coordinates the grip is tested in.
QPoint GripPosition(TGripSender sender, QPoint pos, const TGripGeometry& geometry);
// Strictly right of and below the line 15 pixels in from Shape1's right and bottom edges: for
// Shape1 its last 14 x 14 pixels.
bool InGrip(TGripSender sender, QPoint pos, const TGripGeometry& geometry);

// One pointer move of a grip drag.
struct TResizeStepInput {
    QRect Shape1;
    QRect Image1;
    QPoint Last;    // where the previous step left the pointer (MX, MY)
    QPoint Pointer; // where it is now, in the grip's coordinates
    int Label1Left = 0;
    int Label1Height = 0;
    bool IsEmpty = false;
    bool CaptionVisible = true;
};
struct TResizeStep {
    QRect Shape1; // grown or shrunk by the pointer's move
    QRect Image1; // keeps its inset on every side
    TLayout Captions;
    // The next step's MX, MY: the pointer, less what the size bound held back, so the corner
    // stays under the pointer once it comes back.
    QPoint Last;
};
// The picture box never gets narrower or lower than this by a drag; one already smaller may grow.
constexpr int MinImageSide = 16;
TResizeStep ResizeStep(const TResizeStepInput& in);

// The fit box after a grip drag: the picture box's longer side.
int ResizedMaxSize(QSize image1);
