/*
 * Tests the reader that lists the entries of a frames folder. ReadFrameList turns each entry into
 * a row, sorted without regard to case, and gives folders that hold a TopLeft.jpg a thumbnail cut
 * from it. LoadFrameThumbnail builds one such thumbnail on its own, and FrameRowOf finds a row by
 * the last part of a folder path. Each test uses the FramesFolder fixture to lay out a Frames tree
 * in a temporary directory before it reads. A broken or oversized corner ends the list at its row
 * and sets Error; a missing folder or a missing corner sets no message.
 */
#include "FrameList.h"

#include "JpegDecoder.h"
#include "JpegEncoder.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A corner tile whose pixel at (x, y) tells where it came from: red grows with x, green with y.
QImage CornerPicture(int width, int height) {
    // The image is RGB32, so every pixel compares as an opaque qRgb. For example, pixel (3, 2) is
    // qRgb(24, 16, 60), and from x = 32 on, red stays at 255.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(qMin(255, x * 8), qMin(255, y * 8), 60));
    return image;
}

class FramesFolder : public ::testing::Test {
protected:
    // If the temporary directory could not be made, the test stops here instead of writing under
    // an invalid path.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Frames() const { return dir.filePath("Frames"); }
    // The subfolder is made even when no corner is given, so a frame without a corner still lists
    // as a row. A null array means no file, while an empty non-null array would write a
    // zero-length one.
    void Frame(const QString& name, const QByteArray& topLeft) {
        ASSERT_TRUE(QDir().mkpath(Frames() + "/" + name));
        if (!topLeft.isNull())
            testsupport::WriteBytes(Frames() + "/" + name + "/TopLeft.jpg", topLeft);
    }
    static QStringList Names(const TFrameList& list) {
        QStringList names;
        for (const TFrameRow& row : list.Rows)
            names << row.Name;
        return names;
    }
    QTemporaryDir dir;
    // At 40 x 30 the corner is larger than the 24 x 24 thumbnail, so a thumbnail is a crop and not
    // the whole tile.
    const QByteArray corner = testsupport::ImageToJpeg(CornerPicture(40, 30), 100);
};

// The hidden folder and the hidden .directory file are left out. The plain file readme.txt is
// still a row, and the order ignores case, so ALUMINIUM comes before Bamboo.
TEST_F(FramesFolder, RowsSortedWithoutRegardToCaseHiddenNamesLeftOut) {
    Frame("glassGreen", corner);
    Frame("Bamboo", corner);
    Frame("Wood", QByteArray()); // no corner tile
    Frame(".hidden", corner);
    Frame("ALUMINIUM", corner);
    testsupport::WriteBytes(Frames() + "/readme.txt", "a plain file");
    testsupport::WriteBytes(Frames() + "/.directory", "desktop settings");

    const TFrameList list = ReadFrameList(Frames());
    EXPECT_EQ(Names(list), (QStringList{"ALUMINIUM", "Bamboo", "glassGreen", "readme.txt", "Wood"}));
    EXPECT_TRUE(list.Error.isEmpty()) << list.Error.toStdString();
    for (const TFrameRow& row : list.Rows) {
        // Only the folders that hold a corner tile get a thumbnail: readme.txt and Wood have none.
        const bool framed = row.Name != "readme.txt" && row.Name != "Wood";
        EXPECT_EQ(row.Thumbnail.isNull(), !framed) << row.Name.toStdString();
    }
}

TEST_F(FramesFolder, ThumbnailIsTheCornersTopLeftUnscaled) {
    Frame("Big", corner);
    // The trailing slash must give the same rows as the bare path.
    const TFrameList list = ReadFrameList(Frames() + "/");
    ASSERT_EQ(list.Rows.size(), 1);
    const QImage thumbnail = list.Rows[0].Thumbnail;
    ASSERT_EQ(thumbnail.size(), QSize(FrameThumbnailSide, FrameThumbnailSide));
    // The decoded tile itself is the reference: the thumbnail holds its first 24 x 24 pixels.
    const QImage decoded = jpeg::Decode(TJpegSource::File(Frames() + "/Big/TopLeft.jpg"));
    for (int y = 0; y < FrameThumbnailSide; ++y)
        for (int x = 0; x < FrameThumbnailSide; ++x)
            ASSERT_EQ(thumbnail.pixel(x, y), decoded.pixel(x, y)) << x << "," << y;
}

// A 10 x 6 tile sits at the top left of a white 24 x 24 square. (9, 5) is its last coloured pixel,
// while (10, 0) lies just right of it and is white.
TEST_F(FramesFolder, SmallCornerLiesOnWhite) {
    Frame("Thin", testsupport::ImageToJpeg(CornerPicture(10, 6), 100));
    const QImage thumbnail = LoadFrameThumbnail(Frames() + "/Thin/TopLeft.jpg");
    ASSERT_EQ(thumbnail.size(), QSize(24, 24));
    EXPECT_EQ(thumbnail.pixel(23, 23), qRgb(255, 255, 255));
    EXPECT_EQ(thumbnail.pixel(10, 0), qRgb(255, 255, 255));
    EXPECT_NE(thumbnail.pixel(9, 5), qRgb(255, 255, 255));
}

