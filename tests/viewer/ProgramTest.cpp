// The built program, started as a user starts it.
#include "NamedMutex.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace {

// The program is looked for in ../bin beside the test binary's folder. SetUp skips when it is not
// executable there.
QString ProgramPath() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../bin/glimmora");
}

// Every file below the folder with its size, time and contents.
std::map<QString, QString> Snapshot(const QString& root) {
    std::map<QString, QString> files;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // A folder records only "dir" and its time. A file records its size, its time to the
        // millisecond and an MD5 of its bytes, so even a rewrite with the same bytes changes its
        // entry.
        QString state = info.isDir() ? "dir" : QString::number(info.size());
        state += " " + info.lastModified().toString(Qt::ISODateWithMs);
        if (info.isFile())
            state += " " + QCryptographicHash::hash(testsupport::ReadBytes(info.filePath()),
                                                    QCryptographicHash::Md5)
                               .toHex();
        files[info.filePath()] = state;
    }
    return files;
}

// Private folders of one user: data, cache, config and runtime, with one stored window that shows
// a picture already at its stored size, so running the program has no reason to write anything.
class Program : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo(ProgramPath()).isExecutable())
            GTEST_SKIP() << "the program is not built: " << ProgramPath().toStdString();
        for (const char* name : {"data", "cache", "config", "run"})
            QDir().mkpath(root.path() + "/" + name);
        // The runtime folder is made private to its owner, as a per-user runtime folder is
        // expected to be.
        QFile::setPermissions(root.path() + "/run",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString data = root.path() + "/data/Korvest/Glimmora/";
        QDir().mkpath(data + "Lists");
        QDir().mkpath(root.path() + "/cache/Korvest/Glimmora/Cache");
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(root.path() + "/picture.bmp", "BMP"));
        // Window 1 is stored at 320 by 240, with CRLF line ends.
        testsupport::WriteBytes(data + "list.ini", "[1]\r\nImageWidth=320\r\nImageHeight=240\r\n");
        // The list of window 1 names the one picture.
        testsupport::WriteBytes(data + "Lists/1.lst", (root.path() + "/picture.bmp\r\n").toUtf8());
        testsupport::WriteBytes(data + "conf.ini", "[Basic]\r\nFadeValue=200\r\n");
    }

    QProcessEnvironment Environment(const QString& platform) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // All four per-user locations point inside the temporary root, so the program never
        // reaches the real folders of whoever runs the test.
        env.insert("XDG_DATA_HOME", root.path() + "/data");
        env.insert("XDG_CACHE_HOME", root.path() + "/cache");
        env.insert("XDG_CONFIG_HOME", root.path() + "/config");
        env.insert("XDG_RUNTIME_DIR", root.path() + "/run");
        // The platform picks Qt's window backend. "offscreen" needs no display.
        env.insert("QT_QPA_PLATFORM", platform);
        return env;
    }
    void Launch(QProcess& process, const QString& platform, const QString& display = {},
                const QString& runtime = {}) const {
        QProcessEnvironment env = Environment(platform);
        // A display and a runtime folder replace the defaults only when given.
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        if (!runtime.isEmpty())
            env.insert("XDG_RUNTIME_DIR", runtime);
        process.setProcessEnvironment(env);
        process.start(ProgramPath(), {});
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    // Whether the instance lock of these folders is held by a running program.
    bool LockHeld() const {
        // The lock is keyed on the data folder, not the runtime folder, so a second runtime folder
        // still finds it.
        return TNamedMutex::HeldElsewhere(TNamedMutex::OfFolder{root.path() + "/data/Korvest/Glimmora"});
    }
    // Waits until the instance holds its lock. What it stores is compared with a snapshot taken
    // before it started, so nothing it might still write goes unseen.
    void WaitUntilRunning(QProcess& process) {
        QDeadlineTimer deadline(15000);
        // Polls every 50 ms for up to 15 s. If the process has already ended, the test fails at
        // once and shows the program's error output.
        while (!LockHeld()) {
            ASSERT_FALSE(deadline.hasExpired()) << "the program did not start";
            ASSERT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();
            process.waitForFinished(50);
        }
    }
    // Everything the program keeps; the lock in the runtime folder is not its data.
    std::map<QString, QString> Stored() const {
        auto files = Snapshot(root.path() + "/data");
        // The three roots are disjoint, so merge never drops a path. The runtime folder is left
        // out on purpose.
        files.merge(Snapshot(root.path() + "/cache"));
        files.merge(Snapshot(root.path() + "/config"));
        return files;
    }
    static void Stop(QProcess& process) {
        if (process.state() != QProcess::NotRunning) {
            // Killed rather than asked to quit, since only the files it left matter here. This
            // does nothing when the program has already ended.
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QTemporaryDir root;
};

TEST_F(Program, ASecondStartSaysSoAndEndsWithoutTouchingAnything) {
    // Taken before the first instance starts, so anything the first one writes would show too.
    const auto before = Stored();
    QProcess first;
    Launch(first, "offscreen");
    WaitUntilRunning(first);
    // Taken once the first instance holds its lock, so the second must leave even the runtime
    // folder as it is.
    const auto runtimeBefore = Snapshot(root.path() + "/run");

    QProcess second;
    Launch(second, "offscreen");
    // The second instance must end on its own, within 15 s, with code 0.
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("Glimmora already launched"));

    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(Snapshot(root.path() + "/run"), runtimeBefore);
    EXPECT_EQ(first.state(), QProcess::Running) << "the first instance goes on";
    EXPECT_TRUE(LockHeld());
    Stop(first);
}

TEST_F(Program, AnInstanceWithAnotherRuntimeFolderStillMeetsTheLockOfTheData) {
    const auto before = Stored();
    QProcess first;
    Launch(first, "offscreen");
    WaitUntilRunning(first);

    const QString otherRuntime = root.path() + "/run2";
    ASSERT_TRUE(QDir().mkpath(otherRuntime));
    QProcess second;
    Launch(second, "offscreen", {}, otherRuntime);
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_TRUE(second.readAllStandardError().contains("Glimmora already launched"));
    EXPECT_EQ(Stored(), before);
    Stop(first);
}

TEST_F(Program, StartUpRemovesWhatCrashedWritesLeftAndNothingElse) {
    const QString data = root.path() + "/data/Korvest/Glimmora/";
    const QString common = root.path() + "/cache/Korvest/Glimmora/";
    // The stale files are an hour old and add a ".tmp" suffix to a stored file's name. The kept
    // files are either new (the "fresh" one), a plain ".tmp" file, or a list whose name only
    // contains ".tmp".
    const QStringList stale = {data + "list.ini.tmp1k2j3h", data + "Lists/1.lst.tmp0",
                               common + "common.ini.tmpzz"};
    const QStringList kept = {data + "list.ini.tmpfresh", data + "notes.tmp", data + "Lists/x.tmpa.lst"};
    for (const QString& path : stale + kept) {
        testsupport::WriteBytes(path, "[1]\r\nImageWidth=320\r\n");
        // Every file except the "fresh" one is aged by an hour.
        if (!path.endsWith("fresh")) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                         QFileDevice::FileModificationTime));
        }
    }
    QProcess program;
    Launch(program, "offscreen");
    WaitUntilRunning(program);
    auto anyLeft = [&stale] {
        return std::any_of(stale.begin(), stale.end(),
                           [](const QString& path) { return QFileInfo::exists(path); });
    };
    // The removal may come after the lock is taken, so this polls every 20 ms for up to 15 s
    // before checking.
    for (QDeadlineTimer deadline(15000); anyLeft() && !deadline.hasExpired();)
        program.waitForFinished(20);
    for (const QString& path : stale)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : kept)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    Stop(program);
}

