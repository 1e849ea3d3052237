#pragma once

#include "FrameTiles.h"

#include <QImage>
#include <QList>
#include <QString>

// The rows of the properties dialog's frame list: one per entry of the Frames folder, with a
// thumbnail cut from the frame's corner tile.

struct TFrameRow {
    QString Name;
    QImage Thumbnail; // null: the row shows no picture
};
struct TFrameList {
    QList<TFrameRow> Rows;
    QString Error; // the message to show; '' when the folder was read to the end
};

constexpr int FrameThumbnailSide = 24;

// The top-left 24 x 24 pixels of a JPEG picture, not scaled; a smaller picture lies on white.
// Raises EJpegError or EInOutError when the file cannot be read as a JPEG picture, or as a frame
// tile: a side longer than maxSide (see FrameTileBound) is refused before it is decoded.
QImage LoadFrameThumbnail(const QString& jpegPath, int maxSide = MaxFrameTileSide);

// Every entry of the folder, folders and plain files alike, sorted by name without regard to case;
// names beginning with "." are left out. A folder with a "TopLeft.jpg" gets its thumbnail. A
// "TopLeft.jpg" that cannot be read ends the list at its row, which stays without a picture, with
// "Error in read with " + the folder. A missing folder gives no rows and no error.
// Tiles with a side longer than maxSide count as unreadable.
TFrameList ReadFrameList(const QString& framesFolder, int maxSide = MaxFrameTileSide);

// The row of a window's frame folder: its name is the folder's last part, case regarded; -1 when
// no row has it (a plain frame, or a folder elsewhere).
qsizetype FrameRowOf(const QList<TFrameRow>& rows, const QString& imageFrame);
