#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the play panel sits and when it shows.

// Centred on the source's picture, its bottom edge on the picture's: halves go to the even
// neighbour, so a picture 183 pixels wide and the 153-pixel panel put it 16 pixels in.
QPoint PultPosition(QPoint sourceTopLeft, const QRect& image1, QSize panel);

// The screen point at the centre of the panel's shape, which must be the panel's or its source's.
QPoint PultProbePoint(QPoint panelTopLeft, const QRect& shape);

// What ShowByMode does with the pointer over the panel or its source, for a stored show mode
// (an ordinal outside the enumeration too).
enum class TPultShow { Nothing, Show, Hide };
TPultShow ShowByModeAction(int showMode, int image1Width, int shapeWidth);
