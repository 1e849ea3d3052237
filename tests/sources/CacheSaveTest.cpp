/*
 * Checks that saving a picture a second time swaps in a new file instead of writing over the old
 * one. The fixture makes an image cache in a temporary folder and records messages.
 * EnableAndWaitForCount waits until the first count of the folder has finished before any save is
 * made. A hard link stands in for a reader that still holds the old file.
 */
#include "ImageCache.h"
#include "TestSupport.h"
#include "WalkTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using walktest::MessageRecorder;
using walktest::SpinUntil;

namespace {

// Every file below a folder, relative to it, sorted.
QStringList FilesIn(const QString& folder) {
    QStringList files;
    // Hidden and system files are listed too, so the check that no temporary file is left also
    // sees such names.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

class CacheSave : public ::testing::Test {
protected:
    QTemporaryDir temp;
    QString dir;
    MessageRecorder messages;
    std::unique_ptr<TImageCache> cache;

    void SetUp() override {
        dir = temp.path() + "/SaveCache";
        cache = std::make_unique<TImageCache>(dir);
    }
    // The cache is released before the fixture's temporary folder and message recorder go away.
    void TearDown() override { cache.reset(); }

    void EnableAndWaitForCount() {
        cache->SetEnabled(true);
        ASSERT_TRUE(SpinUntil([&] { return cache->Ready() && !cache->Counting(); }));
    }
};

TEST_F(CacheSave, ASaveReplacesTheFileWholeAndNeverRewritesTheOldOneInPlace) {
    EnableAndWaitForCount();
    const QString path = dir + "/h/p.jpg_1127.jpg";
    cache->SaveFromStream(QByteArray(100, 'a'), "http://h/p.jpg");
    // A reader holding the old file (here a second name for it) keeps the old picture whole.
    const QString held = dir + "/held";
    // link returns 0 on success; the second name keeps the first file's contents reachable after
    // the path is replaced.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(held).constData()), 0);

    // Had this save rewritten the old file in place, held would read the 30 'b' bytes instead of
    // 100 'a' bytes.
    cache->SaveFromStream(QByteArray(30, 'b'), "http://h/p.jpg");
    EXPECT_EQ(testsupport::ReadBytes(held), QByteArray(100, 'a'));
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray(30, 'b'));
    EXPECT_EQ(FilesIn(dir), QStringList({"h/p.jpg_1127.jpg", "held"})) << "no temporary file is left";
    EXPECT_EQ(cache->FileCount(), 1);
    // The cache size counts only the new 30 bytes, not the replaced 100.
    EXPECT_EQ(cache->CacheSize(), 30);
    EXPECT_TRUE(messages.Texts().isEmpty());
}

} // namespace
