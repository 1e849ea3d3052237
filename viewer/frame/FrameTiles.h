#pragma once

#include "FrameGeometry.h"

#include <QImage>
#include <QString>

// File name of each part's tile in a frame folder.
QString FrameTileName(TFramePart part);

class QScreen;

// The longest side a frame tile may have. Real frames are a few dozen to a few hundred pixels
// wide, and the frame is as wide as its top-left tile on every side of the picture: a tile of more
// than a quarter of the screen's shorter side would leave the picture less than half of it, and
// none has more than MaxFrameTileSide (a megabyte of pixels). A larger tile is a broken frame, found
// from its header before any pixel is decoded.
constexpr int MaxFrameTileSide = 512;
int FrameTileBound(const QScreen* screen);

// One frame tile at its natural size, decoded by libjpeg. A file that is missing or cannot be
// opened raises EInOutError, one that cannot be decoded or has a side longer than maxSide
// EJpegError; both are Exceptions naming the file.
QImage LoadFrameTile(const QString& path, int maxSide);

// The decoded tiles of a window's frame and the folder string they belong to ('' = plain frame).
// Reading is all or nothing: a corner that is missing or broken, or an edge that is present but
// broken, raises and leaves every tile as it was, so the frame shown is never half old, half new.
// An edge file that is missing is skipped: the edge keeps the tile it had (none in a new set).
class TFrameTiles {
public:
    const QString& Folder() const { return FFolder; }

    // The frame folder's setter: another string (letter case counts) reads every tile of the new
    // folder; the same string reads only when no frame is loaded yet. '' drops all tiles. The
    // string is taken even when reading raises.
    void SetFolder(const QString& folder);
    // Takes the folder string without reading (a window restored at start-up; its first layout
    // reads the tiles through LoadMissing).
    void Restore(const QString& folder);
    // A re-layout's reading: every tile when the corners are not loaded yet (a new set or one whose
    // reading failed), no file otherwise.
    void LoadMissing();

    bool IsPlain() const { return FFolder.isEmpty(); }
    // Every corner has a tile: the frame can be laid out.
    bool Loaded() const { return FLoaded; }
    const QImage& Tile(TFramePart part) const { return FTiles[part]; }
    // The file a tile came from; '' for an edge that never had one.
    const QString& TilePath(TFramePart part) const { return FPaths[part]; }
    TFrameSizes Sizes() const;
    // The bound of each tile's sides for the reads to come (FrameTileBound of the window's screen).
    void SetMaxTileSide(int side) { FMaxTileSide = side; }

private:
    void ReadAll();
    void Clear();

    QString FFolder;
    bool FLoaded = false;
    int FMaxTileSide = MaxFrameTileSide;
    TFrameParts<QImage> FTiles;
    TFrameParts<QString> FPaths;
};
