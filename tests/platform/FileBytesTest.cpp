#include "FileBytes.h"

#include "Exceptions.h"
#include "FileSizeLimit.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class FileBytes : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir.path() + "/" + name; }
    QStringList Entries() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
};

TEST_F(FileBytes, WritesAndReadsBackEveryByte) {
    QByteArray bytes;
    for (int i = 0; i < 300000; ++i)
        bytes += char(i % 251);
    WriteFileAtomically(Path("data.bin"), bytes);
    EXPECT_EQ(ReadFileBytes(Path("data.bin"), 1 << 20), bytes);
    WriteFileAtomically(Path("data.bin"), "short");
    EXPECT_EQ(ReadFileBytes(Path("data.bin"), 1 << 20), QByteArray("short"));
    WriteFileAtomically(Path("data.bin"), {});
    EXPECT_EQ(ReadFileBytes(Path("data.bin"), 1 << 20), QByteArray());
    EXPECT_EQ(Entries(), QStringList{"data.bin"}); // no temporary file left behind
}

TEST_F(FileBytes, ReplacingKeepsPermissionsAndSymbolicLinks) {
    testsupport::WriteBytes(Path("real.ini"), "old");
    ASSERT_EQ(chmod(QFile::encodeName(Path("real.ini")).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(Path("real.ini"), Path("link.ini")));

    WriteFileAtomically(Path("link.ini"), "new");

    EXPECT_TRUE(QFileInfo(Path("link.ini")).isSymLink());
    EXPECT_EQ(testsupport::ReadBytes(Path("real.ini")), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(Path("real.ini")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(FileBytes, FailedWriteLeavesTheOldFileAndNoLeftovers) {
    testsupport::WriteBytes(Path("keep.txt"), "the old content");
    {
        FileSizeLimit limit(8);
        try {
            WriteFileAtomically(Path("keep.txt"), QByteArray(4096, 'x'));
            FAIL() << "the write should have failed";
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(Path("keep.txt"))) << e.what();
            EXPECT_TRUE(e.Message().contains("large")) << e.what(); // the system's reason: EFBIG
        }
    }
    EXPECT_EQ(testsupport::ReadBytes(Path("keep.txt")), QByteArray("the old content"));
    EXPECT_EQ(Entries(), QStringList{"keep.txt"});
}

struct BadPathCase {
    const char* name;
    const char* relativePath; // below the temporary folder, which holds a file "plain" and a folder "folder"
};

void PrintTo(const BadPathCase& c, std::ostream* os) {
    *os << c.name;
}

const BadPathCase badPaths[] = {
    {"folder replaced by a file", "plain/target.txt"},
    {"target is a folder", "folder"},
    {"missing folder", "nowhere/target.txt"},
};

class BadPaths : public ::testing::TestWithParam<BadPathCase> {};

TEST_P(BadPaths, RaiseWithPathAndReasonAndChangeNothing) {
    QTemporaryDir dir;
    testsupport::WriteBytes(dir.path() + "/plain", "plain file");
    QDir(dir.path()).mkdir("folder");
    const QString path = dir.path() + "/" + GetParam().relativePath;

    for (int pass = 0; pass < 2; ++pass) {
        try {
            if (pass == 0)
                WriteFileAtomically(path, "bytes");
            else
                ReadFileBytes(path, 1 << 20);
            ADD_FAILURE() << "pass " << pass << " should have failed";
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(path)) << e.what();
            EXPECT_TRUE(e.Message().contains(": ")) << e.what();
        }
    }
    EXPECT_EQ(testsupport::ReadBytes(dir.path() + "/plain"), QByteArray("plain file"));
    EXPECT_TRUE(QFileInfo(dir.path() + "/folder").isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"folder", "plain"}));
}

INSTANTIATE_TEST_SUITE_P(Paths, BadPaths, ::testing::ValuesIn(badPaths));

// Something other than a file standing where a file is read: a pipe would block the reader for
// ever, a device would feed it without end.
class NotAFile : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::MakeFifo(Path("pipe"));
        ASSERT_TRUE(QFile::link("/dev/zero", Path("zero")));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(Path("socket"));
        ASSERT_LT(size_t(name.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socketFd = fd;
    }
    void TearDown() override {
        if (socketFd >= 0)
            ::close(socketFd);
    }
    QString Path(const QString& name) const { return dir.path() + "/" + name; }

    QTemporaryDir dir;
    int socketFd = -1;
};

