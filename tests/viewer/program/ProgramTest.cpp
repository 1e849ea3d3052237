// The built program, started as a user starts it.
#include "IniFile.h"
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
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace {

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
// a picture already at its stored size and place, so running the program has no reason to write
// anything (a right click writes the place it already has).
class Program : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo(ProgramPath()).isExecutable())
            GTEST_SKIP() << "the program is not built: " << ProgramPath().toStdString();
        for (const char* name : {"data", "cache", "config", "run"})
            QDir().mkpath(root.path() + "/" + name);
        QFile::setPermissions(root.path() + "/run",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString data = root.path() + "/data/Korvest/Glimmora/";
        QDir().mkpath(data + "Lists");
        QDir().mkpath(root.path() + "/cache/Korvest/Glimmora/Cache");
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(root.path() + "/picture.bmp", "BMP"));
        testsupport::WriteBytes(data + "list.ini",
                                "[1]\r\nImageWidth=320\r\nImageHeight=240\r\nTop=0\r\nLeft=0\r\n");
        testsupport::WriteBytes(data + "Lists/1.lst", (root.path() + "/picture.bmp\r\n").toUtf8());
        testsupport::WriteBytes(data + "conf.ini", "[Basic]\r\nFadeValue=200\r\n");
        // The instance's lock file, as the first run leaves it for good.
        testsupport::WriteBytes(data + "GlimmoraMutex", "");
    }

    QProcessEnvironment Environment(const QString& platform) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", root.path() + "/data");
        env.insert("XDG_CACHE_HOME", root.path() + "/cache");
        env.insert("XDG_CONFIG_HOME", root.path() + "/config");
        env.insert("XDG_RUNTIME_DIR", root.path() + "/run");
        env.insert("QT_QPA_PLATFORM", platform);
        return env;
    }
    void Launch(QProcess& process, const QString& platform, const QString& display = {},
                const QString& runtime = {}) const {
        QProcessEnvironment env = Environment(platform);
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
        return TNamedMutex::HeldElsewhere(
            TNamedMutex::AtPath{root.path() + "/data/Korvest/Glimmora/GlimmoraMutex"});
    }
    // Waits until the instance holds its lock. What it stores is compared with a snapshot taken
    // before it started, so nothing it might still write goes unseen.
    void WaitUntilRunning(QProcess& process) {
        QDeadlineTimer deadline(15000);
        while (!LockHeld()) {
            ASSERT_FALSE(deadline.hasExpired()) << "the program did not start";
            ASSERT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();
            process.waitForFinished(50);
        }
    }
    // Everything the program keeps.
    std::map<QString, QString> Stored() const {
        auto files = Snapshot(root.path() + "/data");
        files.merge(Snapshot(root.path() + "/cache"));
        files.merge(Snapshot(root.path() + "/config"));
        return files;
    }
    static void Stop(QProcess& process) {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QTemporaryDir root;
};

