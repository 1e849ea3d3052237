/*
 * Drives a real X desktop for end-to-end tests. Display starts a virtual X server, a window
 * manager and a compositor, and every query or input goes through command-line X tools run against
 * that display. The program wrapper runs the built program on that display in its own temporary
 * XDG folders, writes its ini and play-list files beforehand, reads them back afterwards, and
 * finds its windows by process id and window name. DragSource starts a helper that offers files
 * for drag and drop and reports its progress as lines on standard output, which the test waits on.
 * Display::Start must succeed first, since the environment every other part uses carries the
 * display name.
 */
#include "Desktop.h"

#include "IniFile.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

namespace desktoptest {

// Polls every 20 ms; the condition is checked at least once, even with a time-out of zero.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
}

// Tools the desktop tests run by name from PATH; an empty list means all of them were found.
QStringList MissingTools() {
    QStringList missing;
    for (const char* tool : {"Xvfb", "openbox", "xcompmgr", "xdotool", "xwininfo", "xprop", "import"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    return missing;
}

namespace {

// Sends SIGTERM first and kills only when the process has not ended within 5 s.
void End(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

// Stopped in the reverse order of starting: the compositor, then the manager, then the X server
// they both depend on.
Display::~Display() {
    End(FCompositor);
    End(FManager);
    End(FServer);
}

bool Display::Start(QString* error) {
    // The server picks a free display itself and names it on its output; the root is black, so a
    // window's opacity shows as a darker colour.
    FServer.start(QStringLiteral("Xvfb"),
                  {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-br", "-noreset"});
    // With -displayfd 1, Xvfb writes the display number it chose, followed by a newline, to its
    // standard output; output is gathered until that newline arrives or Xvfb ends.
    QByteArray out;
    const bool named = WaitUntil(
        [&] {
            FServer.waitForReadyRead(50);
            out += FServer.readAllStandardOutput();
            return out.contains('\n') || FServer.state() == QProcess::NotRunning;
        },
        20000);
    bool ok = false;
    // Output from a server that ended without naming a display is not a number, so ok stays false.
    const int number = out.trimmed().toInt(&ok);
    if (!named || !ok) {
        *error = QStringLiteral("Xvfb named no display: ") +
                 QString::fromLocal8Bit(FServer.readAllStandardError());
        return false;
    }
    // A display number of 3, for example, gives ":3".
    FName = QStringLiteral(":%1").arg(number);

    FManager.setProcessEnvironment(Environment());
    // The manager's error output goes straight to the test's own, instead of piling up unread.
    FManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FManager.start(QStringLiteral("openbox"), {"--sm-disable"});
    // The manager names itself on the root window once it manages the screen.
    if (!WaitUntil([&] {
            return Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
        })) {
        *error = QStringLiteral("openbox did not take the screen");
        return false;
    }
    FCompositor.setProcessEnvironment(Environment());
    FCompositor.start(QStringLiteral("xcompmgr"), {});
    // Only the process start is awaited here.
    if (!FCompositor.waitForStarted(10000)) {
        *error = QStringLiteral("xcompmgr did not start");
        return false;
    }
    return true;
}

// Points every child at this virtual display with Qt on xcb, and drops the host's Wayland display
// and X authority variables.
QProcessEnvironment Display::Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), FName);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XAUTHORITY"));
    return env;
}

// Runs a tool to completion on this display. A time-out, a crash or a non-zero exit gives empty
// output, so callers see any failure as missing data; a tool that hangs is killed.
QByteArray Display::Run(const QString& tool, const QStringList& arguments, int timeoutMs) const {
    QProcess process;
    process.setProcessEnvironment(Environment());
    process.start(tool, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// Moves the pointer and, through --sync, waits until the server reports it there.
void Display::MouseMove(QPoint at) const {
    // xdotool's wait for the pointer to move would last for ever where it already is.
    if (Pointer() == at)
        return;
    Run("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
}

// Parses xdotool's shell output, lines such as X=120 and Y=45; when either line is missing, as
// when the tool fails, there is no position.
std::optional<QPoint> Display::Pointer() const {
    const QByteArray out = Run("xdotool", {"getmouselocation", "--shell"});
    std::optional<int> x;
    std::optional<int> y;
    for (const QByteArray& line : out.split('\n')) {
        if (line.startsWith("X="))
            x = line.mid(2).toInt();
        else if (line.startsWith("Y="))
            y = line.mid(2).toInt();
    }
    if (!x || !y)
        return std::nullopt;
    return QPoint(*x, *y);
}

void Display::MouseDown(int button) const {
    Run("xdotool", {"mousedown", QString::number(button)});
}

void Display::MouseUp(int button) const {
    Run("xdotool", {"mouseup", QString::number(button)});
}

void Display::Click(QPoint at, int button) const {
    MouseMove(at);
    MouseDown(button);
    MouseUp(button);
}

void Display::Key(const QString& keys) const {
    // Keys are split on spaces into separate arguments, so "ctrl+a Return" presses two keys in
    // turn.
    Run("xdotool", QStringList{"key"} + keys.split(' ', Qt::SkipEmptyParts));
}

// Moves in equal steps along the line and ends exactly at to; from itself is not visited. QPoint
// division rounds, so going from (0,0) to (10,0) in 3 steps visits x = 3, 7 and 10.
void Display::MouseGlide(QPoint from, QPoint to, int steps) const {
    for (int i = 1; i <= steps; ++i)
        MouseMove(from + (to - from) * i / steps);
}

QImage Display::Screenshot() const {
    // import writes the root window as a PNG to standard output; a failed capture gives a null
    // image. The longer time-out allows for a full-screen capture.
    return QImage::fromData(Run("import", {"-window", "root", "png:-"}, 30000), "PNG");
}

// With --all, both the pid and the name pattern must match; without a name, an empty pattern is
// passed, which matches any name.
QList<quint64> Display::Windows(qint64 pid, const QString& name) const {
    QStringList arguments = {"search", "--all", "--onlyvisible", "--pid", QString::number(pid)};
    if (!name.isEmpty())
        arguments << "--name" << name;
    else
        arguments << "--name"
                  << "";
    QList<quint64> windows;
    for (const QByteArray& line : Run("xdotool", arguments).split('\n'))
        if (!line.trimmed().isEmpty())
            windows << line.trimmed().toULongLong();
    return windows;
}

// Reads the KEY=value lines of getwindowgeometry --shell; when X or WIDTH is missing, for example
// for a window that is gone, there is no geometry.
std::optional<QRect> Display::Geometry(quint64 window) const {
    const QByteArray out = Run("xdotool", {"getwindowgeometry", "--shell", QString::number(window)});
    QHash<QString, int> values;
    for (const QByteArray& line : out.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromLatin1(line.left(eq)), line.mid(eq + 1).toInt());
    }
    if (!values.contains("X") || !values.contains("WIDTH"))
        return std::nullopt;
    return QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
}

QString Display::Property(quint64 window, const QString& name) const {
    return QString::fromLocal8Bit(Run("xprop", {"-id", QString::number(window), name})).trimmed();
}

// Ids in the manager's stacking order, bottom-most first as the EWMH property lists them, read as
// hex from xprop's text.
QList<quint64> Display::Stacking() const {
    const QString out = QString::fromLatin1(Run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}));
    QList<quint64> windows;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = id.globalMatch(out); it.hasNext();)
        windows << it.next().captured().toULongLong(nullptr, 16);
    return windows;
}

// Creates the folders that Start hands to the program as its XDG homes; the runtime folder is made
// private to its owner, as Qt expects of a runtime folder.
Glimmora::Glimmora(const Display& display) : FDisplay(display) {
    for (const char* name : {"data", "cache", "config", "run", "scratch"})
        QDir().mkpath(FRoot.path() + "/" + name);
    QFile::setPermissions(FRoot.path() + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The play-list folder exists before any WritePlayList call.
    QDir().mkpath(DataFolder() + "Lists");
    // Fast fades: a test waits on what shows, not on the fade.
    WriteConf("[Basic]\r\nFadeValue=200\r\n");
}

Glimmora::~Glimmora() {
    Stop();
}

QString Glimmora::ProgramPath() {
    // The program is found relative to the test binary, in the bin folder beside the test binary's
    // own folder.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../bin/glimmora");
}

QString Glimmora::DataFolder() const {
    // The data folder, which Start passes as XDG_DATA_HOME, followed by the program's own
    // subfolder.
    return FRoot.path() + "/data/Korvest/Glimmora/";
}

QString Glimmora::ScratchFolder() const {
    return FRoot.path() + "/scratch/";
}

void Glimmora::WriteListIni(const QByteArray& text) const {
    testsupport::WriteBytes(DataFolder() + "list.ini", text);
}

void Glimmora::WriteConf(const QByteArray& text) const {
    testsupport::WriteBytes(DataFolder() + "conf.ini", text);
}

// Items are joined by CR LF, with one after the last item too, and written as UTF-8.
void Glimmora::WritePlayList(const QString& id, const QStringList& items) const {
    testsupport::WriteBytes(DataFolder() + "Lists/" + id + ".lst", (items.join("\r\n") + "\r\n").toUtf8());
}

// The list file is read anew on each call, so values the running program wrote are seen. An absent
// key gives no value, unlike a key that is present but empty.
std::optional<QString> Glimmora::ListValue(const QString& section, const QString& key) const {
    const TIniFile ini(DataFolder() + "list.ini");
    if (!ini.ValueExists(section, key))
        return std::nullopt;
    return ini.ReadString(section, key, QString());
}

// A missing key and text that is not a whole number both give no value.
std::optional<int> Glimmora::ListInt(const QString& section, const QString& key) const {
    const auto text = ListValue(section, key);
    bool ok = false;
    const int value = text ? text->toInt(&ok) : 0;
    if (!ok)
        return std::nullopt;
    return value;
}

QStringList Glimmora::ListSections() const {
    return TIniFile(DataFolder() + "list.ini").ReadSections();
}

// Lines are trimmed, so CR LF endings read the same as LF; blank lines are dropped.
QStringList Glimmora::PlayList(const QString& id) const {
    QFile file(DataFolder() + "Lists/" + id + ".lst");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            lines << QString::fromUtf8(line.trimmed());
    return lines;
}

// Every start uses the same private folders, so files from an earlier run in this object remain;
// the output of the previous run is cleared.
void Glimmora::Start() {
    QProcessEnvironment env = FDisplay.Environment();
    env.insert("XDG_DATA_HOME", FRoot.path() + "/data");
    env.insert("XDG_CACHE_HOME", FRoot.path() + "/cache");
    env.insert("XDG_CONFIG_HOME", FRoot.path() + "/config");
    env.insert("XDG_RUNTIME_DIR", FRoot.path() + "/run");
    FProcess.setProcessEnvironment(env);
    // Standard and error output are merged so that Output shows both in the order they came.
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    FOutput.clear();
    FProcess.start(ProgramPath(), {});
    FProcess.waitForStarted(10000);
}

// The program is killed rather than asked to quit; its remaining output is kept, so Output still
// shows it afterwards.
void Glimmora::Stop() {
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(10000);
    }
    FOutput += FProcess.readAll();
}

QString Glimmora::Output() {
    FOutput += FProcess.readAll();
    return QString::fromLocal8Bit(FOutput);
}

// Polls until at least count visible main windows exist and every one is in the Normal state; on
// time-out the result is empty, never a partial list.
QList<quint64> Glimmora::WaitForWindows(int count, int timeoutMs) const {
    QList<quint64> windows;
    WaitUntil(
        [&] {
            windows = FDisplay.Windows(Pid(), QStringLiteral("^Glimmora$"));
            if (windows.size() < count)
                return false;
            // Shown means managed: the window manager has taken each into a frame of its own.
            for (quint64 window : windows)
                if (!FDisplay.Property(window, QStringLiteral("WM_STATE")).contains(QStringLiteral("Normal")))
                    return false;
            return true;
        },
        timeoutMs);
    return windows.size() >= count ? windows : QList<quint64>();
}

// 0 when no main window appeared in time.
quint64 Glimmora::WaitForWindow() const {
    const QList<quint64> windows = WaitForWindows(1);
    return windows.isEmpty() ? 0 : windows.first();
}

std::optional<quint64> Glimmora::PlayPanel() const {
    const QList<quint64> windows = FDisplay.Windows(Pid(), QStringLiteral("^PultForm$"));
    if (windows.isEmpty())
        return std::nullopt;
    return windows.first();
}

// Every visible window of the process that is neither a main window nor the play panel.
QList<quint64> Glimmora::Popups() const {
    QList<quint64> popups;
    const QList<quint64> named = FDisplay.Windows(Pid(), QStringLiteral("^(Glimmora|PultForm)$"));
    for (quint64 window : FDisplay.Windows(Pid()))
        if (!named.contains(window))
            popups << window;
    return popups;
}

// Matches on the exact top-left corner only.
std::optional<quint64> Glimmora::PopupAt(QPoint at) const {
    for (quint64 window : Popups())
        if (const auto g = FDisplay.Geometry(window); g && g->topLeft() == at)
            return window;
    return std::nullopt;
}

// Text for a failure message; a window without geometry shows as 0 x 0 at (0, 0).
QString Glimmora::DescribeWindows() const {
    QString text;
    for (quint64 window : FDisplay.Windows(Pid())) {
        const auto g = FDisplay.Geometry(window).value_or(QRect());
        text += QStringLiteral("%1 \"%2\" at (%3, %4) %5 x %6\n")
                    .arg(window)
                    .arg(QString::fromUtf8(
                        FDisplay.Run("xdotool", {"getwindowname", QString::number(window)}).trimmed()))
                    .arg(g.x())
                    .arg(g.y())
                    .arg(g.width())
                    .arg(g.height());
    }
    return text;
}

// Returns the path so the call can be used inline; a failed save records a non-fatal failure.
QString MakeBmp(const QString& path, QSize size, QColor colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QDir().mkpath(QFileInfo(path).path());
    if (!picture.save(path, "BMP"))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// Every channel must be within tolerance: with tolerance 8 and a wanted red of 128, a seen 120
// passes and a seen 119 fails.
bool Near(QRgb seen, QColor wanted, int tolerance) {
    return qAbs(qRed(seen) - wanted.red()) <= tolerance && qAbs(qGreen(seen) - wanted.green()) <= tolerance &&
           qAbs(qBlue(seen) - wanted.blue()) <= tolerance;
}

DragSource::DragSource(const Display& display, const QStringList& paths, QPoint at) : FDisplay(display) {
    FProcess.setProcessEnvironment(display.Environment());
    // The helper takes the position of its window first, then the paths it offers.
    FProcess.start(QCoreApplication::applicationDirPath() + "/desktop_drag_source",
                   QStringList{QString::number(at.x()), QString::number(at.y())} + paths);
    FProcess.waitForStarted(10000);
}

DragSource::~DragSource() {
    End(FProcess);
}

// Finds the helper's window by process id and name and returns its geometry, which tells where to
// press.
std::optional<QRect> DragSource::WaitShown() {
    QList<quint64> windows;
    WaitUntil([&] {
        windows = FDisplay.Windows(FProcess.processId(), QStringLiteral("^DragSource$"));
        return !windows.isEmpty();
    });
    if (windows.isEmpty())
        return std::nullopt;
    return FDisplay.Geometry(windows.first());
}

// Presses button 1 at the helper window's centre and leaves it down; the drag counts as started
// once the helper prints "drag started".
bool DragSource::StartDrag() {
    const auto shown = WaitShown();
    if (!shown)
        return false;
    FDisplay.MouseMove(shown->center());
    FDisplay.MouseDown(1);
    return WaitUntil([&] {
        FProcess.waitForReadyRead(50);
        FOutput += FProcess.readAllStandardOutput();
        return FOutput.contains("drag started");
    });
}

bool DragSource::WaitTaken() {
    return WaitUntil([&] {
        FProcess.waitForReadyRead(50);
        FOutput += FProcess.readAllStandardOutput();
        const int last = FOutput.lastIndexOf("drag action ");
        // Only the newest action line counts: "drag action move" followed by "drag action copy"
        // passes, and the reverse order does not.
        return last >= 0 && FOutput.mid(last).startsWith("drag action copy");
    });
}

QString DragSource::WaitResult() {
    WaitUntil([&] {
        FProcess.waitForReadyRead(50);
        FOutput += FProcess.readAllStandardOutput();
        return FOutput.contains("drag ended");
    });
    const QString out = QString::fromUtf8(FOutput);
    const int at = out.indexOf("drag ended ");
    // The text after the first "drag ended " (11 characters) up to the end of its line, trimmed;
    // empty when the helper never reported an end.
    return at < 0 ? QString() : out.mid(at + 11).section('\n', 0, 0).trimmed();
}

} // namespace desktoptest
