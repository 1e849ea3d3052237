/*
 * Checks the helpers that turn a cache's byte and file counts into megabyte text, and the helpers
 * that map a stored show mode to a radio item and back. The text helpers are tried with raw counts
 * and with a live TImageCache that counts only once it is enabled. The megabyte conversions are
 * checked for rounding halves to even and for sizes above 32 bits.
 */
#include "OptionsValues.h"

#include "ImageCache.h"
#include "Pult.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(CacheSizeText, CountingUntilReady) {
    // While the first argument is false the text is the placeholder, whatever byte and file counts
    // are passed.
    EXPECT_EQ(CacheSizeText(false, 500 * 1048576LL, 34), "Counting...");
    EXPECT_EQ(CacheSizeText(true, 12 * 1048576LL, 34), "12 MB in 34 files");
    EXPECT_EQ(CacheSizeText(true, 0, 0), "0 MB in 0 files");
    EXPECT_EQ(ClearedCacheSizeText(0), "0 MB");
}

TEST(CacheSizeText, ReadsTheCacheOnceItHasBeenCounted) {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/PictureCache";
    // Five files of half a megabyte: 2.5 MB, which shows as 2.
    for (int i = 0; i < 5; ++i)
        testsupport::WriteBytes(folder + QString("/host%1/p.jpg").arg(i), QByteArray(524288, 'p'));
    TImageCache cache(folder);
    // The cache starts switched off, so it has never counted and the text stays at the
    // placeholder.
    EXPECT_EQ(CacheSizeText(cache), "Counting...") << "never counted: switched off since start";
    cache.SetEnabled(true);
    QDeadlineTimer deadline(20000);
    // Enabling starts a count; the loop pumps events until the cache is ready and no count is
    // running, or 20 s pass.
    while (!(cache.Ready() && !cache.Counting()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(cache.Ready());
    // 5 × 524288 = 2621440 bytes, which is 2.5 MB and rounds to the even 2.
    EXPECT_EQ(CacheSizeText(cache), "2 MB in 5 files");
}

TEST(Megabytes, RoundHalvesToEvenAndKeepLargeSizes) {
    const struct {
        qint64 bytes;
        qint64 megabytes;
    } cases[] = {
        {104857600, 100},
        {0, 0},
        {524287, 0}, // just under half
        {524288, 0}, // half: to the even 0
        {524289, 1},
        {1048576 + 524288, 2},     // 1.5: to the even 2
        {2 * 1048576 + 524288, 2}, // 2.5: to the even 2
        {3 * 1048576 + 524288, 4},
        {2147483647, 2048},             // the largest 32-bit size
        {1000000LL * 1048576, 1000000}, // the largest limit offered
        {5000000LL * 1048576 + 1, 5000000},
    };
    for (const auto& c : cases) {
        // Each row is also checked through CacheSizeText, so the text must show the same rounded
        // number as the conversion.
        EXPECT_EQ(BytesToMegabytes(c.bytes), c.megabytes) << c.bytes;
        EXPECT_EQ(CacheSizeText(true, c.bytes, 1), QString::number(c.megabytes) + " MB in 1 files");
    }
    EXPECT_EQ(MegabytesToBytes(50), 52428800);
    // 1000000 × 1048576 = 1048576000000 bytes, far above 2^31, so the result must be a 64-bit
    // value.
    EXPECT_EQ(MegabytesToBytes(1000000), 1048576000000LL) << "kept whole, not clamped to 32 bits";
    EXPECT_EQ(BytesToMegabytes(MegabytesToBytes(1000000)), 1000000);
}

TEST(ShowModeRadioItems, ItemsZeroOneTwoStandForModesZeroTwoOne) {
    EXPECT_EQ(ShowModeRadioItem(smShow), 0);
    EXPECT_EQ(ShowModeRadioItem(smSizeAllows), 1);
    EXPECT_EQ(ShowModeRadioItem(smHide), 2);
    EXPECT_EQ(RadioItemShowMode(0), smShow);
    EXPECT_EQ(RadioItemShowMode(1), smSizeAllows);
    EXPECT_EQ(RadioItemShowMode(2), smHide);
    // Every valid mode must come back unchanged after a round trip through its item.
    for (const int mode : {smShow, smHide, smSizeAllows})
        EXPECT_EQ(RadioItemShowMode(ShowModeRadioItem(mode)), mode);
    // A stored mode outside the three selects no item, and no item stores nothing.
    EXPECT_EQ(ShowModeRadioItem(3), -1);
    // Both directions give -1 for anything outside the three known values.
    EXPECT_EQ(ShowModeRadioItem(-1), -1);
    EXPECT_EQ(RadioItemShowMode(-1), -1);
    EXPECT_EQ(RadioItemShowMode(3), -1);
}

} // namespace