TEST_F(Program, ASecondStartSaysSoAndEndsWithoutTouchingAnything) {
    const auto before = Stored();
    QProcess first;
    Launch(first, "offscreen");
    WaitUntilRunning(first);
    const auto runtimeBefore = Snapshot(root.path() + "/run");

    QProcess second;
    Launch(second, "offscreen");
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
    const QStringList stale = {data + "list.ini.tmp1k2j3h", data + "Lists/1.lst.tmp0",
                               common + "common.ini.tmpzz"};
    // Look-alikes stay, whatever their age: only names of the program's own writes go.
    const QStringList kept = {
        data + "list.ini.tmpfresh", data + "notes.tmp",          data + "Lists/x.tmpa.lst",
        data + "My notes.tmpl",     data + "backup.tmp2023",     data + "Lists/mine.tmpfile",
        common + "backup.tmp2023",  common + "My notes.tmpl",    data + "Lists/mine.txt.tmp5",
        data + "list.ini.tmp0zz",   common + "common.ini.tmpZZ", data + "Lists/1.lst.tmpzzzzzzz"};
    for (const QString& path : stale + kept) {
        testsupport::WriteBytes(path, "[1]\r\nImageWidth=320\r\n");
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
    explicit XServer(const QString& screen = "1024x768x24") {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
            return;
        // The server picks a free display itself and names it on its output. Without -noreset it
        // starts over whenever its last client leaves (an xdotool call), and a client connecting
        // meanwhile is turned away.
        FServer.start(xvfb, {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
        QDeadlineTimer deadline(10000);
        QByteArray out;
        while (!out.contains('\n') && !deadline.hasExpired() && FServer.state() != QProcess::NotRunning) {
            FServer.waitForReadyRead(100);
            out += FServer.readAllStandardOutput();
        }
        bool ok = false;
        const int n = out.trimmed().toInt(&ok);
        if (ok)
            FDisplay = QString(":%1").arg(n);
    }
    ~XServer() {
        FServer.terminate();
        FServer.waitForFinished(5000);
    }
    const QString& Display() const { return FDisplay; }
    // What xdotool prints, as text.
    QString Ask(const QStringList& arguments) const { return QString::fromUtf8(Do(arguments)); }
    // The width of the program's visible window once it has that width; -1 when the deadline passes first.
    int WaitForWindowWidth(qint64 pid, int width) const {
        QDeadlineTimer deadline(20000);
        int seen = -1;
        while (!deadline.hasExpired()) {
            const QStringList windows = Ask({"search", "--onlyvisible", "--pid", QString::number(pid)})
                                            .split('\n', Qt::SkipEmptyParts);
            for (const QString& window : windows) {
                const QString shell = Ask({"getwindowgeometry", "--shell", window});
                for (const QString& line : shell.split('\n'))
                    if (line.startsWith("WIDTH="))
                        seen = line.mid(6).toInt();
                if (seen == width)
                    return seen;
            }
            QThread::msleep(50);
        }
        return seen;
    }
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
        return int(Do({"search", "--onlyvisible", "--pid", QString::number(pid)}).count('\n'));
    }
    // Waits until the process shows at least count windows; false when the time runs out first.
    bool WaitForWindows(qint64 pid, int count, int timeoutMs = 10000) const {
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

// Any failure to take the instance lock other than another instance holding it is an error box,
// and the program does not run: two instances could otherwise write the same settings.
TEST_F(Program, ALockThatCannotBeTakenIsAnErrorNeverAStart) {
    const QString data = root.path() + "/data/Korvest/Glimmora/";
    ASSERT_TRUE(QFile::remove(data + "GlimmoraMutex"));
    ASSERT_TRUE(QDir().mkpath(data + "GlimmoraMutex")); // a folder where the lock file goes
    const auto before = Stored();
    QProcess program;
    Launch(program, "offscreen");
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(program.exitCode(), 0);
    const QString error = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(error.contains(data + "GlimmoraMutex")) << error.toStdString();
    EXPECT_FALSE(error.contains("already launched")) << error.toStdString();
    EXPECT_EQ(Stored(), before);
}

// A start on a desktop smaller than the stored window shows it fitted inside with its shape and
// stores nothing smaller; the next start on a large desktop shows the stored size again.
TEST_F(Program, AStoredSizeOutlivesAStartOnASmallerDesktop) {
    const QString data = root.path() + "/data/Korvest/Glimmora/";
    QImage picture(1600, 900, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(root.path() + "/wide.bmp", "BMP"));
    testsupport::WriteBytes(data + "list.ini", "[1]\r\nImageWidth=2400\r\nImageHeight=1300\r\n");
    testsupport::WriteBytes(data + "Lists/1.lst", (root.path() + "/wide.bmp\r\n").toUtf8());
    const int inset = 2 * 9; // the plain frame on both sides of the picture area
    {
        XServer small("1024x768x24");
        if (small.Display().isEmpty())
            GTEST_SKIP() << "no Xvfb and xdotool";
        QProcess program;
        Launch(program, "xcb", small.Display());
        EXPECT_EQ(small.WaitForWindowWidth(program.processId(), 1024 + inset), 1024 + inset)
            << testsupport::ProcessState(program);
        // Once the picture is shown, what the stored box shows of it (2400 x 1350) is stored.
        const TIniFile list(data + "list.ini");
        QDeadlineTimer deadline(20000);
        while (list.ReadInteger("1", "ImageHeight", 0) != 1350 && !deadline.hasExpired())
            QThread::msleep(50);
        EXPECT_EQ(list.ReadInteger("1", "ImageHeight", 0), 1350);
        EXPECT_EQ(list.ReadInteger("1", "ImageWidth", 0), 2400);
        Stop(program);
    }
    {
        XServer large("2560x1600x24");
        QProcess program;
        Launch(program, "xcb", large.Display());
        EXPECT_EQ(large.WaitForWindowWidth(program.processId(), 2400 + inset), 2400 + inset)
            << testsupport::ProcessState(program);
        Stop(program);
    }
}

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
    ASSERT_TRUE(x.WaitForWindows(pid, 1)) << "no window: " << testsupport::ProcessState(program);
    const int shown = x.ShownWindows(pid);
    bool ended = false;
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
    EXPECT_EQ(Stored(), before);
    EXPECT_FALSE(LockHeld());
    Stop(program);
}

} // namespace
