/*
 * Loads and holds a window's frame tiles. SetFolder, Restore and LoadMissing decide when ReadAll
 * runs. ReadAll decodes into copies and commits them only after every file has been read, so an
 * exception leaves the tiles, paths and FLoaded untouched. Clear empties them for a plain frame or
 * for a folder taken without reading.
 */
#include "FrameTiles.h"

#include "JpegDecoder.h"

#include <QFileInfo>
#include <QScreen>
#include <algorithm>

QString FrameTileName(TFramePart part) {
    static const char* const names[FramePartCount] = {"TopLeft.jpg",  "TopRight.jpg", "BotLeft.jpg",
                                                      "BotRight.jpg", "Top.jpg",      "Left.jpg",
                                                      "Bot.jpg",      "Right.jpg"};
    return QString::fromLatin1(names[static_cast<int>(part)]);
}

int FrameTileBound(const QScreen* screen) {
    if (!screen)
        return MaxFrameTileSide;
    const QSize size = screen->size();
    // A quarter of the screen's shorter side, between 1 and 512: 1920 x 1080 gives 270, and 3840 x
    // 2160 gives 540, capped to 512.
    return std::clamp(std::min(size.width(), size.height()) / 4, 1, MaxFrameTileSide);
}

QImage LoadFrameTile(const QString& path, int maxSide) {
    return jpeg::DecodeWithin(TJpegSource::File(path), maxSide);
}

void TFrameTiles::SetFolder(const QString& folder) {
    // Compared before assigning, since the string is stored even when ReadAll then throws.
    const bool changed = folder != FFolder;
    FFolder = folder;
    if (FFolder.isEmpty())
        Clear();
    else if (changed || !FLoaded)
        ReadAll();
}

void TFrameTiles::Restore(const QString& folder) {
    FFolder = folder;
    Clear();
}

void TFrameTiles::LoadMissing() {
    if (!FFolder.isEmpty() && !FLoaded)
        ReadAll();
}

TFrameSizes TFrameTiles::Sizes() const {
    TFrameSizes sizes;
    for (int i = 0; i < FramePartCount; ++i)
        sizes.Items[i] = FTiles.Items[i].size();
    return sizes;
}

void TFrameTiles::ReadAll() {
    // Starting from the current tiles lets a missing edge file keep its old tile and path.
    TFrameParts<QImage> tiles = FTiles;
    TFrameParts<QString> paths = FPaths;
    for (int i = 0; i < FramePartCount; ++i) {
        const auto part = static_cast<TFramePart>(i);
        const QString path = FFolder + QLatin1Char('/') + FrameTileName(part);
        // Corners are read whether or not the file exists, so a missing corner throws and aborts
        // the whole read.
        if (!IsCorner(part) && !QFileInfo::exists(path))
            continue;
        tiles[part] = LoadFrameTile(path, FMaxTileSide);
        paths[part] = path;
    }
    FTiles = std::move(tiles);
    FPaths = std::move(paths);
    FLoaded = true;
}

void TFrameTiles::Clear() {
    FTiles = {};
    FPaths = {};
    // With FLoaded false, the next LoadMissing or SetFolder with the same string reads again.
    FLoaded = false;
}
