#include "ImageCache.h"
#include "TestSupport.h"
#include "WalkTestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <random>
#include <thread>
#include <vector>

using walktest::SpinUntil;

namespace {

QString Address(unsigned n) {
    return QStringLiteral("http://host%1/p%2.jpg").arg(n % 8).arg(n % 60);
}

// Loader threads save and look up pictures while the user-interface thread switches the cache off
// and on (a new count each time, the old ones still running), trims it and empties it.
TEST(CacheUnderLoad, SavesLookupsCountsAndClearsLeaveTheSizeOfTheIndexedFiles) {
    QTemporaryDir temp;
    const QString dir = temp.path() + "/PictureCache";
    std::mt19937 random(7);
    for (unsigned i = 0; i < 200; ++i)
        testsupport::WriteBytes(dir + QStringLiteral("/old%1/f%2").arg(i % 10).arg(i),
                                QByteArray(int(random() % 3000 + 1), 'o'));

    walktest::MessageRecorder messages; // a walk may meet a file that a trim has just deleted
    TImageCache cache(dir);
    cache.SetUnlimitedSize(false);
    cache.SetMaxSize(80000);
    cache.SetEnabled(true);
    ASSERT_TRUE(SpinUntil([&] { return cache.Ready(); }));

    constexpr int workers = 4;
    std::atomic<bool> stop{false};
    std::atomic<int> served{0}, saved{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            std::mt19937 own(w);
            while (!stop) {
                const QString url = Address(own());
                if (own() % 2) {
                    cache.SaveFromStream(QByteArray(int(own() % 2000 + 1), char('a' + w)), url);
                    ++saved;
                } else {
                    QByteArray image;
                    if (cache.LoadToJPEG(image, url))
                        ++served;
                }
            }
        });
    }

    // Rounds go on until the savers have done enough work, however slow the machine is.
    for (int round = 0; round < 60 || (saved <= 1000 && round < 6000); ++round) {
        cache.SetEnabled(false);
        cache.SetEnabled(true);
        SpinUntil([] { return false; }, 3);
        cache.SetMaxSize(round % 2 ? 40000 : 80000);
        cache.Clear(false);
        if (round % 15 == 7)
            cache.Clear(true);
        EXPECT_GE(cache.CacheSize(), 0);
        EXPECT_GE(cache.FileCount(), 0);
    }
    stop = true;
    for (std::thread& t : threads)
        t.join();
    ASSERT_TRUE(SpinUntil([&] { return !cache.Counting(); }, 120000));

    const QStringList lines = cache.FileList();
    qint64 indexed = 0;
    for (const QString& line : lines) {
        const QFileInfo file(line.mid(9));
        EXPECT_TRUE(file.isFile()) << line.toStdString();
        indexed += file.size();
    }
    EXPECT_EQ(cache.CacheSize(), indexed);
    EXPECT_EQ(cache.FileCount(), lines.size());
    EXPECT_GT(served, 0);
    EXPECT_GT(saved, 1000);
    EXPECT_TRUE(messages.AllOnUiThread());
}

} // namespace
