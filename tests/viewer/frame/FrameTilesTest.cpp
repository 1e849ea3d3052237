/*
 * Tests TFrameTiles, which holds the eight tile pictures of a frame folder. SetFolder reads a new
 * folder string, LoadMissing reads what is still unread after Restore or after a failed set, and
 * Tile, TilePath and Sizes report what is held. A missing or damaged corner, or a damaged edge,
 * throws an Exception that names the tile and keeps the tiles held before; a missing edge tile
 * keeps the strip already held. SetMaxTileSide bounds each side, and the bound is checked against
 * the size in the JPEG header, while FrameTileBound derives a bound from a screen. Each test
 * writes its own frame folders with WriteFrame into a temporary directory.
 */
#include "FrameTiles.h"

#include "Exceptions.h"
#include "JpegDecoder.h"
#include "JpegEncoder.h"
#include "TestSupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using enum TFramePart;

// This is what Sizes() returns when no tile is held: all eight parts are 0 x 0.
const TFrameSizes noTiles = {
    {QSize(0, 0), QSize(0, 0), QSize(0, 0), QSize(0, 0), QSize(0, 0), QSize(0, 0), QSize(0, 0), QSize(0, 0)}};

// A tolerance of 24 per channel absorbs the shift that JPEG at quality 95 gives a flat colour.
bool Near(QRgb pixel, QColor colour) {
    return std::abs(qRed(pixel) - colour.red()) < 24 && std::abs(qGreen(pixel) - colour.green()) < 24 &&
           std::abs(qBlue(pixel) - colour.blue()) < 24;
}

// A frame folder written by the test: 20 px corners and edges of one colour, an edge strip 24 long.
QString WriteFrame(const QString& folder, QColor colour, int corner = 20) {
    for (int i = 0; i < FramePartCount; ++i) {
        // Casting the index assumes the parts are numbered 0 to FramePartCount - 1.
        const auto part = static_cast<TFramePart>(i);
        QSize size(corner, corner);
        if (part == Top || part == Bot)
            size = QSize(24, corner);
        else if (part == Left || part == Right)
            size = QSize(corner, 24);
        QImage tile(size, QImage::Format_RGB32);
        tile.fill(colour);
        testsupport::WriteBytes(folder + "/" + FrameTileName(part), testsupport::ImageToJpeg(tile, 95));
    }
    return folder;
}

class FrameTilesTest : public ::testing::Test {
protected:
    QString Folder(const QString& name) const { return dir.path() + "/" + name; }
    QTemporaryDir dir;
};

TEST_F(FrameTilesTest, ReadsEveryTileAtItsNaturalSize) {
    const QString folder = WriteFrame(Folder("Green"), Qt::green);
    // A Top tile of 31 x 9 shows that sizes come from each file and not from the corner size.
    QImage wide(31, 9, QImage::Format_RGB32);
    wide.fill(Qt::green);
    testsupport::WriteBytes(folder + "/Top.jpg", testsupport::ImageToJpeg(wide, 95));

    TFrameTiles tiles;
    tiles.SetFolder(folder);
    ASSERT_TRUE(tiles.Loaded());
    EXPECT_EQ(tiles.Folder(), folder);
    const TFrameSizes sizes = tiles.Sizes();
    EXPECT_EQ(sizes[TopLeft], QSize(20, 20));
    EXPECT_EQ(sizes[BotRight], QSize(20, 20));
    EXPECT_EQ(sizes[Top], QSize(31, 9));
    EXPECT_EQ(sizes[Left], QSize(20, 24));
    EXPECT_EQ(tiles.TilePath(Right), folder + "/Right.jpg");
    EXPECT_TRUE(Near(tiles.Tile(BotLeft).pixel(5, 5), Qt::green));
}

TEST_F(FrameTilesTest, SameStringReadsNoFile) {
    const QString folder = WriteFrame(Folder("Green"), Qt::green);
    TFrameTiles tiles;
    tiles.SetFolder(folder);
    // Once the folder is renamed away, only a set that reads nothing can still succeed.
    ASSERT_TRUE(QDir().rename(folder, Folder("Away")));

    // Setting the same string again reads no file, so there is no throw and the green tiles stay.
    EXPECT_NO_THROW(tiles.SetFolder(folder));
    EXPECT_NO_THROW(tiles.LoadMissing());
    EXPECT_TRUE(tiles.Loaded());
    EXPECT_TRUE(Near(tiles.Tile(TopLeft).pixel(0, 0), Qt::green));
}

