#pragma once

#include "FrameGeometry.h"

#include <QImage>
#include <QString>

// File name of each part's tile in a frame folder.
QString FrameTileName(TFramePart part);

// One frame tile at its natural size, decoded by libjpeg. A file that is missing or cannot be
// opened raises EInOutError, one that cannot be decoded EJpegError; both are Exceptions naming the file.
QImage LoadFrameTile(const QString& path);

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

private:
    void ReadAll();
    void Clear();

    QString FFolder;
    bool FLoaded = false;
    TFrameParts<QImage> FTiles;
    TFrameParts<QString> FPaths;
};
