/*
 * Tests a lock named either by a string, placed in the runtime folder or in the temporary folder
 * with a per-user suffix, or by an explicit file path. A path lock is the file itself, so a path
 * through a symbolic link meets the same lock. A lock file that cannot be made or opened gives
 * Failed with a reason, not a wait. The cross-process tests start this same test binary as a child
 * that runs NamedMutexChild, pass it the runtime folder and lock name through environment
 * variables, and wait for its "lock-held" line before probing.
 */
#include "NamedMutex.h"

#include "ChildProcess.h"
#include "DataFolders.h"
#include "ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names of the environment variables through which the parent hands the child its runtime folder
// and lock name.
const QString childLockFolder = QStringLiteral("GLIMMORA_TEST_LOCK_FOLDER");
const QString childLockName = QStringLiteral("GLIMMORA_TEST_LOCK_NAME");

// HeldElsewhere reports true while this process holds the lock, so "elsewhere" covers other
// objects in the same process too. A second object with the same name is refused.
TEST(NamedMutex, HeldUntilTheObjectGoes) {
    const QString name = QStringLiteral("GlimmoraMutex");
    EXPECT_FALSE(TNamedMutex::HeldElsewhere(name));
    {
        TNamedMutex mutex(name);
        EXPECT_FALSE(mutex.IsHeld());
        ASSERT_TRUE(mutex.Acquire());
        EXPECT_TRUE(mutex.IsHeld());
        EXPECT_TRUE(mutex.Acquire()) << "taking a lock one already holds succeeds";
        EXPECT_EQ(QFileInfo(mutex.Path()).absolutePath(), datafolders::RuntimeDir());
        EXPECT_TRUE(TNamedMutex::HeldElsewhere(name));
        EXPECT_TRUE(TNamedMutex::HeldElsewhere(name)) << "asking must not take or drop the lock";

        TNamedMutex second(name);
        EXPECT_FALSE(second.Acquire());
        EXPECT_FALSE(second.IsHeld());
        EXPECT_FALSE(TNamedMutex::HeldElsewhere(QStringLiteral("OtherMutex")));
    }
    // Destroying the holder releases the lock, so a fresh object can take it.
    EXPECT_FALSE(TNamedMutex::HeldElsewhere(name));
    TNamedMutex again(name);
    EXPECT_TRUE(again.Acquire());
}

// Asking about a name must not create its lock file as a side effect.
TEST(NamedMutex, AskingAboutAnUnknownNameLeavesNoFile) {
    const QString name = QStringLiteral("NeverTakenMutex");
    EXPECT_FALSE(TNamedMutex::HeldElsewhere(name));
    EXPECT_FALSE(QFileInfo::exists(datafolders::RuntimeDir() + "/" + name));
}

// Names containing ".." or an empty name still resolve to a file directly in the runtime folder,
// and the lock still works. Only the folder is checked, not the file name.
TEST(NamedMutex, NameCannotLeaveTheRuntimeFolder) {
    for (const QString& name : {QStringLiteral("../escape"), QStringLiteral(".."), QStringLiteral("")}) {
        TNamedMutex mutex(name);
        ASSERT_TRUE(mutex.Acquire()) << name.toStdString();
        EXPECT_EQ(QFileInfo(mutex.Path()).absolutePath(), datafolders::RuntimeDir()) << name.toStdString();
        EXPECT_TRUE(TNamedMutex::HeldElsewhere(name)) << name.toStdString();
    }
}

// With XDG_RUNTIME_DIR unset, the file goes to the temporary folder and its name ends in "-<uid>",
// so different users do not share it. The process id in the name keeps parallel test runs apart.
TEST(NamedMutex, WithoutRuntimeFolderEachUserLocksInTheTemporaryFolder) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    const QString name = QStringLiteral("GlimmoraTestMutex-%1").arg(QCoreApplication::applicationPid());
    {
        TNamedMutex mutex(name);
        ASSERT_TRUE(mutex.Acquire());
        EXPECT_EQ(QFileInfo(mutex.Path()).absolutePath(), QDir::tempPath());
        EXPECT_TRUE(QFileInfo(mutex.Path()).fileName().endsWith(QStringLiteral("-%1").arg(getuid())));
        EXPECT_TRUE(TNamedMutex::HeldElsewhere(name));
        // Removed while still held, so the shared temporary folder is not left with one file per
        // test run.
        QFile::remove(mutex.Path());
    }
}