TEST_F(NotAFile, IsRefusedWithoutWaiting) {
    for (const char* name : {"pipe", "zero", "socket"}) {
        const QString path = Path(name);
        testsupport::PipeWatchdog watchdog(Path("pipe"));
        try {
            ReadFileBytes(path, 1 << 20);
            ADD_FAILURE() << name << " was read as a file";
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(path)) << e.what();
        }
        EXPECT_FALSE(watchdog.Fired()) << name << ": the read waited for a writer";
    }
}

// What a write cut off by kill -9 leaves: its temporary file beside the target.
class LeftoverTemporaryFiles : public FileBytes {
protected:
    void Leave(const QString& name, std::chrono::seconds age) {
        testsupport::WriteBytes(Path(name), "cut off");
        const timespec then{time(nullptr) - age.count(), 0};
        const timespec times[2] = {then, then};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(Path(name)).constData(), times, 0), 0);
    }
};

// The folder holds the writer's own files: list.ini, conf.ini and common.ini.
bool OwnSettingsFile(const QString& name) {
    return name == "list.ini" || name == "conf.ini" || name == "common.ini";
}

TEST_F(LeftoverTemporaryFiles, OnlyStaleOnesOfTheWritersExactNamingGo) {
    using namespace std::chrono_literals;
    testsupport::WriteBytes(Path("list.ini"), "[1]");
    const QStringList gone = {"list.ini.tmp1z2y3x", "conf.ini.tmp0", "common.ini.tmpzz",
                              "list.ini.tmp1z141z3"}; // the largest 32-bit suffix
    for (const QString& name : gone)
        Leave(name, 3600s);
    // Look-alikes stay, however old: the user's own files, or names no writer of ours makes.
    const QStringList lookAlikes = {
        "My notes.tmpl",        // a user's file
        "backup.tmp2023",       // a suffix of the right form, on a file the writer never writes
        "mine.tmpfile",         // the mark, not the suffix
        "list.ini.tmpLIVE",     // upper case
        "list.ini.tmp",         // no suffix
        "list.ini.tmp01",       // a leading zero
        "list.ini.tmp1z141z4",  // one past 32 bits
        "list.ini.tmp12345678", // eight digits
        "List.ini.tmp5",        // another file's name
        "old list.ini.tmp5",    // another file's name
        "list.ini.tmp5.bak",    // something after the suffix
        "list.ini.tmp-5",       // a sign
        ".tmp5",                // no name before the mark
    };
    for (const QString& name : lookAlikes)
        Leave(name, 3600s);
    Leave("list.ini.tmp7a7a", 0s); // a write that may still go on
    QDir(dir.path()).mkdir("list.ini.tmp1");
    // A link of the writer's naming is not a file it made: neither it nor what it names goes.
    Leave("photo.jpg", 3600s);
    ASSERT_TRUE(QFile::link(Path("photo.jpg"), Path("list.ini.tmp9")));
    // A writer in another process holds its file however long the write takes.
    Leave("common.ini.tmpheld", 3600s);
    const int held = ::open(QFile::encodeName(Path("common.ini.tmpheld")).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    EXPECT_EQ(RemoveStaleTemporaryFiles(dir.path(), OwnSettingsFile), gone.size());
    ::close(held);

    QStringList stay = lookAlikes + QStringList{"list.ini",  "list.ini.tmp7a7a", "list.ini.tmp1",
                                                "photo.jpg", "list.ini.tmp9",    "common.ini.tmpheld"};
    QStringList entries =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    stay.sort();
    entries.sort();
    EXPECT_EQ(entries.join(" | ").toStdString(), stay.join(" | ").toStdString());
    EXPECT_EQ(RemoveStaleTemporaryFiles(dir.path() + "/missing", OwnSettingsFile), 0);
}

TEST_F(LeftoverTemporaryFiles, FilesTheFolderDoesNotOwnStayEvenInTheWritersNaming) {
    using namespace std::chrono_literals;
    Leave("1.lst.tmp5", 3600s);
    Leave("list.ini.tmp5", 3600s);
    EXPECT_EQ(
        RemoveStaleTemporaryFiles(dir.path(), [](const QString& name) { return name.endsWith(".lst"); }), 1);
    EXPECT_EQ(Entries(), QStringList{"list.ini.tmp5"});
}

struct TemporaryNameCase {
    const char* name;
    const char* target; // '' when the name is not one the writer makes
};

TEST(TemporaryFileTarget, OnlyTheWritersExactForm) {
    const TemporaryNameCase cases[] = {
        {"list.ini.tmp0", "list.ini"},
        {"list.ini.tmp1z141z3", "list.ini"},
        {"a b.lst.tmpzz", "a b.lst"},
        {"x.tmp5.tmp6", "x.tmp5"},
        {"list.ini.tmp1z141z4", ""},
        {"list.ini.tmp00", ""},
        {"list.ini.tmpA", ""},
        {"list.ini.tmp", ""},
        {"list.ini", ""},
        {".tmp5", ""},
        {"backup.tmp2023.txt", ""},
        {"list.ini.tmp12345678", ""},
    };
    for (const TemporaryNameCase& c : cases)
        EXPECT_EQ(TemporaryFileTarget(c.name), QString(c.target)) << c.name;
}

// The writer's temporary file as the folder's change events show it: its lock is the open
// descriptor, so the file must be renamed before it is closed.
TEST_F(FileBytes, TheWriterHoldsItsLockUntilTheRename) {
    testsupport::WriteBytes(Path("list.ini"), "old");
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(),
                                IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO),
              0);
    WriteFileAtomically(Path("list.ini"), "new");

    QStringList events;
    QString temporary;
    alignas(inotify_event) char buffer[8192];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            const QString name = event->len ? QFile::decodeName(event->name) : QString();
            if (event->mask & IN_MOVED_FROM) {
                events << "renamed";
                temporary = name;
            } else if (event->mask & IN_CLOSE_WRITE) {
                events << "closed";
            }
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(events, QStringList({"renamed", "closed"}));
    EXPECT_EQ(TemporaryFileTarget(temporary), "list.ini") << temporary.toStdString();
    EXPECT_EQ(testsupport::ReadBytes(Path("list.ini")), QByteArray("new"));
}

} // namespace

