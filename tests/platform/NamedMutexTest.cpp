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
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const QString childLockFolder = QStringLiteral("GLIMMORA_TEST_LOCK_FOLDER");
const QString childLockName = QStringLiteral("GLIMMORA_TEST_LOCK_NAME");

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
    EXPECT_FALSE(TNamedMutex::HeldElsewhere(name));
    TNamedMutex again(name);
    EXPECT_TRUE(again.Acquire());
}

TEST(NamedMutex, AskingAboutAnUnknownNameLeavesNoFile) {
    const QString name = QStringLiteral("NeverTakenMutex");
    EXPECT_FALSE(TNamedMutex::HeldElsewhere(name));
    EXPECT_FALSE(QFileInfo::exists(datafolders::RuntimeDir() + "/" + name));
}

TEST(NamedMutex, NameCannotLeaveTheRuntimeFolder) {
    for (const QString& name : {QStringLiteral("../escape"), QStringLiteral(".."), QStringLiteral("")}) {
        TNamedMutex mutex(name);
        ASSERT_TRUE(mutex.Acquire()) << name.toStdString();
        EXPECT_EQ(QFileInfo(mutex.Path()).absolutePath(), datafolders::RuntimeDir()) << name.toStdString();
        EXPECT_TRUE(TNamedMutex::HeldElsewhere(name)) << name.toStdString();
    }
}

TEST(NamedMutex, WithoutRuntimeFolderEachUserLocksInTheTemporaryFolder) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    const QString name = QStringLiteral("GlimmoraTestMutex-%1").arg(QCoreApplication::applicationPid());
    {
        TNamedMutex mutex(name);
        ASSERT_TRUE(mutex.Acquire());
        EXPECT_EQ(QFileInfo(mutex.Path()).absolutePath(), QDir::tempPath());
        EXPECT_TRUE(QFileInfo(mutex.Path()).fileName().endsWith(QStringLiteral("-%1").arg(getuid())));
        EXPECT_TRUE(TNamedMutex::HeldElsewhere(name));
        QFile::remove(mutex.Path());
    }
}

TEST(NamedMutex, RuntimeFolderThatIsGoneFallsBackToTheTemporaryFolder) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray("/nonexistent/runtime"));
    TNamedMutex mutex(QStringLiteral("GlimmoraTestMutex-%1").arg(QCoreApplication::applicationPid()));
    EXPECT_EQ(QFileInfo(mutex.Path()).absolutePath(), QDir::tempPath());
}

TEST(NamedMutex, AFolderLockIsTheFolderWhateverPathLeadsToIt) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/data";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(folder, dir.path() + "/link"));
    {
        TNamedMutex mine(TNamedMutex::OfFolder{folder});
        ASSERT_TRUE(mine.Acquire());
        EXPECT_TRUE(TNamedMutex::HeldElsewhere(TNamedMutex::OfFolder{dir.path() + "/link/"}));
        TNamedMutex other(TNamedMutex::OfFolder{dir.path() + "/link"});
        EXPECT_FALSE(other.Acquire());
        EXPECT_TRUE(other.HeldByOther());
        ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray("/nonexistent/elsewhere"));
        EXPECT_TRUE(TNamedMutex::HeldElsewhere(TNamedMutex::OfFolder{folder}))
            << "another runtime folder changes nothing";
    }
    EXPECT_FALSE(TNamedMutex::HeldElsewhere(TNamedMutex::OfFolder{folder}));
    EXPECT_TRUE(QDir(folder).isEmpty()) << "the lock leaves nothing in the folder";

    TNamedMutex missing(TNamedMutex::OfFolder{dir.path() + "/missing"});
    EXPECT_FALSE(missing.Acquire());
    EXPECT_FALSE(missing.HeldByOther()) << "a folder that is not there is no lock held by anyone";
}

// The second process of the cross-process test: takes the lock and keeps it until its input closes.
TEST(NamedMutexChild, HoldsLockUntilInputCloses) {
    if (!childprocess::IsChild())
        GTEST_SKIP() << "runs only as the second process of NamedMutex.OtherProcess*";
    ScopedEnv runtime("XDG_RUNTIME_DIR", qgetenv(childLockFolder.toLatin1().constData()));
    TNamedMutex mutex(qEnvironmentVariable(childLockName.toLatin1().constData()));
    ASSERT_TRUE(mutex.Acquire());
    std::cout << "lock-held" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
}

class NamedMutexOtherProcess : public ::testing::Test {
protected:
    const QString name = QStringLiteral("GlimmoraMutex");

    void StartHolder() {
        childprocess::Start(holder, QStringLiteral("NamedMutexChild.HoldsLockUntilInputCloses"),
                            {{childLockFolder, datafolders::RuntimeDir()}, {childLockName, name}});
        QByteArray output;
        ASSERT_TRUE(childprocess::WaitForOutput(holder, "lock-held", &output)) << output.toStdString();
    }
    void TearDown() override {
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished();
        }
    }

    QProcess holder;
};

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