// Cedar sorts after the broken row, so its absence shows that reading stopped. The broken row
// itself stays in the list with a null thumbnail.
TEST_F(FramesFolder, BrokenCornerEndsTheListAtItsRowWithTheMessage) {
    Frame("Amber", corner);
    Frame("broken", "not a JPEG file at all");
    Frame("Cedar", corner);
    const TFrameList list = ReadFrameList(Frames());
    EXPECT_EQ(Names(list), (QStringList{"Amber", "broken"}));
    EXPECT_FALSE(list.Rows[0].Thumbnail.isNull());
    EXPECT_TRUE(list.Rows[1].Thumbnail.isNull());
    EXPECT_EQ(list.Error, "Error in read with " + Frames());
    EXPECT_THROW(LoadFrameThumbnail(Frames() + "/broken/TopLeft.jpg"), Exception);
}

// The bound is inclusive: Huge, 101 wide, fails, while Wide at exactly 100 x 100 passes on its
// own. In the list, Wide is never reached because Huge ends the list first.
TEST_F(FramesFolder, CornerPastTheTileBoundIsBrokenAndNotDecoded) {
    Frame("Amber", corner);
    Frame("Huge", testsupport::ImageToJpeg(CornerPicture(101, 30), 90));
    Frame("Wide", testsupport::ImageToJpeg(CornerPicture(100, 100), 90));
    const TFrameList list = ReadFrameList(Frames(), 100);
    EXPECT_EQ(Names(list), (QStringList{"Amber", "Huge"}));
    EXPECT_TRUE(list.Rows[1].Thumbnail.isNull());
    EXPECT_EQ(list.Error, "Error in read with " + Frames());
    EXPECT_THROW(LoadFrameThumbnail(Frames() + "/Huge/TopLeft.jpg", 100), Exception);
    EXPECT_EQ(LoadFrameThumbnail(Frames() + "/Wide/TopLeft.jpg", 100).size(), QSize(24, 24));
    // The default bound is the largest any screen allows.
    EXPECT_EQ(LoadFrameThumbnail(Frames() + "/Huge/TopLeft.jpg").size(), QSize(24, 24));
}

TEST_F(FramesFolder, TruncatedCornerCountsAsBroken) {
    // Keeping only the first half of the JPEG bytes cuts the image data short.
    Frame("Cut", corner.left(corner.size() / 2));
    const TFrameList list = ReadFrameList(Frames());
    EXPECT_EQ(Names(list), QStringList{"Cut"});
    EXPECT_EQ(list.Error, "Error in read with " + Frames());
}

// The Frames folder is never made here.
TEST_F(FramesFolder, MissingFolderGivesNoRowsAndNoMessage) {
    const TFrameList list = ReadFrameList(Frames());
    EXPECT_TRUE(list.Rows.isEmpty());
    EXPECT_TRUE(list.Error.isEmpty());
}

// A directory named TopLeft.jpg gives its row no thumbnail and gives no error.
TEST_F(FramesFolder, AFolderNamedTopLeftJpgIsNoCorner) {
    ASSERT_TRUE(QDir().mkpath(Frames() + "/Odd/TopLeft.jpg"));
    const TFrameList list = ReadFrameList(Frames());
    ASSERT_EQ(list.Rows.size(), 1);
    EXPECT_TRUE(list.Rows[0].Thumbnail.isNull());
    EXPECT_TRUE(list.Error.isEmpty());
}

// The match is exact and case-sensitive, so GlassGreen and glassgreen find different rows. An
// empty path or an empty list gives -1.
TEST(FrameRowOf, MatchesTheFoldersLastPartWithCase) {
    const QList<TFrameRow> rows{{"Bamboo", {}}, {"GlassGreen", {}}, {"glassgreen", {}}};
    EXPECT_EQ(FrameRowOf(rows, "/opt/glimmora/Frames/GlassGreen"), 1);
    EXPECT_EQ(FrameRowOf(rows, "/opt/glimmora/Frames/glassgreen"), 2);
    EXPECT_EQ(FrameRowOf(rows, "/home/ann/My Frames/Bamboo"), 0) << "by name, wherever the folder is";
    EXPECT_EQ(FrameRowOf(rows, "/opt/glimmora/Frames/GLASSGREEN"), -1);
    EXPECT_EQ(FrameRowOf(rows, ""), -1) << "a plain frame";
    EXPECT_EQ(FrameRowOf({}, "/opt/glimmora/Frames/Bamboo"), -1);
}

} // namespace
