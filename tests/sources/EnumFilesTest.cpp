/*
 * These tests cover folder walking with TEnumFiles, run in the ways the tests show: on its own
 * thread, reporting each file through OnFile and then OnFinal or OnError; directly through
 * GetFiles; and through GetFolderFiles, which hands over a folder's files in batches. Expectations
 * come from real files in temporary folders. Listing and ExpectedNumbers recompute the walk order
 * and the file numbers from the folder itself. A second part compares TDosClock against
 * DosDateTimeOfSeconds across several time zones, switching the zone with ZoneScope. RunWalk
 * collects callback results under a mutex, because the callbacks run on the walk thread while the
 * test reads the results afterwards.
 */
#include "EnumFiles.h"

#include "DosDateTime.h"
#include "TestSupport.h"
#include "WalkTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <unistd.h>

using walktest::MessageRecorder;

namespace {

// Report is a copy of the arguments of one OnFile call.
struct Report {
    QString path;
    int num;
    TSearchRec rec;
};

// One walk on its own thread, with what its callbacks saw.
struct Walk {
    std::vector<Report> files;
    QStringList events; // "final", "error" in the order they came
};

using FileHook = std::function<void(const QString& path, bool& Continue)>;

// The Walk and its mutex are held in shared_ptrs captured by value, so every callback refers to
// the same objects. The thread runs at idle priority. isFinished is polled, then wait() joins the
// thread before the results are copied out. When withOnFile is false, OnFile stays unset.
Walk RunWalk(const QString& dir, const FileHook& hook = {}, bool withOnFile = true) {
    auto walk = std::make_shared<Walk>();
    auto lock = std::make_shared<std::mutex>();
    TEnumFiles thread;
    thread.Directory = dir;
    if (withOnFile) {
        // The file is recorded before the hook runs, so a file whose hook throws is still in
        // files.
        thread.OnFile = [=](const QString& path, int num, const TSearchRec& rec, bool& Continue) {
            {
                std::lock_guard guard(*lock);
                walk->files.push_back({path, num, rec});
            }
            if (hook)
                hook(path, Continue);
        };
    }
    thread.OnFinal = [=] {
        std::lock_guard guard(*lock);
        walk->events.append("final");
    };
    thread.OnError = [=] {
        std::lock_guard guard(*lock);
        walk->events.append("error");
    };
    thread.start(QThread::IdlePriority);
    EXPECT_TRUE(walktest::SpinUntil([&] { return thread.isFinished(); }));
    thread.wait();
    return *walk;
}

QStringList Paths(const Walk& walk) {
    QStringList paths;
    for (const Report& r : walk.files)
        paths.append(r.path);
    return paths;
}

// Entries of a folder in the order the walk reports them: by name, case ignored, then regarded.
QStringList Listing(const QString& folder) {
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext())
        names.append(it.nextFileInfo().fileName());
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

// The numbers files get when each folder walk counts its own files and those of the sub-folders
// it has walked so far.
int ExpectedNumbers(const QString& folder, QMap<QString, int>& numbers) {
    int count = 0;
    for (const QString& name : Listing(folder)) {
        const QString path = folder + "/" + name;
        if (QFileInfo(path).isDir())
            count += ExpectedNumbers(path, numbers);
        else
            numbers[path] = ++count;
    }
    return count;
}

// root lies inside the temporary folder but does not exist until Make writes a file under it or a
// test creates it.
class WalkFolder : public ::testing::Test {
protected:
    QTemporaryDir temp;
    QString root;
    void SetUp() override { root = temp.path() + "/root"; }
    QString Make(const QString& relative, const QByteArray& bytes = "x") {
        const QString path = root + "/" + relative;
        testsupport::WriteBytes(path, bytes);
        return path;
    }
};

TEST_F(WalkFolder, NumbersCountFilesOfEarlierSubFoldersAndRestartInEachSubFolder) {
    for (const char* name : {"a", "b", "X/x1", "X/x2", "c"})
        Make(name);
    QMap<QString, int> expected;
    ASSERT_EQ(ExpectedNumbers(root, expected), 5);

    const Walk walk = RunWalk(root);
    QMap<QString, int> got;
    for (const Report& r : walk.files)
        got[r.path] = r.num;
    EXPECT_EQ(got, expected);
    // Exactly one of X's two files may carry number 1, because numbering restarts inside the
    // sub-folder.
    EXPECT_EQ(QList<int>({got[root + "/X/x1"], got[root + "/X/x2"]}).count(1), 1)
        << "sub-folder numbers from 1";
    EXPECT_EQ(walk.events, QStringList({"final"}));

    TEnumFiles direct;
    // GetFiles runs the walk on the calling thread and returns the total number of files, here 5.
    EXPECT_EQ(direct.GetFiles(root, [](const QString&, int, const TSearchRec&, bool&) {}), 5);
}

// A missing folder behaves like an empty one: no files, and OnFinal still fires.
TEST_F(WalkFolder, EmptyAndMissingFoldersReportNothingAndStillEnd) {
    QDir().mkpath(root);
    for (const QString& dir : {root, root + "/missing"}) {
        const Walk walk = RunWalk(dir);
        EXPECT_TRUE(walk.files.empty()) << dir.toStdString();
        EXPECT_EQ(walk.events, QStringList({"final"}));
    }
    TEnumFiles direct;
    EXPECT_EQ(direct.GetFiles(root, [](const QString&, int, const TSearchRec&, bool&) {}), 0);
}

// With an empty Directory, or with no OnFile set, neither OnFinal nor OnError fires.
TEST_F(WalkFolder, WithoutFolderOrFileCallbackNothingIsCalledNotEvenTheEnd) {
    Make("a");
    EXPECT_TRUE(RunWalk(QString()).events.isEmpty());
    EXPECT_TRUE(RunWalk(root, {}, false).events.isEmpty());
}

TEST_F(WalkFolder, HiddenFilesAndFoldersAreReported) {
    Make(".hidden/h1");
    Make(".dot");
    Make("plain");
    const Walk walk = RunWalk(root);
    QStringList paths = Paths(walk);
    paths.sort();
    EXPECT_EQ(paths, QStringList({root + "/.dot", root + "/.hidden/h1", root + "/plain"}));
    for (const Report& r : walk.files)
        EXPECT_EQ(bool(r.rec.Attr & faHidden), r.rec.Name.startsWith('.')) << r.path.toStdString();
}

// sub/up links back to root, so following folder links would never end. Such a link is not
// reported at all, while sub/link, a link to a file, is reported with its target's size of 3.
TEST_F(WalkFolder, LinksToFoldersAreNotFollowedSoALoopEnds) {
    Make("f", "12345");
    Make("sub/target", "123");
    ASSERT_EQ(symlink(QFile::encodeName(root).constData(), QFile::encodeName(root + "/sub/up").constData()),
              0);
    ASSERT_EQ(symlink("target", QFile::encodeName(root + "/sub/link").constData()), 0);
    const Walk walk = RunWalk(root);
    QMap<QString, qint64> sizes;
    for (const Report& r : walk.files)
        sizes[r.path] = r.rec.Size;
    EXPECT_EQ(sizes,
              (QMap<QString, qint64>{{root + "/f", 5}, {root + "/sub/target", 3}, {root + "/sub/link", 3}}));
}

TEST_F(WalkFolder, ACallbackThatRaisesEndsOnlyItsFolderAndIsReportedOnTheUiThread) {
    for (const char* name : {"r1", "r2", "r3", "sub/s1", "sub/s2", "sub/s3"})
        Make(name);
    MessageRecorder messages;
    QString raisedFor;
    // Only the first file reached in sub throws. The rest of sub is skipped, the top folder's
    // files are still reported, and the error shows as a message instead of ending the walk.
    const Walk walk = RunWalk(root, [&](const QString& path, bool&) {
        if (path.startsWith(root + "/sub/") && raisedFor.isEmpty()) {
            raisedFor = path;
            throw std::runtime_error("cannot count");
        }
    });
    QStringList paths = Paths(walk);
    EXPECT_EQ(paths.filter(root + "/sub/"), QStringList({raisedFor})) << "the rest of the folder is skipped";
    for (const char* name : {"r1", "r2", "r3"})
        EXPECT_TRUE(paths.contains(root + "/" + name)) << name;
    EXPECT_EQ(messages.Texts(), QStringList({"Error in getfiles with " + raisedFor}));
    EXPECT_TRUE(messages.AllOnUiThread());
    EXPECT_EQ(walk.events, QStringList({"final"})) << "an error inside a folder is not the walk's failure";
}

TEST_F(WalkFolder, ACallbackThatRaisesInTheTopFolderEndsTheWalkThere) {
    for (const char* name : {"r1", "r2", "r3", "sub/s1", "sub/s2"})
        Make(name);
    // filter("r") keeps names containing "r", which are r1, r2 and r3 ("sub" has no r). The victim
    // is therefore the last of these in walk order.
    const QStringList order = Listing(root);
    const QString victim = order.filter("r").last();
    MessageRecorder messages;
    TEnumFiles direct;
    QStringList reported;
    const int count = direct.GetFiles(root, [&](const QString& path, int, const TSearchRec&, bool&) {
        reported.append(path);
        if (path == root + "/" + victim)
            throw std::runtime_error("cannot count");
    });
    // Everything listed up to the file is walked, nothing after it; the file itself was counted.
    int expected = 0;
    // With the listing r1, r2, r3, sub, the victim is r3. The names up to and including it add 1
    // each, giving an expected 3, and sub is never entered. Had sub come earlier, it would add its
    // 2 files.
    for (const QString& name : order.mid(0, order.indexOf(victim) + 1))
        expected += name == "sub" ? 2 : 1;
    EXPECT_EQ(count, expected);
    EXPECT_EQ(reported.size(), expected);
    EXPECT_EQ(reported.last(), root + "/" + victim);
    EXPECT_EQ(messages.Texts(), QStringList({"Error in getfiles with " + root + "/" + victim}));
}

TEST_F(WalkFolder, ClearingContinueEndsTheListingOfThatFolderOnly) {
    for (const char* name : {"r1", "r2", "sub/s1", "sub/s2", "sub/s3"})
        Make(name);
    // Clearing Continue on the first file of sub leaves just that file from sub, plus r1 and r2,
    // for 3 paths in all.
    const Walk inSub = RunWalk(root, [&](const QString& path, bool& Continue) {
        if (path.startsWith(root + "/sub/"))
            Continue = false;
    });
    EXPECT_EQ(Paths(inSub).filter(root + "/sub/").size(), 1);
    EXPECT_EQ(Paths(inSub).size(), 3);

    const QStringList order = Listing(root);
    const QString first = order.filter("r").first();
    const Walk inRoot = RunWalk(root, [&](const QString& path, bool& Continue) {
        if (path == root + "/" + first)
            Continue = false;
    });
    // The files of the top folder listed after the first of them, and the sub-folder if listed
    // after it, are not walked.
    const bool subFirst = order.indexOf("sub") < order.indexOf(first);
    EXPECT_EQ(Paths(inRoot).size(), subFirst ? 4 : 1);
    EXPECT_EQ(Paths(inRoot).last(), root + "/" + first);
}

TEST_F(WalkFolder, AFailureThatEscapesTheTopFolderCallsErrorThenFinal) {
    Make("sub/s1");
    MessageRecorder messages;
    // The predicate selects the texts the recorder raises on. The message for sub/s1 thus throws
    // again, escapes the sub folder and is reported a second time for sub. Escaping the top folder
    // then gives "error" before "final".
    messages.RaiseFor = [](const QString& text) {
        return text.startsWith("Error in getfiles");
    };
    const Walk walk = RunWalk(root, [](const QString&, bool&) { throw std::runtime_error("cannot count"); });
    EXPECT_EQ(messages.Texts(), QStringList({"Error in getfiles with " + root + "/sub/s1",
                                             "Error in getfiles with " + root + "/sub"}));
    EXPECT_EQ(walk.events, QStringList({"error", "final"}));
}

// stamp is the expected 32-bit DOS date-time, and -1 means the moment lies outside the range the
// stamp can hold. The qint32 casts keep values whose top bit is set.
struct StampCase {
    const char* name;
    QDateTime when;
    qint32 stamp;
};

void PrintTo(const StampCase& c, std::ostream* os) {
    *os << c.name;
}

// No time spec is given, so the QDateTime is in local time.
QDateTime Local(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

const StampCase stampCases[] = {
    {"before1980", Local(1979, 12, 31, 23, 59, 58), -1},
    {"first", Local(1980, 1, 1, 0, 0, 0), 0x00210000},
    {"oddSecondsCutOff", Local(2023, 6, 15, 13, 45, 31), 0x56CF6DAF},
    {"from2044Negative", Local(2044, 1, 1, 0, 0, 0), qint32(0x80210000u)},
    {"last", Local(2107, 12, 31, 23, 59, 59), qint32(0xFF9FBF7Du)},
    {"after2107", Local(2108, 1, 1, 0, 0, 0), -1},
};

class SearchRecordTime : public ::testing::TestWithParam<StampCase> {};

// The modification time is set and a one-file folder is walked. The record must match both the
// table value and FileAge, with the size, name and no folder flag.
TEST_P(SearchRecordTime, IsTheDosStampTheFileAgeGives) {
    QTemporaryDir temp;
    const QString path = temp.path() + "/f.jpg";
    testsupport::WriteBytes(path, "1234567");
    walktest::SetModified(path, GetParam().when);
    const Walk walk = RunWalk(temp.path());
    ASSERT_EQ(walk.files.size(), 1u);
    const TSearchRec& rec = walk.files[0].rec;
    EXPECT_EQ(rec.Time, GetParam().stamp);
    EXPECT_EQ(rec.Time, dosdatetime::FileAge(path));
    EXPECT_EQ(rec.Size, 7);
    EXPECT_EQ(rec.Name, "f.jpg");
    EXPECT_EQ(rec.Attr & faDirectory, 0);
}

INSTANTIATE_TEST_SUITE_P(Stamps, SearchRecordTime, ::testing::ValuesIn(stampCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The process's time zone while it lives.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            FOld = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope() {
        if (FOld)
            setenv("TZ", FOld->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    std::optional<std::string> FOld;
};

// tm_gmtoff is the local zone's offset from UTC, in seconds, at the given moment.
long OffsetAt(qint64 seconds) {
    const time_t t = time_t(seconds);
    struct tm local {};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

class CountClock : public ::testing::TestWithParam<const char*> {};

// Zones with an hour of summer time, half an hour of it, offsets of 45 minutes, a skipped day and
// summer time suspended for weeks; moments from before 1980 to after 2107.
TEST_P(CountClock, StampsEveryMomentAsTheZoneItselfDoes) {
    const ZoneScope zone(GetParam());
    TDosClock clock;
    int changes = 0;
    // Around each change of offset from 1975 to 2040: the seconds next to it, and the hours on
    // either side, which share their table slots with other hours.
    const qint64 from = 157766400, to = 2208988800;
    long before = OffsetAt(from);
    // At each hour where the offset at the next hour differs, a binary search keeps the old offset
    // at low and the new one at high. When they are one second apart, high is the first second of
    // the new offset.
    for (qint64 hour = from; hour < to; hour += 3600) {
        const long after = OffsetAt(hour + 3600);
        if (after == before)
            continue;
        before = after;
        ++changes;
        qint64 low = hour, high = hour + 3600; // the offset changes in (low, high]
        while (high - low > 1) {
            const qint64 mid = low + (high - low) / 2;
            (OffsetAt(mid) == after ? high : low) = mid;
        }
        // The seconds on either side of the change are checked one by one. The surrounding three
        // hours are checked every 59 seconds, a step that shifts the second within each minute.
        for (qint64 t = high - 3; t <= high + 3; ++t)
            ASSERT_EQ(clock.Stamp(t), DosDateTimeOfSeconds(t)) << GetParam() << " at " << t;
        for (qint64 t = hour - 3600; t < hour + 7200; t += 59)
            ASSERT_EQ(clock.Stamp(t), DosDateTimeOfSeconds(t)) << GetParam() << " at " << t;
    }
    // A fixed seed makes the 200000 random moments the same on every run.
    std::mt19937_64 random(5);
    for (int i = 0; i < 200000; ++i) {
        const qint64 t = qint64(random() % 4600000000ull) - 200000000; // 1963 to 2115
        ASSERT_EQ(clock.Stamp(t), DosDateTimeOfSeconds(t)) << GetParam() << " at " << t;
    }
    // UTC has no changes, so only other zones must show at least one. If none is found, the zone
    // data was missing.
    if (std::string_view(GetParam()) != "UTC") {
        EXPECT_GT(changes, 0) << "the zone's rules were not found";
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, CountClock,
                         ::testing::Values("UTC", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe",
                                           "Asia/Kathmandu", "Pacific/Apia", "Africa/Casablanca"),
                         [](const auto& info) {
                             // gtest test names cannot contain '/', so it is replaced with '_'.
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

// The count's walk: each folder's files at once, under the names the file system gives them.
class FolderFilesWalk : public WalkFolder {
protected:
    // Handed copies one hand-over, with each file's name taken from NameOf while the batch is
    // still valid.
    struct Handed {
        std::string folder;
        std::vector<std::string> names;
        std::vector<TListedFile> files;
    };
    std::vector<Handed> handed;

    // done is set to the batch size only after the hook returns. A hook that throws therefore
    // leaves done at whatever value it set.
    TFolderFilesAction Recorder(const std::function<void(const TFolderFiles&, size_t&)>& hook = {}) {
        return [this, hook](const TFolderFiles& listed, size_t& done) {
            Handed h{listed.Folder, {}, listed.Files};
            for (const TListedFile& f : listed.Files)
                h.names.emplace_back(listed.NameOf(f));
            handed.push_back(h);
            if (hook)
                hook(listed, done);
            done = listed.Files.size();
        };
    }
    // Raw returns the path as encoded bytes, the form the batches use for folders and names.
    std::string Raw(const QString& relative = {}) const {
        return QFile::encodeName(relative.isEmpty() ? root : root + "/" + relative).toStdString();
    }
};

TEST_F(FolderFilesWalk, HandsOverEveryFileOnceWithItsStatusAndSubFoldersBeforeTheirFolder) {
    Make("a", "12");
    Make("X/x1", "1");
    Make("X/Y/y1", "123");
    Make("c", "1234");
    walktest::SetModified(Make("X/x2", "12345"), QDateTime(QDate(2019, 5, 6), QTime(7, 8, 9)));
    // A name that is no UTF-8 stays as the file system spells it.
    const std::string odd = Raw() + "/caf\xe9";
    {
        const int fd = ::open(odd.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "123456", 6), 6);
        ::close(fd);
    }
    ASSERT_EQ(
        symlink(QFile::encodeName(root + "/X").constData(), QFile::encodeName(root + "/toX").constData()), 0);
    ASSERT_EQ(symlink("c", QFile::encodeName(root + "/toC").constData()), 0);

    // There are 7 files: a, c, the link toC, the oddly named file, x1, x2 and y1. toX points at a
    // folder, so X's files are not reported a second time through it.
    EXPECT_EQ(TEnumFiles::GetFolderFiles(root, Recorder()), 7);
    std::map<std::string, qint64> sizes;
    std::map<std::string, size_t> batchOf;
    std::map<std::string, bool> links;
    for (size_t b = 0; b < handed.size(); ++b) {
        EXPECT_TRUE(handed[b].folder.ends_with('/'));
        for (size_t i = 0; i < handed[b].files.size(); ++i) {
            const std::string path = handed[b].folder + handed[b].names[i];
            EXPECT_FALSE(sizes.contains(path)) << path << " handed over twice";
            sizes[path] = handed[b].files[i].Size;
            links[path] = handed[b].files[i].Link;
            batchOf[handed[b].folder] = b;
        }
    }
    const std::string r = Raw();
    EXPECT_EQ(sizes, (std::map<std::string, qint64>{{r + "/a", 2},
                                                    {r + "/c", 4},
                                                    {r + "/toC", 4},
                                                    {odd, 6},
                                                    {r + "/X/x1", 1},
                                                    {r + "/X/x2", 5},
                                                    {r + "/X/Y/y1", 3}}));
    EXPECT_TRUE(links[r + "/toC"]);
    EXPECT_FALSE(links[r + "/c"]);
    EXPECT_EQ(handed.size(), 3u) << "one hand-over per folder";
    // Deeper folders come first: X/Y before X, and X before the top folder.
    EXPECT_LT(batchOf[r + "/X/Y/"], batchOf[r + "/X/"]);
    EXPECT_LT(batchOf[r + "/X/"], batchOf[r + "/"]);
    for (const Handed& h : handed)
        for (size_t i = 0; i < h.files.size(); ++i)
            if (h.names[i] == "x2") {
                // Seconds converted through DosDateTimeOfSeconds must give the same stamp as
                // FileAge.
                EXPECT_EQ(DosDateTimeOfSeconds(h.files[i].Seconds), dosdatetime::FileAge(root + "/X/x2"));
            }
    ::unlink(odd.c_str()); // the temporary folder would not go with a name it cannot spell
}

TEST_F(FolderFilesWalk, AnExceptionNamesTheFileBeingHandledAndEndsOnlyItsFolder) {
    for (const char* name : {"r1", "r2", "sub/s1", "sub/s2", "sub/s3", "sub/s4"})
        Make(name);
    MessageRecorder messages;
    std::string failed;
    const int count =
        TEnumFiles::GetFolderFiles(root, Recorder([&](const TFolderFiles& listed, size_t& done) {
                                       if (!listed.Folder.ends_with("/sub/"))
                                           return;
                                       done = 2; // two handled, the third fails
                                       failed = std::string(listed.NameOf(listed.Files[2]));
                                       throw std::runtime_error("cannot count");
                                   }));
    // The count is 3 from sub (two handled and the one that failed) plus 2 from the top folder.
    EXPECT_EQ(count, 3 + 2) << "those handled and the failed one, then the top folder's";
    EXPECT_EQ(messages.Texts(),
              QStringList({"Error in getfiles with " + root + "/sub/" + QString::fromStdString(failed)}));
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[1].folder, Raw() + "/") << "the top folder goes on";
}

// What waits for the hand-over stays small however many files a folder holds.
TEST_F(FolderFilesWalk, AFolderOfVeryManyFilesIsHandedOverInParts) {
    // The sub-folder gives the tree a second folder next to the 5000 files in root.
    Make("sub/s");
    for (int i = 0; i < 5000; ++i) {
        const int fd = ::open(QFile::encodeName(root + "/f" + QString::number(i)).constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    EXPECT_EQ(TEnumFiles::GetFolderFiles(root, Recorder()), 5001);
    std::set<std::string> names;
    size_t parts = 0;
    for (const Handed& h : handed) {
        if (h.folder != Raw() + "/")
            continue;
        ++parts;
        // No part may exceed 4096 files, and the 5000 files must arrive in exactly 2 parts, each
        // name once.
        EXPECT_LE(h.files.size(), 4096u);
        names.insert(h.names.begin(), h.names.end());
    }
    EXPECT_EQ(parts, 2u);
    EXPECT_EQ(names.size(), 5000u) << "every file once";
}

TEST_F(FolderFilesWalk, RunsOnTheWalkThreadInPlaceOfTheFileCallback) {
    Make("a");
    Make("s/b");
    // The counters are atomics in shared_ptrs, because the callbacks run on the walk thread and
    // the test reads the counters after wait().
    auto seen = std::make_shared<std::atomic<int>>(0);
    auto finals = std::make_shared<std::atomic<int>>(0);
    TEnumFiles thread;
    thread.Directory = root;
    // OnFolderFiles is set and OnFile is not. Both files must still be seen, and OnFinal must fire
    // exactly once.
    thread.OnFolderFiles = [seen](const TFolderFiles& listed, size_t& done) {
        *seen += int(listed.Files.size());
        done = listed.Files.size();
    };
    thread.OnFinal = [finals] {
        ++*finals;
    };
    thread.start();
    ASSERT_TRUE(walktest::SpinUntil([&] { return thread.isFinished(); }));
    thread.wait();
    EXPECT_EQ(*seen, 2);
    EXPECT_EQ(*finals, 1);
}

} // namespace