// A real X server to click in, when this machine has one to start.
class XServer {
public:
    XServer() {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        // Without either tool, Display stays empty and the click test skips.
        if (xvfb.isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
            return;
        // The server picks a free display itself and names it on its output.
        FServer.start(xvfb, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        QDeadlineTimer deadline(10000);
        QByteArray out;
        // Reads until a newline arrives, 10 s pass or the server ends, whichever comes first.
        while (!out.contains('\n') && !deadline.hasExpired() && FServer.state() != QProcess::NotRunning) {
            FServer.waitForReadyRead(100);
            out += FServer.readAllStandardOutput();
        }
        bool ok = false;
        // For example, output "99\n" gives the display ":99". Output that is not a number leaves
        // the display empty.
        const int n = out.trimmed().toInt(&ok);
        if (ok)
            FDisplay = QString(":%1").arg(n);
    }
    ~XServer() {
        FServer.terminate();
        FServer.waitForFinished(5000);
    }
    const QString& Display() const { return FDisplay; }
    // xdotool's output.
    QByteArray Do(const QStringList& arguments) const {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", FDisplay);
        tool.setProcessEnvironment(env);
        tool.start("xdotool", arguments);
        tool.waitForFinished(5000);
        return tool.readAllStandardOutput();
    }
    // How many windows of the process are shown.
    int ShownWindows(qint64 pid) const {
        // The search prints one window id per line, so the newline count is the number of windows.
        return int(Do({"search", "--onlyvisible", "--pid", QString::number(pid)}).count('\n'));
    }
    // Waits until the process shows at least count windows; false when the time runs out first.
    bool WaitForWindows(qint64 pid, int count, int timeoutMs = 10000) const {
        // Asks again without pausing; each ask already waits for the tool to finish.
        for (QDeadlineTimer deadline(timeoutMs); !deadline.hasExpired();) {
            if (ShownWindows(pid) >= count)
                return true;
        }
        return false;
    }

private:
    QProcess FServer;
    QString FDisplay;
};

TEST_F(Program, CloseAllEndsTheProgramWithoutWritingAnything) {
    XServer x;
    if (x.Display().isEmpty())
        GTEST_SKIP() << "no Xvfb and xdotool to click with";
    const auto before = Stored();
    QProcess program;
    Launch(program, "xcb", x.Display());
    WaitUntilRunning(program);
    // The context menu on the picture, once the window shows; its last entry is "Close all". The
    // menu is a window of its own: the keys go to it once it shows.
    const qint64 pid = program.processId();
    ASSERT_TRUE(x.WaitForWindows(pid, 1)) << "no window";
    // Counted before the menu opens, so the menu shows up as one more window.
    const int shown = x.ShownWindows(pid);
    bool ended = false;
    // Up to three tries: right-click the picture, wait for the menu window, then Up and Return to
    // choose the last entry. Escape closes a menu that did not end the program before the next
    // try.
    for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
        x.Do({"mousemove", "100", "100", "click", "3"});
        if (!x.WaitForWindows(pid, shown + 1))
            continue;
        x.Do({"key", "Up"});
        x.Do({"key", "Return"});
        ended = program.waitForFinished(10000);
        if (!ended)
            x.Do({"key", "Escape"});
    }
    EXPECT_TRUE(ended) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // An exit that left the stored files unchanged and released the lock counts as ending without
    // writing.
    EXPECT_EQ(Stored(), before);
    EXPECT_FALSE(LockHeld());
    Stop(program);
}

} // namespace