// Only Path is read and nothing is acquired, so no file is created under the bogus folder.
TEST(NamedMutex, RuntimeFolderThatIsGoneFallsBackToTheTemporaryFolder) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray("/nonexistent/runtime"));
    TNamedMutex mutex(QStringLiteral("GlimmoraTestMutex-%1").arg(QCoreApplication::applicationPid()));
    EXPECT_EQ(QFileInfo(mutex.Path()).absolutePath(), QDir::tempPath());
}

// "link" is a symbolic link to "data". The lock taken through the real path must be seen and
// refused through the linked path.
TEST(NamedMutex, AFileLockIsTheFileWhateverPathLeadsToIt) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/data";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(folder, dir.path() + "/link"));
    const QString file = folder + "/GlimmoraMutex";
    {
        TNamedMutex mine(TNamedMutex::AtPath{file});
        ASSERT_EQ(mine.TryAcquire(), TNamedMutex::TResult::Taken);
        EXPECT_TRUE(QFileInfo(file).isFile()) << "a regular file, made for the lock";
        EXPECT_TRUE(TNamedMutex::HeldElsewhere(TNamedMutex::AtPath{dir.path() + "/link/GlimmoraMutex"}));
        TNamedMutex other(TNamedMutex::AtPath{dir.path() + "/link/GlimmoraMutex"});
        EXPECT_EQ(other.TryAcquire(), TNamedMutex::TResult::HeldByOther);
        EXPECT_TRUE(other.HeldByOther());
        EXPECT_TRUE(other.FailureReason().isEmpty());
        // Changing the runtime folder cannot affect a lock given by an explicit path.
        ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray("/nonexistent/elsewhere"));
        EXPECT_TRUE(TNamedMutex::HeldElsewhere(TNamedMutex::AtPath{file}))
            << "another runtime folder changes nothing";
    }
    // Leaving the block releases the lock. The file stays and can be locked again.
    EXPECT_FALSE(TNamedMutex::HeldElsewhere(TNamedMutex::AtPath{file}));
    TNamedMutex again(TNamedMutex::AtPath{file});
    EXPECT_EQ(again.TryAcquire(), TNamedMutex::TResult::Taken) << "the file kept from before serves again";
}

// A lock that cannot be taken for any other reason than another holder is a failure with the
// system's reason, never a lock taken, and it never waits.
struct LockFailureCase {
    // Shown as the parameter's name in test output.
    const char* label;
    // Receives the lock file's path and sets up the folder so that taking the lock fails.
    std::function<void(const QString& file)> arrange;
};
// Lets gtest print the label instead of a byte dump of the struct.
void PrintTo(const LockFailureCase& c, std::ostream* os) {
    *os << c.label;
}

class NamedMutexFailure : public ::testing::TestWithParam<LockFailureCase> {};

// Every way of failing must give the same result: Failed, neither held nor held by another, a
// non-empty reason, and Acquire returning false.
TEST_P(NamedMutexFailure, IsFailedWithAReason) {
    QTemporaryDir dir;
    // The folder is created first so that each arrange step can remove it or replace it.
    const QString file = dir.path() + "/data/GlimmoraMutex";
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/data"));
    GetParam().arrange(file);
    TNamedMutex mutex(TNamedMutex::AtPath{file});
    EXPECT_EQ(mutex.TryAcquire(), TNamedMutex::TResult::Failed);
    EXPECT_FALSE(mutex.IsHeld());
    EXPECT_FALSE(mutex.HeldByOther());
    EXPECT_FALSE(mutex.FailureReason().isEmpty());
    EXPECT_FALSE(mutex.Acquire());
}

