// The play panel of the built program on a real X server, the pointer moved by xdotool: the panel
// knows the pointer only from the enter and leave events the server sends.
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QString ProgramPath() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../bin/glimmora");
}

// Runs the condition until it holds or the time is up.
template <typename Condition> bool Within(int milliseconds, Condition condition) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

class PultDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo(ProgramPath()).isExecutable())
            GTEST_SKIP() << "the program is not built";
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
            QStandardPaths::findExecutable("xdotool").isEmpty())
            GTEST_SKIP() << "no Xvfb and xdotool";
        // Without -noreset the server starts over whenever its last client leaves (an xdotool
        // call), and a client connecting meanwhile is turned away.
        server.start("Xvfb",
                     {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"});
        QByteArray out;
        QDeadlineTimer deadline(10000);
        while (!out.contains('\n') && !deadline.hasExpired() && server.state() != QProcess::NotRunning) {
            server.waitForReadyRead(100);
            out += server.readAllStandardOutput();
        }
        bool ok = false;
        const int n = out.trimmed().toInt(&ok);
        ASSERT_TRUE(ok) << "Xvfb named no display";
        display = QString(":%1").arg(n);

        for (const char* name : {"data", "cache", "config", "run"})
            QDir().mkpath(root.path() + "/" + name);
        QFile::setPermissions(root.path() + "/run",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString data = root.path() + "/data/Korvest/Glimmora/";
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(root.path() + "/picture.bmp", "BMP"));
        testsupport::WriteBytes(data + "list.ini", "[1]\r\nLeft=40\r\nTop=40\r\nMaxBlendValue=150\r\n");
        testsupport::WriteBytes(data + "Lists/1.lst", (root.path() + "/picture.bmp\r\n").toUtf8());
        testsupport::WriteBytes(data + "conf.ini", "[Basic]\r\nFadeValue=200\r\n");
        // The pointer starts away from where the window comes up.
        Tool({"mousemove", "1000", "700"});

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", root.path() + "/data");
        env.insert("XDG_CACHE_HOME", root.path() + "/cache");
        env.insert("XDG_CONFIG_HOME", root.path() + "/config");
        env.insert("XDG_RUNTIME_DIR", root.path() + "/run");
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", display);
        program.setProcessEnvironment(env);
        program.start(ProgramPath(), {});
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(Within(15000, [this] { return !Windows("^Glimmora$").isEmpty(); }))
            << "no window came up: " << testsupport::ProcessState(program);
    }
    void TearDown() override {
        program.kill();
        program.waitForFinished(5000);
        server.terminate();
        server.waitForFinished(5000);
    }

    QString Tool(const QStringList& arguments) const {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        tool.setProcessEnvironment(env);
        tool.start("xdotool", arguments);
        tool.waitForFinished(5000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    // The program's mapped windows of that name.
    QStringList Windows(const QString& name) const {
        return Tool({"search", "--all", "--onlyvisible", "--pid", QString::number(program.processId()),
                     "--name", name})
            .split('\n', Qt::SkipEmptyParts);
    }
    QRect Geometry(const QString& window) const {
        QRect r;
        for (const QString& line : Tool({"getwindowgeometry", "--shell", window}).split('\n')) {
            const QString value = line.section('=', 1);
            if (line.startsWith("X="))
                r.moveLeft(value.toInt());
            else if (line.startsWith("Y="))
                r.moveTop(value.toInt());
            else if (line.startsWith("WIDTH="))
                r.setWidth(value.toInt());
            else if (line.startsWith("HEIGHT="))
                r.setHeight(value.toInt());
        }
        return r;
    }
    void MoveTo(QPoint p) { Tool({"mousemove", QString::number(p.x()), QString::number(p.y())}); }
    // The window's opacity as the compositor reads it, 0..255 (no property: opaque).
    int Opacity(const QString& window) const {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        tool.setProcessEnvironment(env);
        tool.start("xprop", {"-id", window, "_NET_WM_WINDOW_OPACITY"});
        tool.waitForFinished(5000);
        const QString out = QString::fromUtf8(tool.readAllStandardOutput());
        bool ok = false;
        const double value = out.section('=', 1).trimmed().toDouble(&ok);
        return ok ? qRound(value / 4294967295.0 * 255) : 255;
    }
    bool PanelShown() const { return !Windows("^PultForm$").isEmpty(); }

    QTemporaryDir root;
    QProcess server;
    QProcess program;
    QString display;
};

TEST_F(PultDesktop, ShowsOverThePictureUnderThePointerStaysWhileThePointerIsOnItAndHidesWhenItLeaves) {
    const QString id = Windows("^Glimmora$").first();
    const QRect window = Geometry(id);
    ASSERT_GT(window.width(), 200);
    // Onto the picture: a move inside it shows the panel once the picture is in.
    ASSERT_TRUE(Within(15000, [&] {
        MoveTo(window.center());
        MoveTo(window.center() + QPoint(1, 1));
        return PanelShown();
    })) << "no panel over the picture";
    const QRect panel = Geometry(Windows("^PultForm$").first());
    EXPECT_EQ(panel.size(), QSize(153, 39));
    EXPECT_TRUE(window.contains(panel.center()));

    // From the picture onto the panel: the picture's leave comes first, and the panel stays.
    // The window stays opaque while the pointer is on the panel.
    MoveTo(panel.center());
    EXPECT_FALSE(Within(1500, [&] { return !PanelShown(); })) << "the panel hid under the pointer";
    EXPECT_EQ(Opacity(id), 255);

    // Off every window: gone, without any further move, and the window back at its resting opacity.
    MoveTo(QPoint(1000, 700));
    EXPECT_TRUE(Within(5000, [&] { return !PanelShown(); })) << "the panel stayed with the pointer away";
    EXPECT_TRUE(Within(5000, [&] { return Opacity(id) == 150; })) << Opacity(id);

    // Back on the picture, then straight off it from there.
    ASSERT_TRUE(Within(5000, [&] {
        MoveTo(window.center());
        MoveTo(window.center() + QPoint(1, 1));
        return PanelShown();
    }));
    MoveTo(QPoint(window.right() + 100, window.center().y()));
    EXPECT_TRUE(Within(5000, [&] { return !PanelShown(); }));
}

} // namespace