namespace {

// Files past a reader's bound: a sparse file claims gigabytes without taking them on disk, and a
// file of /proc reports no size at all and still has bytes to read.
struct BoundCase {
    const char* name;
    qint64 size; // of the sparse file made; -1: /proc/self/status
    qint64 maxSize;
    bool read;
};

void PrintTo(const BoundCase& c, std::ostream* os) {
    *os << c.name;
}

const BoundCase boundCases[] = {
    {"exactly at the bound", 4096, 4096, true},
    {"one byte past it", 4097, 4096, false},
    {"empty", 0, 0, true},
    {"3 GB sparse against 16 MiB", qint64(3) << 30, qint64(16) << 20, false},
    {"no size reported, more bytes than the bound", -1, 16, false},
};

class ReadBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(ReadBound, LargerFileIsRefusedNamingItAndLeftAsItIs) {
    const BoundCase& c = GetParam();
    QTemporaryDir dir;
    QString path = QStringLiteral("/proc/self/status");
    if (c.size >= 0) {
        path = dir.filePath("big.ini");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(c.size)) << "the file system takes no sparse file of this size";
        file.close();
    }
    if (c.read) {
        EXPECT_EQ(ReadFileBytes(path, c.maxSize).size(), c.size);
        EXPECT_NO_THROW(RefuseFileLargerThan(path, c.maxSize));
        return;
    }
    try {
        ReadFileBytes(path, c.maxSize);
        ADD_FAILURE() << "read past the bound";
    } catch (const EFileTooLarge& e) {
        EXPECT_TRUE(e.Message().contains("\"" + path + "\"")) << e.what();
        EXPECT_TRUE(e.Message().contains("too large")) << e.what();
    }
    if (c.size >= 0) {
        EXPECT_THROW(RefuseFileLargerThan(path, c.maxSize), EFileTooLarge);
        EXPECT_EQ(QFileInfo(path).size(), c.size);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReadBound, ::testing::ValuesIn(boundCases));

TEST(RefuseFileLargerThan, MissingFilesAndFoldersPass) {
    QTemporaryDir dir;
    EXPECT_NO_THROW(RefuseFileLargerThan(dir.filePath("missing"), 0));
    EXPECT_NO_THROW(RefuseFileLargerThan(dir.path(), 0));
    EXPECT_NO_THROW(RefuseFileLargerThan(QString(), 0));
}

} // namespace
