/*
 * Tests the shell helpers: moving items to the trash under the user data folder, writing and
 * removing the autostart desktop entry, launching programs or opening files, the argument form of
 * paths, and lowering process priority. The entry is checked by a small independent parser of
 * desktop-entry escapes and Exec quoting, plus the system validator when it is installed. Opener
 * captures what would be handed to the desktop for opening. The priority test runs in a child copy
 * of this binary, because a lowered priority cannot be raised again.
 */
#include "Shell.h"

#include "ChildProcess.h"
#include "DataFolders.h"
#include "Exceptions.h"
#include "ScopedEnv.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// Polls until the condition holds; started programs run on their own.
template <typename Condition> bool WaitUntil(Condition condition, int timeoutMs = 20000) {
    // Checks the condition before the deadline, so a condition that already holds returns at once.
    // Otherwise it polls every 10 ms and returns false after the timeout, 20 s by default.
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The home trash, whose files/ and info/ subfolders the tests read.
QString TrashFolder() {
    return datafolders::UserDataHome() + "/Trash";
}

class MoveToTrash : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Writes the bytes at a path relative to the fixture's temporary folder and returns the full
    // path.
    QString Make(const QString& relative, const QByteArray& bytes) {
        const QString path = dir.filePath(relative);
        testsupport::WriteBytes(path, bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(MoveToTrash, FileGoesToTheHomeTrashWithItsInfo) {
    const QString path = Make("holiday-photo.jpg", "picture bytes");
    ASSERT_TRUE(shell::MoveToTrash(path));
    EXPECT_FALSE(QFileInfo::exists(path));
    // The content must arrive unchanged under files/, and a matching .trashinfo file must appear
    // under info/.
    EXPECT_EQ(testsupport::ReadBytes(TrashFolder() + "/files/holiday-photo.jpg"), "picture bytes");
    const QString info =
        QString::fromUtf8(testsupport::ReadBytes(TrashFolder() + "/info/holiday-photo.jpg.trashinfo"));
    EXPECT_TRUE(info.startsWith("[Trash Info]")) << info.toStdString();
    EXPECT_TRUE(info.contains("DeletionDate=")) << info.toStdString();
    EXPECT_TRUE(info.contains("holiday-photo.jpg")) << info.toStdString();
}

TEST_F(MoveToTrash, FolderGoesWithEverythingInIt) {
    Make("cache/a.jpg", "a");
    Make("cache/sub/b.jpg", "b");
    // The trailing '/' must not stop the folder from being found or make it look like a different
    // name.
    ASSERT_TRUE(shell::MoveToTrash(dir.filePath("cache") + "/"))
        << "a trailing separator names the same folder";
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("cache")));
    EXPECT_EQ(testsupport::ReadBytes(TrashFolder() + "/files/cache/a.jpg"), "a");
    EXPECT_EQ(testsupport::ReadBytes(TrashFolder() + "/files/cache/sub/b.jpg"), "b");
    EXPECT_TRUE(QFileInfo::exists(TrashFolder() + "/info/cache.trashinfo"));
}

// The second item must get a different name in the trash. The test collects anything matching
// "twice*" and sorts the contents, so it does not depend on which copy got the changed name.
TEST_F(MoveToTrash, SameNameTwiceKeepsBoth) {
    ASSERT_TRUE(shell::MoveToTrash(Make("twice.txt", "first")));
    ASSERT_TRUE(shell::MoveToTrash(Make("twice.txt", "second")));
    QStringList contents;
    for (const QString& name : QDir(TrashFolder() + "/files").entryList({"twice*"}, QDir::Files))
        contents << QString::fromUtf8(testsupport::ReadBytes(TrashFolder() + "/files/" + name));
    contents.sort();
    EXPECT_EQ(contents, QStringList({"first", "second"}));
}

TEST_F(MoveToTrash, PathLongerThanAnyFixedBuffer) {
    QString relative;
    // Each step adds 41 characters, so a temporary path of about 20 characters needs 10 levels
    // before it passes 400.
    while (dir.filePath(relative).size() < 400)
        relative += QString(40, QChar('d')) + "/";
    const QString path = Make(relative + "deep.txt", "deep");
    ASSERT_GT(path.size(), 400);
    // section('/', 0, 0) picks the first folder, so the whole deep tree is trashed in one move.
    ASSERT_TRUE(shell::MoveToTrash(dir.filePath(relative.section('/', 0, 0))));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// XDG_DATA_HOME points at a folder that does not exist yet. The trash must be created there, and
// nothing must land relative to the working folder.
TEST_F(MoveToTrash, MissingTrashFolderIsCreatedNotReplacedByTheWorkingFolder) {
    const QString dataHome = dir.filePath("fresh/data");
    ScopedEnv env("XDG_DATA_HOME", dataHome.toLocal8Bit());
    const QString path = Make("item.txt", "x");
    ASSERT_TRUE(shell::MoveToTrash(path));
    EXPECT_EQ(testsupport::ReadBytes(dataHome + "/Trash/files/item.txt"), "x");
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/files/item.txt"));
}

struct UnusableTrash {
    const char* label;
    // Builds the XDG_DATA_HOME value from the test's temporary folder.
    QByteArray (*dataHome)(const QTemporaryDir&);
};

void PrintTo(const UnusableTrash& c, std::ostream* os) {
    *os << c.label;
}

// These cases give a data folder that is a file, one below a file, and a relative value. Each must
// make the move fail.
const UnusableTrash unusableTrashes[] = {
    {"data home is a file",
     [](const QTemporaryDir& d) {
         return (d.filePath("plainfile")).toLocal8Bit();
     }},
    {"data home below a file",
     [](const QTemporaryDir& d) {
         return (d.filePath("plainfile/data")).toLocal8Bit();
     }},
    {"relative data home",
     [](const QTemporaryDir&) {
         return QByteArray("relative/data");
     }},
};

class MoveToTrashUnusable : public ::testing::TestWithParam<UnusableTrash> {};

// HOME points into the temporary folder so that no fallback can reach the real home. The working
// folder is switched to an empty one so that anything created relative to it shows up in the final
// emptiness check.
TEST_P(MoveToTrashUnusable, FailsAndLeavesTheItemWhereItWas) {
    QTemporaryDir dir;
    testsupport::WriteBytes(dir.filePath("plainfile"), "not a folder");
    testsupport::WriteBytes(dir.filePath("keep/item.txt"), "keep me");
    QTemporaryDir work;
    const QString oldWork = QDir::currentPath();
    QDir::setCurrent(work.path());
    {
        // Scoped inside the block, so both variables are restored before the results are checked.
        ScopedEnv home("HOME", dir.filePath("home").toLocal8Bit());
        ScopedEnv env("XDG_DATA_HOME", GetParam().dataHome(dir));
        EXPECT_FALSE(shell::MoveToTrash(dir.filePath("keep/item.txt")));
        EXPECT_FALSE(shell::MoveToTrash(dir.filePath("keep")));
    }
    QDir::setCurrent(oldWork);
    EXPECT_EQ(testsupport::ReadBytes(dir.filePath("keep/item.txt")), "keep me");
    EXPECT_EQ(testsupport::ReadBytes(dir.filePath("plainfile")), "not a folder");
    // Hidden is included so that a created dot file also counts.
    EXPECT_TRUE(QDir(work.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

INSTANTIATE_TEST_SUITE_P(Folders, MoveToTrashUnusable, ::testing::ValuesIn(unusableTrashes));

// A missing file and an empty path both fail.
TEST(MoveToTrashMissing, NothingToMoveFails) {
    QTemporaryDir dir;
    EXPECT_FALSE(shell::MoveToTrash(dir.filePath("no-such-file")));
    EXPECT_FALSE(shell::MoveToTrash(QString()));
}

// Reads one string key of a desktop entry the way the entry format defines its escapes.
QString DesktopValue(const QString& entry, const QString& key) {
    // Uses the first line that starts with "key=". Lines are split on '\n' only, so a CRLF entry
    // would keep its '\r'. A missing key returns the same empty string as an empty value.
    for (const QString& line : entry.split('\n')) {
        if (!line.startsWith(key + "="))
            continue;
        const QString raw = line.mid(key.size() + 1);
        QString value;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // \s, \n, \t and \r map to their characters, and any other escaped character is kept
            // as it is. For example "a\sb\\c" becomes "a b\c". A trailing lone backslash is kept
            // literally.
            if (raw[i] == '\\' && i + 1 < raw.size()) {
                const QChar n = raw[++i];
                value += n == 's'   ? QChar(' ')
                         : n == 'n' ? QChar('\n')
                         : n == 't' ? QChar('\t')
                         : n == 'r' ? QChar('\r')
                                    : n;
            } else {
                value += raw[i];
            }
        }
        return value;
    }
    return {};
}

// Splits an Exec value into arguments: double quotes group, and inside them a backslash takes
// the next character literally; "%%" is a literal "%".
QStringList ExecArguments(const QString& exec) {
    // `any` records that quotes were seen, so "" still yields an empty argument while runs of
    // blanks yield none. For example `"a b" c%%d` gives ["a b", "c%d"]. Outside quotes a backslash
    // is an ordinary character.
    QStringList args;
    QString current;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted && c == '\\' && i + 1 < exec.size()) {
            current += exec[++i];
        } else if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
            current += '%';
            ++i;
        } else if (c == ' ' && !quoted) {
            if (any || !current.isEmpty())
                args << current;
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.isEmpty())
        args << current;
    return args;
}

struct ProgramPathCase {
    const char* label;
    const char* path;
};

void PrintTo(const ProgramPathCase& c, std::ostream* os) {
    *os << c.label;
}

// Each path needs different quoting: blanks, '$', '`' and '"', a backslash, '%', and UTF-8
// letters.
const ProgramPathCase programPaths[] = {
    {"plain", "/opt/glimmora/glimmora"},
    {"blanks", "/home/ann/My Programs/glimmora"},
    {"shell characters", "/home/ann/$HOME `x` \"q\"/glimmora"},
    {"backslash", "/home/ann/back\\slash/glimmora"},
    {"percent", "/home/ann/100%u/glimmora"},
    {"non-ASCII", "/home/ann/Bilder \xc3\xa4\xc3\xb6/glimmora"},
};

class AutostartEntry : public ::testing::TestWithParam<ProgramPathCase> {
protected:
    // Removes the entry, so each case starts without the previous case's file.
    void TearDown() override { shell::RemoveAutostartEntry(); }
};

// The Exec value passes through two layers, string escapes and then Exec quoting. Undoing both
// must give back the single original path.
TEST_P(AutostartEntry, ExecStartsExactlyThatProgram) {
    const QString program = QString::fromUtf8(GetParam().path);
    ASSERT_NO_THROW(shell::WriteAutostartEntry(program));
    const QString path = shell::AutostartEntryPath();
    EXPECT_EQ(path, datafolders::ConfigHome() + "/autostart/glimmora.desktop");
    const QString entry = QString::fromUtf8(testsupport::ReadBytes(path));
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n")) << entry.toStdString();
    EXPECT_EQ(DesktopValue(entry, "Type"), "Application");
    EXPECT_FALSE(DesktopValue(entry, "Name").isEmpty());
    const QString exec = DesktopValue(entry, "Exec");
    EXPECT_TRUE(exec.startsWith('"') && exec.endsWith('"')) << exec.toStdString();
    EXPECT_EQ(ExecArguments(exec), QStringList{program}) << exec.toStdString();
    // The desktop's own checker, where it is installed, reads the entry as the session will.
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    // The validator is optional. Without it, only the checks above apply.
    if (!validator.isEmpty()) {
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(validator, {path});
        ASSERT_TRUE(check.waitForFinished(20000));
        const QString output = QString::fromUtf8(check.readAll());
        EXPECT_EQ(check.exitCode(), 0) << output.toStdString();
        EXPECT_FALSE(output.contains("error")) << output.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, AutostartEntry, ::testing::ValuesIn(programPaths));

// Writing again replaces the entry in place, leaving one Exec line. Removing twice must not fail.
TEST(Autostart, WrittenAgainReplacedThenRemoved) {
    ASSERT_NO_THROW(shell::WriteAutostartEntry("/old/glimmora"));
    ASSERT_NO_THROW(shell::WriteAutostartEntry("/new/glimmora"));
    const QString entry = QString::fromUtf8(testsupport::ReadBytes(shell::AutostartEntryPath()));
    EXPECT_EQ(entry.count("Exec="), 1);
    EXPECT_TRUE(entry.contains("Exec=\"/new/glimmora\""));
    EXPECT_EQ(QDir(QFileInfo(shell::AutostartEntryPath()).absolutePath()).entryList(QDir::Files),
              QStringList{"glimmora.desktop"})
        << "no temporary files are left behind";
    shell::RemoveAutostartEntry();
    EXPECT_FALSE(QFileInfo::exists(shell::AutostartEntryPath()));
    shell::RemoveAutostartEntry(); // removing what is not there is no error
}

// An entry that cannot be written or removed is said, with the entry's path and the reason; what
// stood there stays as it was.
struct AutostartFailureCase {
    const char* label;
    // True calls SetAutostart to write the entry, false calls it to remove the entry.
    bool on;
    // Sets the config folder up to fail; returns what must stay as it was.
    std::function<QString(const QString& root)> arrange;
};
void PrintTo(const AutostartFailureCase& c, std::ostream* os) {
    *os << c.label;
}

class AutostartFailure : public ::testing::TestWithParam<AutostartFailureCase> {};

// The folder is arranged before XDG_CONFIG_HOME is set. The error must name "autostart" and the
// config folder, and the kept file must be unchanged byte for byte.
TEST_P(AutostartFailure, IsRaisedNotSwallowed) {
    const AutostartFailureCase& c = GetParam();
    QTemporaryDir dir;
    const QString keep = c.arrange(dir.path());
    ScopedEnv env("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    const auto before = testsupport::ReadBytes(keep);
    try {
        shell::SetAutostart(c.on, "/opt/glimmora/glimmora");
        ADD_FAILURE() << "the failure was swallowed";
    } catch (const EInOutError& error) {
        EXPECT_TRUE(error.Message().contains("autostart")) << error.what();
        EXPECT_TRUE(error.Message().contains(dir.filePath("config"))) << error.what();
    }
    EXPECT_EQ(testsupport::ReadBytes(keep), before);
}

// The first three cases make writing impossible. The last has a folder where the entry should be,
// which removal must refuse to delete along with its contents.
const AutostartFailureCase autostartFailures[] = {
    {"write: the config folder is a file", true,
     [](const QString& root) {
         testsupport::WriteBytes(root + "/config", "a file, not a folder");
         return root + "/config";
     }},
    {"write: the autostart folder is a file", true,
     [](const QString& root) {
         testsupport::WriteBytes(root + "/config/autostart", "a file, not a folder");
         return root + "/config/autostart";
     }},
    {"write: a folder where the entry goes", true,
     [](const QString& root) {
         testsupport::WriteBytes(root + "/config/autostart/glimmora.desktop/inside", "kept");
         return root + "/config/autostart/glimmora.desktop/inside";
     }},
    {"remove: a folder where the entry goes", false,
     [](const QString& root) {
         testsupport::WriteBytes(root + "/config/autostart/glimmora.desktop/inside", "kept");
         return root + "/config/autostart/glimmora.desktop/inside";
     }},
};
INSTANTIATE_TEST_SUITE_P(Table, AutostartFailure, ::testing::ValuesIn(autostartFailures));

// With nothing at the entry's path, whether the config folder is a file or does not exist, removal
// is not an error. This differs from the failure case, where something stands there and cannot be
// removed.
TEST(Autostart, RemovingWhatIsNotThereIsNoError) {
    QTemporaryDir dir;
    testsupport::WriteBytes(dir.filePath("config"), "a file, not a folder");
    ScopedEnv env("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    EXPECT_NO_THROW(shell::SetAutostart(false, "/opt/glimmora/glimmora"));
    ScopedEnv other("XDG_CONFIG_HOME", dir.filePath("empty").toLocal8Bit());
    EXPECT_NO_THROW(shell::SetAutostart(false, "/opt/glimmora/glimmora"));
}

TEST(Autostart, SwitchedOnWritesSwitchedOffRemoves) {
    shell::SetAutostart(true, "/opt/glimmora/glimmora");
    EXPECT_TRUE(QString::fromUtf8(testsupport::ReadBytes(shell::AutostartEntryPath()))
                    .contains("Exec=\"/opt/glimmora/glimmora\"\n"));
    shell::SetAutostart(false, "/opt/glimmora/glimmora");
    EXPECT_FALSE(QFileInfo::exists(shell::AutostartEntryPath()));
    shell::SetAutostart(false, "/opt/glimmora/glimmora");
    EXPECT_FALSE(QFileInfo::exists(shell::AutostartEntryPath()));
}

TEST(Launch, ProgramWithParametersRunsInTheFolder) {
    QTemporaryDir dir;
    // The parameters string is split with its quotes, so sh gets "-c" and "pwd > where.txt" as two
    // arguments.
    shell::Launch("/bin/sh", "-c \"pwd > where.txt\"", dir.path());
    // The program runs on its own, so the test waits for the trailing newline pwd writes before
    // reading.
    ASSERT_TRUE(WaitUntil([&] { return testsupport::ReadBytes(dir.filePath("where.txt")).endsWith("\n"); }));
    // Compared with the canonical path, because the folder the program runs in may differ from
    // dir.path() by symbolic links.
    EXPECT_EQ(testsupport::ReadBytes(dir.filePath("where.txt")).trimmed(),
              QFileInfo(dir.path()).canonicalFilePath().toLocal8Bit());
}

TEST(Launch, RelativeProgramIsFoundInTheFolder) {
    QTemporaryDir dir;
    // The script prints each argument followed by '|', so "one \"two words\"" must give "one|two
    // words|".
    testsupport::WriteBytes(dir.filePath("tool.sh"), "#!/bin/sh\nprintf '%s|' \"$@\" > args.txt\n");
    // Owner-only execute permission is enough for the launch to run the script.
    QFile::setPermissions(dir.filePath("tool.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    shell::Launch("tool.sh", "one \"two words\"", dir.path());
    ASSERT_TRUE(WaitUntil([&] { return testsupport::ReadBytes(dir.filePath("args.txt")).endsWith("|"); }));
    EXPECT_EQ(testsupport::ReadBytes(dir.filePath("args.txt")), "one|two words|");
}

// Catches what the desktop would be asked to open.
class Opener : public QObject {
    Q_OBJECT
public:
    // Registers this object's Open as the handler for each scheme. The destructor unregisters it,
    // so no handler outlives the object.
    Opener() {
        for (const char* scheme : Schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    ~Opener() override {
        for (const char* scheme : Schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    Q_INVOKABLE void Open(const QUrl& url) { opened << url; }
    QList<QUrl> opened;

private:
    static constexpr const char* Schemes[] = {"file", "http", "https"};
};

// Names beginning with a dash that exist in the folder open as absolute file URLs. Names that do
// not exist, or have no folder to be found in, open nothing. A fresh Opener per case starts each
// case with an empty list.
TEST(Launch, NamesBeginningWithADashOpenAsFilesOrNotAtAll) {
    QTemporaryDir dir;
    testsupport::WriteBytes(dir.filePath("-stylesheet=red.jpg"), "x");
    testsupport::WriteBytes(dir.filePath("--help"), "x");
    const struct {
        const char* file;
        const char* folder; // "dir": the temporary folder
        QString opened;     // '' nothing
    } cases[] = {
        {"-stylesheet=red.jpg", "dir", QUrl::fromLocalFile(dir.filePath("-stylesheet=red.jpg")).toString()},
        {"--help", "dir", QUrl::fromLocalFile(dir.filePath("--help")).toString()},
        {"--version", "dir", {}},
        {"-platform", "", {}},
        {"-", "", {}},
    };
    for (const auto& c : cases) {
        Opener opener;
        shell::Launch(QString::fromUtf8(c.file), {},
                      QString::fromUtf8(c.folder) == "dir" ? dir.path() : QString());
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(opener.opened.isEmpty()) << c.file;
            continue;
        }
        ASSERT_EQ(opener.opened.size(), 1) << c.file;
        EXPECT_EQ(opener.opened.front().toString(), c.opened);
        // The encoded URL never begins with '-', so the opener cannot mistake it for an option.
        EXPECT_FALSE(opener.opened.front().toEncoded().startsWith('-'));
    }
}

// A relative path that starts with '-' gets "./" in front. Absolute paths, a dash in the middle,
// an empty path and URLs are returned unchanged.
TEST(PathArgument, ADashFirstGetsTheFolderBeforeIt) {
    const struct {
        const char* path;
        const char* argument;
    } cases[] = {
        {"-stylesheet=red.script", "./-stylesheet=red.script"},
        {"--", "./--"},
        {"-", "./-"},
        {"/p/-a.script", "/p/-a.script"},
        {"a-b.script", "a-b.script"},
        {"", ""},
        {"http://h/-x", "http://h/-x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::PathArgument(QString::fromUtf8(c.path)), QString::fromUtf8(c.argument)) << c.path;
}

// Runs in a second process: lowering the priority cannot be undone, so the test process keeps its own.
TEST(ShellChild, IdlePriorityReachesEveryThread) {
    if (!childprocess::IsChild())
        GTEST_SKIP() << "runs only as the second process of Shell.SetIdlePriority*";
    // The early thread exists before SetIdlePriority. The late thread is created after it. Both
    // report by thread id, since on Linux getpriority with a thread id reads that thread's own
    // nice value.
    std::atomic<pid_t> earlyId{0};
    std::atomic<bool> done{false};
    std::thread early([&] {
        earlyId = static_cast<pid_t>(::syscall(SYS_gettid));
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    // Waits until the early thread has published its id, so it is certainly running before the
    // priority changes.
    while (earlyId == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    shell::SetIdlePriority();

    // -100 lies outside the nice range of -20 to 19, so a value that was never read would show.
    int lateNice = -100;
    std::thread late(
        [&] { lateNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid))); });
    late.join();
    const int mainNice = ::getpriority(PRIO_PROCESS, 0);
    const int earlyNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(earlyId.load()));
    done = true;
    early.join();
    // Printed for the parent, which checks the line, because the child itself makes no assertions
    // on the values.
    std::cout << "nice main=" << mainNice << " early=" << earlyNice << " late=" << lateNice << std::endl;
}

TEST(Shell, SetIdlePriorityLowersEveryThreadOfTheProcess) {
    QProcess child;
    childprocess::Start(child, "ShellChild.IdlePriorityReachesEveryThread");
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // 19 is the highest nice value. The main thread, a thread started before the call and one
    // started after must all have it.
    EXPECT_TRUE(output.contains("nice main=19 early=19 late=19")) << output.toStdString();
}

} // namespace

#include "ShellTest.moc"
