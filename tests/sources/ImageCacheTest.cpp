/*
 * Exercises the picture cache against a real temporary folder. It covers how a web address becomes
 * a file name below a host folder, and how switching the cache on starts a background count that
 * indexes every file oldest first. It also checks that saves, lookups, trims and clears keep the
 * file count and byte count in step with the disk. Each test builds its files with Put, switches
 * the cache on and waits for the count, then compares the folder with the cache's index lines,
 * counts and recorded messages. Some tests change files behind the cache's back, or block its walk
 * on a message box, to show what the count and trims do then.
 */
#include "ImageCache.h"

#include "DosDateTime.h"
#include "Exceptions.h"
#include "IniFile.h"
#include "TestSupport.h"
#include "WalkTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using walktest::MessageRecorder;
using walktest::SpinUntil;

namespace {

// Noon on the given day of one fixed month, so files put on smaller days are older and the
// oldest-first order is known.
QDateTime Day(int day) {
    return QDateTime(QDate(2020, 3, day), QTime(12, 0, 0));
}

QString Line(const QString& path) {
    // Builds an index line as the cache lists it: the file's DOS age as eight upper-case hex
    // digits, a space, then the full path. IndexedBytes relies on the path starting at character
    // 9.
    return QStringLiteral("%1 ").arg(quint32(dosdatetime::FileAge(path)), 8, 16, QLatin1Char('0')).toUpper() +
           path;
}

// Every file below a folder, relative to it, sorted.
QStringList FilesBelow(const QString& folder) {
    QStringList files;
    // Hidden and system entries are listed too, so dot folders and leftover files show up in the
    // comparisons.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// Gives each test a fresh cache over a folder inside its own temporary directory, plus a recorder
// for the messages the cache reports.
class CacheFolder : public ::testing::Test {
protected:
    QTemporaryDir temp;
    QString dir;
    MessageRecorder messages;
    std::unique_ptr<TImageCache> cache;

    void SetUp() override {
        // Not "Cache": the trash this process shares would hold that name already.
        dir = temp.path() + "/PictureCache";
        cache = std::make_unique<TImageCache>(dir);
    }
    // Ends the cache, and any walk it still runs, while the temporary folder and the recorder
    // still exist.
    void TearDown() override { cache.reset(); }

    // A file already in the cache folder, with its last-write time.
    QString Put(const QString& relative, qint64 size, const QDateTime& when) {
        const QString path = dir + "/" + relative;
        testsupport::WriteBytes(path, QByteArray(size, 'p'));
        // Set after the write, which would otherwise leave the current time as the file's age.
        walktest::SetModified(path, when);
        return path;
    }
    void EnableAndWaitForCount() {
        cache->SetEnabled(true);
        // Ready alone is not enough: switching back on leaves Ready true while a recount runs, so
        // the wait also needs Counting to have ended.
        ASSERT_TRUE(SpinUntil([&] { return cache->Ready() && !cache->Counting(); }));
    }
    void Limit(qint64 bytes) {
        // Without this the maximum is ignored, since a fresh cache trims nothing, as
        // UnlimitedSizeNeverTrims shows.
        cache->SetUnlimitedSize(false);
        cache->SetMaxSize(bytes);
    }
    // The sum of the sizes of the files the index names.
    qint64 IndexedBytes() {
        qint64 sum = 0;
        for (const QString& line : cache->FileList())
            sum += QFileInfo(line.mid(9)).size();
        return sum;
    }
};

// An address and the file name expected for it, written after the cache folder.
struct NameCase {
    const char* name;
    const char* url;
    const char* relative; // after the cache folder
};

// Lets gtest name a failing case by its address.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.url;
}

const NameCase nameCases[] = {
    {"hostFolder", "http://a/b.jpg", "/a/b.jpg_1106.jpg"},
    {"httpsHasNoHost", "https://a/b.jpg", "/b.jpg_1221.jpg"},
    {"hostLoweredNameKept", "http://Pics.Example.COM/Img/Cat.JPG", "/pics.example.com/Cat.JPG_2889.jpg"},
    {"colonInLastSegment", "http://h/x:y.jpg", "/h/y.jpg_1314.jpg"},
    {"noSlashAfterHost", "http://host", "/host_930.jpg"},
    {"httpLaterInAddress", "https://mirror/http://Inner/p.jpg", "/inner/p.jpg_2960.jpg"},
    {"empty", "", "/_0.jpg"},
    {"oneCharacter", "x", "/x_0.jpg"},
    {"query", "http://a/b.jpg?w=1&h=2", "/a/b.jpg?w=1&h=2_1704.jpg"},
    {"onlyAsciiLettersLowered", "http://ÄB.de/ö.jpg", "/Äb.de/ö.jpg_1666.jpg"},
    {"lastUtf16UnitLeftOut", "http://h/😀", "/h/😀_56108.jpg"},
};

class CacheFileName : public CacheFolder, public ::testing::WithParamInterface<NameCase> {};

TEST_P(CacheFileName, IsHostFolderNameAndSumAndTheFolderIsCreated) {
    // Called directly, GetCacheFileName creates the host folder even though this cache was never
    // switched on.
    const QString path = cache->GetCacheFileName(QString::fromUtf8(GetParam().url));
    EXPECT_EQ(path, dir + QString::fromUtf8(GetParam().relative));
    EXPECT_TRUE(QFileInfo(QFileInfo(path).path()).isDir());
}

INSTANTIATE_TEST_SUITE_P(Addresses, CacheFileName, ::testing::ValuesIn(nameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With 40000 units of 0xFFFF the sum is 39999 × 65535 = 2621334465, which passes 2^31 and wraps to
// 2621334465 − 4294967296 = −1673632831.
TEST_F(CacheFolder, LongAddressesAddTheirLengthAndWrapAsSigned32Bit) {
    EXPECT_TRUE(cache->GetCacheFileName(QString(70000, 'a')).endsWith("_6789904.jpg"));
    EXPECT_TRUE(cache->GetCacheFileName(QString(40000, QChar(0xFFFF))).endsWith("_-1673632831.jpg"));
}

// A host that would leave or break the cache folder, held as UTF-16 so it can carry a zero
// character, and the folder it must map to.
struct HostileCase {
    const char* name;
    std::u16string_view url;
    const char* folder; // the host folder used
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

using namespace std::string_view_literals;

// A host made only of dots gets a leading underscore, while backslashes and zero characters each
// become an underscore; so "..\..\x" is no dot name and stays ".._.._x".
const HostileCase hostileCases[] = {
    {"dotDot", u"http://../../../../etc/passwd"sv, "_.."},
    {"dot", u"http://./x.jpg"sv, "_."},
    {"backslashes", u"http://a\\..\\..\\/x.jpg"sv, "a_.._.._"},
    {"backslashDotDot", u"http://..\\..\\x/y.jpg"sv, ".._.._x"},
    {"zero", u"http://a\0b/x.jpg"sv, "a_b"},
    {"zeroDotDot", u"http://..\0/x.jpg"sv, ".._"},
};

class HostileAddress : public CacheFolder, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileAddress, IsSavedInsideTheCacheFolder) {
    // Built from data and size so embedded zero characters are not taken as the end of the string.
    const QString url = QString::fromUtf16(GetParam().url.data(), GetParam().url.size());
    EnableAndWaitForCount();
    const QString path = cache->GetCacheFileName(url);
    EXPECT_EQ(QFileInfo(path).path(), dir + "/" + GetParam().folder);
    EXPECT_FALSE(path.contains(QChar(0)));

    // A full round trip: the file must land in the mapped folder and be found again under the same
    // address.
    cache->SaveFromStream("picture", url);
    QByteArray loaded;
    ASSERT_TRUE(cache->LoadToJPEG(loaded, url));
    EXPECT_EQ(loaded, "picture");
    EXPECT_EQ(cache->FileCount(), 1);
    ASSERT_EQ(FilesBelow(dir).size(), 1);
    EXPECT_TRUE(FilesBelow(dir).first().startsWith(QString(GetParam().folder) + "/"));
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"PictureCache"}))
        << "nothing beside the cache folder";
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostileAddress, ::testing::ValuesIn(hostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CacheFolder, AZeroCharacterInTheNameIsMappedSoTheNameIsNotCutShort) {
    // The explicit length 16 keeps the zero character and everything after it.
    const QString url = QString::fromUtf16(u"http://h/x\0y.jpg", 16);
    EnableAndWaitForCount();
    EXPECT_EQ(cache->GetCacheFileName(url), dir + "/h/x_y.jpg_1256.jpg");
    cache->SaveFromStream("picture", url);
    EXPECT_EQ(FilesBelow(dir), QStringList({"h/x_y.jpg_1256.jpg"}));
    QByteArray loaded;
    EXPECT_TRUE(cache->LoadToJPEG(loaded, url));
}

TEST_F(CacheFolder, ALookupCreatesTheHostFolderOnlyWhileEnabled) {
    QByteArray image = "untouched";
    // Switched off, a lookup fails at once without naming a file, so no host folder appears and
    // the buffer is untouched.
    EXPECT_FALSE(cache->LoadToJPEG(image, "http://a/b.jpg"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/a")) << "a cache that is off does not name files";

    EnableAndWaitForCount();
    // Switched on, a miss still names the file and so creates the host folder, but the buffer
    // keeps what it held.
    EXPECT_FALSE(cache->LoadToJPEG(image, "http://a/b.jpg"));
    EXPECT_TRUE(QFileInfo(dir + "/a").isDir());
    EXPECT_EQ(image, "untouched");
}

TEST_F(CacheFolder, ASavedPictureIsServedIndexedAndCounted) {
    EnableAndWaitForCount();
    const QByteArray bytes("\xFF\xD8 not checked \xFF\xD9", 17);
    cache->SaveFromStream(bytes, "http://a/b.jpg");
    const QString path = dir + "/a/b.jpg_1106.jpg";
    EXPECT_EQ(testsupport::ReadBytes(path), bytes);
    EXPECT_EQ(cache->FileList(), QStringList({Line(path)}));
    EXPECT_EQ(cache->CacheSize(), 17);

    QByteArray loaded;
    EXPECT_TRUE(cache->LoadToJPEG(loaded, "http://a/b.jpg"));
    EXPECT_EQ(loaded, bytes);

    // Switched off, lookups miss and saves write nothing, but the counted size stays as it was.
    cache->SetEnabled(false);
    EXPECT_FALSE(cache->LoadToJPEG(loaded, "http://a/b.jpg"));
    cache->SaveFromStream("other", "http://a/c.jpg");
    EXPECT_FALSE(QFileInfo::exists(dir + "/a/c.jpg_1107.jpg"));
    EXPECT_EQ(cache->CacheSize(), 17) << "switching off keeps the count";
}

TEST_F(CacheFolder, TheCountIndexesEveryFileOldestFirstWithEqualTimesByPathIgnoringCase) {
    // B and a share a time, so their order comes from the paths compared without regard to case: a
    // before B.
    const QString b = Put("h/B.jpg", 10, Day(5));
    const QString a = Put("h/a.jpg", 20, Day(5));
    const QString old = Put("other/x", 30, Day(1));
    const QString top = Put("top.jpg_12.jpg", 40, Day(3));
    const QString hidden = Put(".hidden/y", 50, Day(4));
    // A time before 1980 has no DOS date, so this file's line starts with FFFFFFFF and comes last.
    // Files in the cache folder's root and in dot folders are indexed too.
    const QString undated = Put("h/undated", 60, QDateTime(QDate(1975, 1, 1), QTime(0, 0)));
    EnableAndWaitForCount();
    EXPECT_EQ(cache->FileList(),
              QStringList({Line(old), Line(top), Line(hidden), Line(a), Line(b), "FFFFFFFF " + undated}));
    // 10 + 20 + 30 + 40 + 50 + 60 = 210 bytes.
    EXPECT_EQ(cache->CacheSize(), 210);
    EXPECT_EQ(cache->FileCount(), 6);
    EXPECT_TRUE(cache->Enabled());
    EXPECT_TRUE(messages.Texts().isEmpty());
}

TEST_F(CacheFolder, SizesAreCountedIn64Bits) {
    // Sparse files: three gibibytes counted without using the disk.
    for (const char* name : {"h/one", "h/two"}) {
        const QString path = Put(name, 0, Day(1));
        QFile file(path);
        // 1536 MiB each, 3 GiB together, more than 32 bits can count.
        ASSERT_TRUE(file.resize(qint64(1536) * 1048576));
        // Resizing sets the time anew, so the ages are set again, with one older than two.
        walktest::SetModified(path, QString(name).endsWith("one") ? Day(1) : Day(2));
    }
    EnableAndWaitForCount();
    EXPECT_EQ(cache->CacheSize(), qint64(3) << 30);

    Limit(qint64(2) << 30);
    // 3 GiB + 4 bytes exceeds the 2 GiB limit; deleting the older 1.5 GiB file leaves 1.5 GiB + 4,
    // within it, so two stays.
    cache->SaveFromStream("tiny", "http://h/new.jpg");
    EXPECT_EQ(cache->CacheSize(), qint64(1536) * 1048576 + 4);
    EXPECT_FALSE(QFileInfo::exists(dir + "/h/one"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/h/two"));
}

// A limit, and the files left after 50 new bytes are saved next to t1 (100), t2 (200) and t3
// (300), oldest first.
struct TrimCase {
    const char* name;
    qint64 maxSize;
    QStringList left; // files left, relative
};

void PrintTo(const TrimCase& c, std::ostream* os) {
    *os << c.name;
}

// 650 bytes in all. At 400, t1 then t2 go, leaving 350. At 349, t3 goes as well, leaving the 50
// new bytes. At 0, even the new file goes, and 650 fits everything.
const TrimCase trimCases[] = {
    {"deletesOldestUntilWithin", 400, {"h/new.jpg_1345.jpg", "h/t3"}},
    {"equalIsWithin", 350, {"h/new.jpg_1345.jpg", "h/t3"}},
    {"oneByteLess", 349, {"h/new.jpg_1345.jpg"}},
    {"zeroDeletesTheNewFileToo", 0, {}},
    {"roomForAll", 650, {"h/new.jpg_1345.jpg", "h/t1", "h/t2", "h/t3"}},
};

class Trimming : public CacheFolder, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(Trimming, AfterASaveDeletesTheOldestFilesUntilTheSizeIsWithinTheLimit) {
    Put("h/t2", 200, Day(2));
    Put("h/t1", 100, Day(1));
    Put("h/t3", 300, Day(3));
    EnableAndWaitForCount();
    Limit(GetParam().maxSize);
    cache->SaveFromStream(QByteArray(50, 'n'), "http://h/new.jpg");
    EXPECT_EQ(FilesBelow(dir), GetParam().left);
    EXPECT_EQ(cache->FileCount(), GetParam().left.size());
    // The counted size must equal what the files still indexed hold on disk.
    EXPECT_EQ(cache->CacheSize(), IndexedBytes());
}

INSTANTIATE_TEST_SUITE_P(Limits, Trimming, ::testing::ValuesIn(trimCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CacheFolder, UnlimitedSizeNeverTrims) {
    Put("h/t1", 100, Day(1));
    EnableAndWaitForCount();
    // Only the maximum changes while the size stays unlimited, so neither the save nor the clear
    // trims: 100 + 3 bytes stay.
    cache->SetMaxSize(0);
    cache->SaveFromStream("new", "http://h/new.jpg");
    cache->Clear(false);
    EXPECT_EQ(cache->FileCount(), 2);
    EXPECT_EQ(cache->CacheSize(), 103);
}

TEST_F(CacheFolder, ClearWithoutAllTrimsToANewLimit) {
    Put("h/t1", 100, Day(1));
    Put("h/t2", 200, Day(2));
    EnableAndWaitForCount();
    Limit(250);
    // Clear without all trims to the limit as a save does: 300 counted exceeds 250, so the older
    // t1 goes.
    cache->Clear(false);
    EXPECT_EQ(FilesBelow(dir), QStringList({"h/t2"}));
    EXPECT_EQ(cache->CacheSize(), 200);
}

TEST_F(CacheFolder, AFileDeletedBehindTheCachesBackTakesItsCountedSizeAlong) {
    const QString t1 = Put("h/t1", 100, Day(1));
    Put("h/t2", 200, Day(2));
    Put("h/t3", 300, Day(3));
    EnableAndWaitForCount();
    // Removed after the count, so the index still counts its 100 bytes.
    ASSERT_TRUE(QFile::remove(t1));
    Limit(400);
    cache->SaveFromStream(QByteArray(50, 'n'), "http://h/new.jpg");
    // 650 counted: the missing file's line goes with its 100 bytes, then t2 goes.
    EXPECT_EQ(FilesBelow(dir), QStringList({"h/new.jpg_1345.jpg", "h/t3"}));
    EXPECT_EQ(cache->FileCount(), 2);
    EXPECT_EQ(cache->CacheSize(), 350);
}

// A name the file system holds that is no UTF-8 (written by another system) has no exact text:
// trimming deletes the file by the name the count found.
TEST_F(CacheFolder, AFileWhoseNameIsNoUtf8IsDeletedByTrimming) {
    Put("h/t2", 200, Day(2));
    // The lone byte 0xE9 is no valid UTF-8, so the file is made with POSIX calls on the encoded
    // path rather than through a QString name.
    const std::string odd = QFile::encodeName(dir).toStdString() + "/h/caf\xe9.jpg";
    {
        const int fd = ::open(odd.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, QByteArray(100, 'o').constData(), 100), 100);
        ::close(fd);
    }
    // Access and modification times both set to Day(1), making this file the oldest.
    const struct timespec times[2] = {{Day(1).toSecsSinceEpoch(), 0}, {Day(1).toSecsSinceEpoch(), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, odd.c_str(), times, 0), 0);
    EnableAndWaitForCount();
    ASSERT_EQ(cache->CacheSize(), 300);
    // 300 counted exceeds 250: the oldest file, the odd name, must go, and t2 alone stays.
    Limit(250);
    cache->Clear(false);
    EXPECT_NE(::access(odd.c_str(), F_OK), 0) << "the oldest file is gone";
    EXPECT_EQ(FilesBelow(dir), QStringList({"h/t2"}));
    EXPECT_EQ(cache->CacheSize(), 200);
    EXPECT_EQ(cache->FileCount(), 1);
}

TEST_F(CacheFolder, AFileRewrittenBehindTheCachesBackTakesItsCountedSizeAlong) {
    const QString t1 = Put("h/t1", 100, Day(1));
    Put("h/t2", 200, Day(2));
    EnableAndWaitForCount();
    // Grows t1 to 1000 bytes after the count, while the cache still counts 100 for it.
    testsupport::WriteBytes(t1, QByteArray(1000, 'w'));
    Limit(250);
    // 300 counted exceeds 250, so t1 is deleted and the 100 it was counted at is subtracted, not
    // the 1000 it now holds, leaving 200.
    cache->Clear(false);
    EXPECT_EQ(FilesBelow(dir), QStringList({"h/t2"}));
    EXPECT_EQ(cache->CacheSize(), 200);
}

TEST_F(CacheFolder, SavingAnAddressAgainReplacesItsFileLineAndSize) {
    EnableAndWaitForCount();
    cache->SaveFromStream(QByteArray(100, 'a'), "http://h/p.jpg");
    // The second save replaces both the file and its index line, so one file of 30 bytes is
    // counted.
    cache->SaveFromStream(QByteArray(30, 'b'), "http://h/p.jpg");
    EXPECT_EQ(testsupport::ReadBytes(dir + "/h/p.jpg_1127.jpg"), QByteArray(30, 'b'));
    EXPECT_EQ(cache->FileCount(), 1);
    EXPECT_EQ(cache->CacheSize(), 30);

    // An address without host: the file lies in the cache folder itself, as the walk finds it.
    cache->SaveFromStream(QByteArray(7, 'c'), "https://h/q.jpg");
    // Switching off and on recounts, so the walk finds the https file in the cache folder's root.
    // The next save must replace that line: 30 + 9 = 39 over two files.
    cache->SetEnabled(false);
    EnableAndWaitForCount();
    cache->SaveFromStream(QByteArray(9, 'd'), "https://h/q.jpg");
    EXPECT_EQ(cache->FileCount(), 2);
    EXPECT_EQ(cache->CacheSize(), 39);
}

TEST_F(CacheFolder, ClearAllEmptiesTheIndexAndALookupCreatesTheFolderAnew) {
    Put("h/t1", 100, Day(1));
    EnableAndWaitForCount();
    // Clear with all removes the whole cache folder yet leaves the cache ready for saves.
    cache->Clear(true);
    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_EQ(cache->FileCount(), 0);
    EXPECT_EQ(cache->CacheSize(), 0);
    EXPECT_TRUE(cache->Ready());

    QByteArray image;
    // The lookup misses but recreates the removed cache folder and host folder, so the save after
    // it can write.
    EXPECT_FALSE(cache->LoadToJPEG(image, "http://h/t1"));
    EXPECT_TRUE(QFileInfo(dir + "/h").isDir());
    cache->SaveFromStream("again", "http://h/t1");
    EXPECT_EQ(cache->CacheSize(), 5);
}

// A link whose target is gone cannot be sized: the walk says so and skips the rest of its folder.
class BrokenLink : public CacheFolder {
protected:
    QString link;
    // The link names something that does not exist, so sizing it fails; the good folder gives the
    // count 10 bytes.
    void MakeBrokenLink() {
        Put("good/g", 10, Day(1));
        QDir().mkpath(dir + "/bad");
        link = dir + "/bad/link";
        ASSERT_EQ(symlink("gone", QFile::encodeName(link).constData()), 0);
    }
};

TEST_F(BrokenLink, AFileThatCannotBeSizedIsReportedAndTheCacheStaysOn) {
    MakeBrokenLink();
    EnableAndWaitForCount();
    // Only the link is reported, and on the UI thread; such a failure does not switch the cache
    // off.
    EXPECT_EQ(messages.Texts(), QStringList({"Error in getfiles with " + link}));
    EXPECT_TRUE(messages.AllOnUiThread());
    EXPECT_TRUE(cache->Enabled());
    EXPECT_EQ(cache->CacheSize(), 10);
}

TEST_F(BrokenLink, SavesWaitForTheFirstCountWhileLookupsAreServed) {
    MakeBrokenLink();
    Put("a/b.jpg_1106.jpg", 3, Day(1));
    // The walk cannot end before its message box is answered, and boxes are answered only while
    // this thread runs its event loop.
    cache->SetEnabled(true);
    QByteArray image;
    // Lookups are served before the first count ends: the file Put under this address's name is
    // read back.
    EXPECT_TRUE(cache->LoadToJPEG(image, "http://a/b.jpg"));
    EXPECT_EQ(image, "ppp");
    // A save before the count ends is dropped, not queued: the file is still absent once the count
    // is done.
    cache->SaveFromStream("new", "http://h/new.jpg");
    EXPECT_FALSE(cache->Ready());
    ASSERT_TRUE(SpinUntil([&] { return cache->Ready() && !cache->Counting(); }));
    EXPECT_FALSE(QFileInfo::exists(dir + "/h/new.jpg_1345.jpg"));

    // Once ready, the same save writes its file.
    cache->SaveFromStream("new", "http://h/new.jpg");
    EXPECT_TRUE(QFileInfo::exists(dir + "/h/new.jpg_1345.jpg"));
}

TEST_F(BrokenLink, AWalkThatFailsAsAWholeSwitchesTheCacheOff) {
    MakeBrokenLink();
    // Makes the recorder raise for each walk error, so the failure runs up through the folder and
    // then ends the whole count.
    messages.RaiseFor = [](const QString& text) {
        return text.startsWith("Error in getfiles");
    };
    cache->SetEnabled(true);
    ASSERT_TRUE(SpinUntil([&] { return !cache->Counting(); }));
    EXPECT_EQ(messages.Texts(),
              QStringList({"Error in getfiles with " + link, "Error in getfiles with " + dir + "/bad",
                           "Error in cache counting. Cache disabled"}));
    EXPECT_FALSE(cache->Enabled());
    EXPECT_TRUE(cache->Ready()) << "the walk's end follows its failure";
}

TEST_F(BrokenLink, TheCacheCanGoWhileItsWalkWaitsForAMessageBox) {
    MakeBrokenLink();
    cache->SetEnabled(true);
    // Destroys the cache while its walk is blocked on the first message box; this must return,
    // with at most that one message shown.
    cache.reset();
    EXPECT_LE(messages.Texts().size(), 1);
}

TEST_F(CacheFolder, SwitchingOnAgainRecountsAndAcceptsSavesMeanwhile) {
    Put("h/t1", 100, Day(1));
    EnableAndWaitForCount();
    cache->SetEnabled(false);
    cache->SetEnabled(true);
    // Switching straight back on stays ready, so saves are taken while the recount runs.
    EXPECT_TRUE(cache->Ready());
    cache->SaveFromStream(QByteArray(20, 's'), "http://h/s.jpg");
    ASSERT_TRUE(SpinUntil([&] { return !cache->Counting(); }));
    EXPECT_EQ(cache->FileCount(), 2) << "a file saved and counted is one line";
    // 100 + 20 bytes: the saved file is counted once, though the recount also finds it.
    EXPECT_EQ(cache->CacheSize(), 120);
}

class CacheSettings : public CacheFolder {
protected:
    // The settings file lies beside the cache folder, not inside it.
    QString iniPath() const { return temp.path() + "/common.ini"; }
};

TEST_F(CacheSettings, DefaultsSwitchTheCacheOnWithAHundredMegabytes) {
    TIniFile ini(iniPath());
    cache->LoadFromIni(ini, "Cache");
    // 104857600 is 100 × 1048576 bytes, taken when the settings file does not exist yet.
    EXPECT_EQ(cache->MaxSize(), 104857600);
    EXPECT_TRUE(cache->Enabled());
    EXPECT_FALSE(cache->UnlimitedSize());
    ASSERT_TRUE(SpinUntil([&] { return cache->Ready(); })) << "switching on started a count";
}

TEST_F(CacheSettings, AreWrittenAsDecimalBytesAndIntegersAndReadBack) {
    // 3000 MiB is 3145728000 bytes, more than a signed 32-bit integer holds, so it must be written
    // in full.
    cache->SetMaxSize(qint64(3000) << 20);
    cache->SetUnlimitedSize(true);
    {
        TIniFile ini(iniPath());
        cache->SaveToIni(ini, "Cache");
    }
    EXPECT_EQ(testsupport::ReadBytes(iniPath()).replace("\r\n", "\n").trimmed(),
              "[Cache]\nMaxSize=3145728000\nEnabled=0\nUnlimitedSize=1");

    // Section and key names in other letter cases are still found, and a nonzero value such as 7
    // counts as true.
    testsupport::WriteBytes(iniPath(), "[cache]\nmaxsize=2048\nENABLED=0\nUnlimitedSize=7\n");
    TImageCache other(dir);
    TIniFile ini(iniPath());
    other.LoadFromIni(ini, "Cache");
    EXPECT_EQ(other.MaxSize(), 2048);
    EXPECT_FALSE(other.Enabled());
    EXPECT_TRUE(other.UnlimitedSize());
    EXPECT_FALSE(other.Counting()) << "a cache that stays off starts no count";
}

TEST(FileSize, IsAskedOfTheFileSystemAndRaisesForWhatIsNoFile) {
    QTemporaryDir temp;
    const QString path = temp.path() + "/f";
    testsupport::WriteBytes(path, "12345");
    // Read permission is all sizing needs; a missing name, a folder and an empty name each raise
    // EInOutError.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    EXPECT_EQ(FileSizeByName(path), 5) << "a read-only file is sized";
    EXPECT_THROW(FileSizeByName(temp.path() + "/missing"), EInOutError);
    EXPECT_THROW(FileSizeByName(temp.path()), EInOutError);
    EXPECT_THROW(FileSizeByName(QString()), EInOutError);
}

TEST_F(CacheFolder, ASaveReplacesTheFileWholeAndNeverRewritesTheOldOneInPlace) {
    EnableAndWaitForCount();
    const QString path = dir + "/h/p.jpg_1127.jpg";
    cache->SaveFromStream(QByteArray(100, 'a'), "http://h/p.jpg");
    // A reader holding the old file (here a second name for it) keeps the old picture whole.
    const QString held = dir + "/held";
    // A hard link shares the file's data, so rewriting the file in place would also change what
    // held reads.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(held).constData()), 0);

    cache->SaveFromStream(QByteArray(30, 'b'), "http://h/p.jpg");
    // held keeps the 100 a's: the save wrote a new file and put it in place of the old name.
    EXPECT_EQ(testsupport::ReadBytes(held), QByteArray(100, 'a'));
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray(30, 'b'));
    EXPECT_EQ(FilesBelow(dir), QStringList({"h/p.jpg_1127.jpg", "held"})) << "no temporary file is left";
    EXPECT_EQ(cache->FileCount(), 1);
    EXPECT_EQ(cache->CacheSize(), 30);
    EXPECT_TRUE(messages.Texts().isEmpty());
}

// A process that ends mid-save leaves its new file behind; the next count deletes it.
TEST_F(CacheFolder, TheCountDeletesTheUnfinishedSavesOfAnEndedProcessAndDoesNotCountThem) {
    // Leftovers of saves, a final name followed by .part and a few characters: both are deleted
    // and not counted.
    Put("h/p.jpg_1127.jpg.part1x9z", 500, Day(2));
    Put("h/" + QString(200, u'q') + ".jpg.part0", 600, Day(2));
    const QString kept = Put("h/p.jpg_1127.jpg", 10, Day(1));
    // Kept and counted, as are .part with eight digits and the plain picture: 10 + 20 + 30 = 60
    // bytes.
    const QString own = Put("h/notes.partial", 20, Day(1));
    const QString tooManyDigits = Put("h/q.jpg.part12345678", 30, Day(1));
    EnableAndWaitForCount();
    EXPECT_EQ(FilesBelow(dir), QStringList({"h/notes.partial", "h/p.jpg_1127.jpg", "h/q.jpg.part12345678"}));
    EXPECT_EQ(cache->CacheSize(), 60);
    EXPECT_EQ(cache->FileCount(), 3);
}

// The file system takes names of up to 255 bytes; the new file of a save must fit as its final
// name does.
TEST_F(CacheFolder, ANameOfUpTo255BytesIsCachedThoughItsTemporaryNameWouldBeLonger) {
    EnableAndWaitForCount();
    // Each last segment takes about 240 bytes of UTF-8: 241 one-byte letters, 120 two-byte or 80
    // three-byte characters plus a letter, or 60 four-byte emoji.
    const QString lastSegments[] = {QString(241, u'a'), QString(120, QChar(0xE4)) + "b",
                                    QString(80, QChar(0x20AC)) + "c",
                                    QString(60, QChar(0xD83D)).replace(QChar(0xD83D), QStringLiteral("😀"))};
    for (const QString& segment : lastSegments) {
        const QString url = "http://h/" + segment;
        const QString path = cache->GetCacheFileName(url);
        // The name's length in bytes as the file system sees it, with the sum and .jpg appended.
        const qsizetype bytes = QFile::encodeName(QFileInfo(path).fileName()).size();
        ASSERT_GE(bytes, 244);
        ASSERT_LE(bytes, 255);
        cache->SaveFromStream("jpeg", url);
        EXPECT_EQ(testsupport::ReadBytes(path), "jpeg") << bytes << " bytes";
    }
    EXPECT_EQ(cache->FileCount(), 4);
    EXPECT_EQ(FilesBelow(dir).size(), 4) << "no temporary file is left";
}

} // namespace