// The two strings differ only in case. The second set must still read every tile, so all eight
// parts come out blue.
TEST_F(FrameTilesTest, LetterCaseCountsAsAnotherFolder) {
    WriteFrame(Folder("wood"), Qt::green);
    WriteFrame(Folder("Wood"), Qt::blue);
    TFrameTiles tiles;
    tiles.SetFolder(Folder("wood"));
    tiles.SetFolder(Folder("Wood"));
    for (int i = 0; i < FramePartCount; ++i)
        EXPECT_TRUE(Near(tiles.Tile(static_cast<TFramePart>(i)).pixel(3, 3), Qt::blue)) << "part " << i;
}

TEST_F(FrameTilesTest, MissingEdgeKeepsTheStripItHad) {
    const QString first = WriteFrame(Folder("Red"), Qt::red);
    const QString second = WriteFrame(Folder("Blue"), Qt::blue);
    ASSERT_TRUE(QFile::remove(second + "/Top.jpg"));

    // A fresh holder with no Top file gets no Top tile at all: a null image, a 0 x 0 size and an
    // empty path, and no error.
    TFrameTiles fresh;
    fresh.SetFolder(second);
    EXPECT_TRUE(fresh.Tile(Top).isNull());
    EXPECT_EQ(fresh.Sizes()[Top], QSize(0, 0));
    EXPECT_TRUE(fresh.TilePath(Top).isEmpty());

    // After a switch, the Top strip and its path still come from the first folder, while the other
    // parts come from the second.
    TFrameTiles switched;
    switched.SetFolder(first);
    switched.SetFolder(second);
    EXPECT_TRUE(Near(switched.Tile(Top).pixel(0, 0), Qt::red));
    EXPECT_EQ(switched.TilePath(Top), first + "/Top.jpg");
    EXPECT_TRUE(Near(switched.Tile(TopLeft).pixel(0, 0), Qt::blue));
    EXPECT_TRUE(Near(switched.Tile(Bot).pixel(0, 0), Qt::blue));
}

TEST_F(FrameTilesTest, RestoreReadsAtTheFirstLayout) {
    const QString folder = WriteFrame(Folder("Green"), Qt::green);
    TFrameTiles tiles;
    // Restore only records the folder. A folder that does not exist throws nothing and leaves
    // Loaded false.
    tiles.Restore(Folder("Gone"));
    EXPECT_FALSE(tiles.Loaded());
    EXPECT_EQ(tiles.Folder(), Folder("Gone"));

    tiles.Restore(folder);
    EXPECT_TRUE(tiles.Tile(TopLeft).isNull());
    // Tiles are read only here, not in Restore.
    tiles.LoadMissing();
    EXPECT_TRUE(tiles.Loaded());
    EXPECT_EQ(tiles.Sizes()[TopRight], QSize(20, 20));
}

TEST_F(FrameTilesTest, EmptyStringDropsEveryTile) {
    TFrameTiles tiles;
    tiles.SetFolder(WriteFrame(Folder("Green"), Qt::green));
    // The empty string means the plain frame, so every tile and size is dropped and LoadMissing
    // has nothing to read.
    tiles.SetFolder(QString());
    EXPECT_TRUE(tiles.IsPlain());
    EXPECT_FALSE(tiles.Loaded());
    EXPECT_EQ(tiles.Sizes(), noTiles);
    EXPECT_NO_THROW(tiles.LoadMissing());
}

// Break uses this to choose how it damages one tile: remove it, replace it with text, or cut it in
// half.
enum class Damage { Missing, Garbage, Truncated };

struct BrokenCase {
    const char* name;
    TFramePart part;
    Damage damage;
    // raises tells whether setting the damaged folder is expected to throw.
    bool raises;
};

// PrintTo makes gtest print the case name in place of raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

