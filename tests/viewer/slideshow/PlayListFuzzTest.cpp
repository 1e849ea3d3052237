// Randomly mutated playlist files, from fixed seeds: whatever the bytes, the reader gives lines
// without breaks, each item can be told apart, and what is saved reads back the same.
#include "PlayItem.h"
#include "PlayList.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <random>

namespace {

QByteArray Utf16(const QString& text, bool bigEndian) {
    QByteArray bytes(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

const QByteArrayList Seeds = {
    "C:\\Pics\\a.jpg\r\n/home/u/b.bmp\r\nhttp://host/c.jpg\r\n/scripts/Flickr.script\r\n/pics/\r\n",
    "\xEF\xBB\xBF/pics/Gr\xC3\xBC\xC3\x9F"
    "e.jpg\n\n  blanks  \n\xFF\xFE\x00junk\rhttps://x/y?a=b&c=d",
    Utf16(QStringLiteral("/pics/\u00fcber.jpg\r\nhttp://h/\u20ac.jpg\r\nC:\\A.SCRIPT"), false),
    Utf16(QStringLiteral("a.jpg\nb.bmp\rc"), true),
};

const QByteArrayList Fragments = {
    "\r\n", "\r",       "\n",       ".jpg",         ".script", ".bmp",     "http://", "https://", "/", "\\",
    ":",    "\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF", "\xC3",    "\xD8\x3D", "..",      " ",        "?", "#"};

QByteArray Mutate(std::mt19937& rng, const QByteArray& bytes) {
    return testsupport::MutateBytes(rng, bytes, Seeds, Fragments);
}

// Long enough for the faults found so far: seed 21 reaches an item that begins with U+FEFF only at
// run 3082. The time bound only keeps a far slower machine from running on without end.
constexpr int RunsPerSeed = 4000;
constexpr auto TimePerSeed = std::chrono::seconds(60);

// Each save syncs its file to disk, which on a disk takes milliseconds: the runs go to memory
// (tmpfs) where the machine has it, so that enough of them fit.
QString FastFolder() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() + QStringLiteral("/glimmora-fuzz-XXXXXX")
                                           : QString();
}

TEST(PlayListFuzz, AnyBytesGiveItemsThatSurviveASave) {
    const QString fast = FastFolder();
    QTemporaryDir dir = fast.isEmpty() ? QTemporaryDir() : QTemporaryDir(fast);
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/1.lst";
    int runs = 0;
    for (unsigned seed : {21u, 22u, 23u}) {
        std::mt19937 rng(seed);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < RunsPerSeed && std::chrono::steady_clock::now() - start < TimePerSeed; ++i) {
            QByteArray bytes = Seeds.at(rng() % Seeds.size());
            for (int g = 1 + int(rng() % 3); g > 0; --g)
                bytes = Mutate(rng, bytes);
            testsupport::WriteBytes(path, bytes);
            ++runs;
            const QStringList items = LoadPlayList(path);
            EXPECT_LE(items.size(), bytes.count('\r') + bytes.count('\n') + 1);
            for (const QString& item : items) {
                EXPECT_FALSE(item.contains(u'\r') || item.contains(u'\n'));
                (void)ItemKind(item);
                (void)ReloadsWhenShown(item);
            }
            // Every item reads back as it was written, at the first save and at every later one.
            SavePlayList(path, items);
            if (LoadPlayList(path) != items) {
                ADD_FAILURE() << "seed " << seed << " run " << i << ": " << bytes.toHex().toStdString();
                return;
            }
        }
    }
    EXPECT_GT(runs, 50) << "too few runs to mean anything";
}

} // namespace