const LockFailureCase lockFailures[] = {
    {"the folder is missing",
     [](const QString& file) {
         // Removes the folder so the lock file cannot be created.
         QDir(QFileInfo(file).absolutePath()).removeRecursively();
     }},
    {"the folder is a file",
     [](const QString& file) {
         // Replaces the folder with an empty regular file of the same name. Opening it WriteOnly
         // creates that file.
         const QString folder = QFileInfo(file).absolutePath();
         QDir(folder).removeRecursively();
         QFile f(folder);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
     }},
    {"a folder in the file's place",
     [](const QString& file) {
         // Creates a folder at the lock file's own path.
         ASSERT_TRUE(QDir().mkpath(file));
     }},
    {"a pipe in the file's place",
     [](const QString& file) {
         // Creates a named pipe with owner-only access. Opening a FIFO for reading with no writer
         // normally blocks, so this case checks that the lock fails without waiting.
         ASSERT_EQ(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
     }},
    {"a link in the file's place",
     [](const QString& file) {
         // The link points at its own folder, so following it reaches a directory and not a
         // regular file.
         ASSERT_TRUE(QFile::link(QFileInfo(file).absolutePath(), file));
     }},
};
INSTANTIATE_TEST_SUITE_P(Table, NamedMutexFailure, ::testing::ValuesIn(lockFailures));

// The second process of the cross-process test: takes the lock and keeps it until its input closes.
TEST(NamedMutexChild, HoldsLockUntilInputCloses) {
    // Run directly, this test is skipped. It only does work when started as the child.
    if (!childprocess::IsChild())
        GTEST_SKIP() << "runs only as the second process of NamedMutex.OtherProcess*";
    // Uses the parent's runtime folder so that both processes resolve the same lock file.
    ScopedEnv runtime("XDG_RUNTIME_DIR", qgetenv(childLockFolder.toLatin1().constData()));
    TNamedMutex mutex(qEnvironmentVariable(childLockName.toLatin1().constData()));
    ASSERT_TRUE(mutex.Acquire());
    // Printed only after Acquire succeeded. endl flushes, so the parent's WaitForOutput sees it at
    // once.
    std::cout << "lock-held" << std::endl;
    std::string line;
    // Reads until end of input. When the parent closes its write channel, the loop ends, the test
    // returns and the lock object releases the lock.
    while (std::getline(std::cin, line)) {
    }
}

class NamedMutexOtherProcess : public ::testing::Test {
protected:
    const QString name = QStringLiteral("GlimmoraMutex");

    // Starts the child with both variables set and blocks until it reports "lock-held". If it
    // never does, the output received so far is shown.
    void StartHolder() {
        childprocess::Start(holder, QStringLiteral("NamedMutexChild.HoldsLockUntilInputCloses"),
                            {{childLockFolder, datafolders::RuntimeDir()}, {childLockName, name}});
        QByteArray output;
        ASSERT_TRUE(childprocess::WaitForOutput(holder, "lock-held", &output)) << output.toStdString();
    }
    // Kills a child that is still running, so a failed assertion cannot leave it holding the lock
    // into later tests.
    void TearDown() override {
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished();
        }
    }

    QProcess holder;
};

// `mine` is refused while the child holds the lock, then succeeds on the same object once the
// child exits normally with code 0. The refusal does not stick.
TEST_F(NamedMutexOtherProcess, LockIsSeenAndRefusedUntilThatProcessEnds) {
    StartHolder();
    EXPECT_TRUE(TNamedMutex::HeldElsewhere(name));
    TNamedMutex mine(name);
    EXPECT_FALSE(mine.Acquire());

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_EQ(holder.exitCode(), 0) << holder.readAllStandardOutput().toStdString();
    EXPECT_FALSE(TNamedMutex::HeldElsewhere(name));
    EXPECT_TRUE(mine.Acquire());
}

// A killed child gets no chance to clean up, yet the lock is free afterwards. Holding therefore
// does not rest on the lock file merely existing.
TEST_F(NamedMutexOtherProcess, KilledProcessGivesTheLockBack) {
    StartHolder();
    EXPECT_TRUE(TNamedMutex::HeldElsewhere(name));
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_FALSE(TNamedMutex::HeldElsewhere(name));
    TNamedMutex mine(name);
    EXPECT_TRUE(mine.Acquire());
}

} // namespace