// Every corner case and the bad bottom edge raise. Only the missing left edge, an edge that is
// absent and not corrupt, does not.
const BrokenCase brokenCases[] = {
    {"missing top-left corner", TopLeft, Damage::Missing, true},
    {"missing bottom-right corner", BotRight, Damage::Missing, true},
    {"top-right corner not a JPEG", TopRight, Damage::Garbage, true},
    {"bottom-left corner cut short", BotLeft, Damage::Truncated, true},
    {"bottom edge not a JPEG", Bot, Damage::Garbage, true},
    {"missing left edge is skipped", Left, Damage::Missing, false},
};

class BrokenFrame : public ::testing::TestWithParam<BrokenCase> {
protected:
    // Break writes a whole blue frame, then damages one tile. The bytes are read before the file
    // is removed, so a truncated tile can keep the first half of them.
    QString Break(QTemporaryDir& dir) {
        const BrokenCase& c = GetParam();
        const QString folder = WriteFrame(dir.path() + "/Broken", Qt::blue);
        const QString path = folder + "/" + FrameTileName(c.part);
        QByteArray bytes = testsupport::ReadBytes(path);
        QFile::remove(path);
        if (c.damage == Damage::Garbage)
            testsupport::WriteBytes(path, "this is no picture");
        else if (c.damage == Damage::Truncated)
            testsupport::WriteBytes(path, bytes.left(bytes.size() / 2));
        return folder;
    }
};

// After a throw, Folder() already reports the new string but nothing is loaded. Rewriting the
// folder and calling LoadMissing then succeeds, so the failed folder stays pending.
TEST_P(BrokenFrame, NewSetRaisesAndTriesAgainLater) {
    QTemporaryDir dir;
    const QString folder = Break(dir);
    TFrameTiles tiles;
    if (!GetParam().raises) {
        tiles.SetFolder(folder);
        EXPECT_TRUE(tiles.Loaded());
        return;
    }
    EXPECT_THROW(tiles.SetFolder(folder), Exception);
    EXPECT_EQ(tiles.Folder(), folder);
    EXPECT_FALSE(tiles.Loaded());
    EXPECT_EQ(tiles.Sizes(), noTiles);

    WriteFrame(folder, Qt::green);
    tiles.LoadMissing();
    EXPECT_TRUE(tiles.Loaded());
    EXPECT_TRUE(Near(tiles.Tile(GetParam().part).pixel(0, 0), Qt::green));
}

// With a red frame held, a failed switch keeps all eight red tiles and their old paths, even
// though Folder() names the new string.
TEST_P(BrokenFrame, SwitchKeepsTheWholeOldFrame) {
    QTemporaryDir dir;
    const QString old = WriteFrame(dir.path() + "/Old", Qt::red);
    const QString folder = Break(dir);
    TFrameTiles tiles;
    tiles.SetFolder(old);
    if (!GetParam().raises) {
        tiles.SetFolder(folder);
        EXPECT_TRUE(Near(tiles.Tile(GetParam().part).pixel(0, 0), Qt::red));
        EXPECT_TRUE(Near(tiles.Tile(TopLeft).pixel(0, 0), Qt::blue));
        return;
    }
    try {
        tiles.SetFolder(folder);
        FAIL() << "no error";
    } catch (const Exception& e) {
        // The message must name the damaged tile's file.
        EXPECT_TRUE(e.Message().contains(FrameTileName(GetParam().part))) << e.what();
    }
    EXPECT_EQ(tiles.Folder(), folder);
    for (int i = 0; i < FramePartCount; ++i) {
        const auto part = static_cast<TFramePart>(i);
        EXPECT_TRUE(Near(tiles.Tile(part).pixel(0, 0), Qt::red)) << "part " << i;
        EXPECT_EQ(tiles.TilePath(part), old + "/" + FrameTileName(part));
    }
    // The old frame is whole: a re-layout reads nothing.
    EXPECT_NO_THROW(tiles.LoadMissing());
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenFrame, ::testing::ValuesIn(brokenCases));

// A JPEG whose header claims a size its data does not have: what a hostile tile can claim for the
// price of a few bytes.
QByteArray ClaimSize(QByteArray jpeg, int width, int height) {
    // The marker cannot be at offset 0 because a JPEG begins with its start-of-image marker, so a
    // result above zero means it was found.
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    EXPECT_GT(sof, 0);
    // The height goes big-endian into bytes 5 and 6 after the marker and the width into 7 and 8.
    // For example, 16000 = 0x3E80 is written as 0x3E, 0x80.
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

struct OversizeCase {
    const char* name;
    TFramePart part;
    QSize size;    // a real tile of this size
    QSize claimed; // or, when not empty, a header claiming this
    bool raises;
};

void PrintTo(const OversizeCase& c, std::ostream* os) {
    *os << c.name;
}

// Tiles are bounded at 100 pixels a side here.
const OversizeCase oversizeCases[] = {
    {"top-left corner one pixel too wide", TopLeft, {101, 20}, {}, true},
    {"bottom-right corner one pixel too tall", BotRight, {20, 101}, {}, true},
    {"top strip too long", Top, {101, 20}, {}, true},
    {"left strip exactly at the bound", Left, {20, 100}, {}, false},
    {"corner claiming 16000 x 16000 pixels", TopLeft, {20, 20}, {16000, 16000}, true},
    {"edge claiming 60000 x 1 pixels", Bot, {20, 20}, {60000, 1}, true},
};

class OversizeTile : public ::testing::TestWithParam<OversizeCase> {};

// A red frame is held first, so a throw must leave it in place.
TEST_P(OversizeTile, IsABrokenFrameFoundBeforeDecoding) {
    const OversizeCase& c = GetParam();
    QTemporaryDir dir;
    const QString old = WriteFrame(dir.path() + "/Old", Qt::red);
    const QString folder = WriteFrame(dir.path() + "/Huge", Qt::blue);
    QImage tile(c.size, QImage::Format_RGB32);
    tile.fill(Qt::blue);
    QByteArray bytes = testsupport::ImageToJpeg(tile, 95);
    if (!c.claimed.isEmpty())
        bytes = ClaimSize(bytes, c.claimed.width(), c.claimed.height());
    testsupport::WriteBytes(folder + "/" + FrameTileName(c.part), bytes);

    TFrameTiles tiles;
    tiles.SetMaxTileSide(100);
    tiles.SetFolder(old);
    if (!c.raises) {
        tiles.SetFolder(folder);
        EXPECT_EQ(tiles.Sizes()[c.part], c.size);
        return;
    }
    try {
        tiles.SetFolder(folder);
        FAIL() << "an oversized tile was taken";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(FrameTileName(c.part))) << e.what();
        // The message quotes the size it found, which is the claimed size when the header was
        // rewritten.
        const QSize said = c.claimed.isEmpty() ? c.size : c.claimed;
        EXPECT_TRUE(e.Message().contains(QStringLiteral("%1 x %2").arg(said.width()).arg(said.height())))
            << e.what();
    }
    // The frame shown stays whole, and so does the bound on the next try.
    EXPECT_EQ(tiles.Sizes()[TopLeft], QSize(20, 20));
    EXPECT_TRUE(Near(tiles.Tile(c.part).pixel(0, 0), Qt::red));
    // A second holder given the same bound must also refuse the folder.
    TFrameTiles fresh;
    fresh.SetMaxTileSide(100);
    EXPECT_THROW(fresh.SetFolder(folder), Exception);
    EXPECT_FALSE(fresh.Loaded());
}

INSTANTIATE_TEST_SUITE_P(Table, OversizeTile, ::testing::ValuesIn(oversizeCases));

// Without a screen the bound is MaxFrameTileSide. With a screen, the three checks together pin it
// to min(shorter / 4, MaxFrameTileSide); for example, a 1920 x 1080 screen gives at most 270.
TEST(FrameTileBound, LeavesTheScreenToThePicture) {
    EXPECT_EQ(FrameTileBound(nullptr), MaxFrameTileSide);
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const int shorter = std::min(screen->size().width(), screen->size().height());
    EXPECT_LE(FrameTileBound(screen), shorter / 4);
    EXPECT_LE(FrameTileBound(screen), MaxFrameTileSide);
    EXPECT_GE(FrameTileBound(screen), std::min(shorter / 4, MaxFrameTileSide));
}

} // namespace
