#pragma once

// A real desktop for the built program: an X server (Xvfb) with a reparenting window manager
// (openbox) and a compositor (xcompmgr), each test with its own display and its own data folders.
// The program is driven as a user drives it, through xdotool, and seen through the files it writes,
// what xdotool and xwininfo report of its windows and the pixels of the screen.

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

namespace desktoptest {

// Waits until the condition holds, looking again every few milliseconds; false once the deadline
// has passed. Deadlines are long: a loaded machine is slow, never wrong.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 20000);

// The tools the tier runs that are not on this machine.
QStringList MissingTools();

// Xvfb, openbox and xcompmgr on a display of their own, ended in reverse order.
class Display {
public:
    Display() = default;
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Starts the three and waits until the window manager has taken the screen; false with the
    // reason otherwise.
    bool Start(QString* error);
    const QString& Name() const { return FName; }
    // The environment of a program shown on this display.
    QProcessEnvironment Environment() const;

    // Runs a tool on this display and returns what it printed; empty when it failed.
    QByteArray Run(const QString& tool, const QStringList& arguments, int timeoutMs = 15000) const;

    // The pointer, as a user's hand moves it; the move waits until the pointer is there.
    void MouseMove(QPoint at) const;
    std::optional<QPoint> Pointer() const;
    void MouseDown(int button) const;
    void MouseUp(int button) const;
    void Click(QPoint at, int button) const;
    void Key(const QString& keys) const;
    // Moves in small steps, so every window on the way sees the pointer pass.
    void MouseGlide(QPoint from, QPoint to, int steps = 8) const;

    // The whole screen as it shows, after the compositor.
    QImage Screenshot() const;
    // Visible top-level windows of a process, optionally only those of a name.
    QList<quint64> Windows(qint64 pid, const QString& name = {}) const;
    // Where a window is on the screen and its size, as the X server tells it.
    std::optional<QRect> Geometry(quint64 window) const;
    // The value of a window property as xprop prints it.
    QString Property(quint64 window, const QString& name) const;
    // The window manager's stacking order of the windows it manages, bottom first.
    QList<quint64> Stacking() const;

private:
    QProcess FServer;
    QProcess FManager;
    QProcess FCompositor;
    QString FName;
};

// The built picture program with its own data, cache, config and runtime folders.
class Glimmora {
public:
    explicit Glimmora(const Display& display);
    ~Glimmora();
    Glimmora(const Glimmora&) = delete;
    Glimmora& operator=(const Glimmora&) = delete;

    static QString ProgramPath();
    // Folders: the per-user data folder (list.ini, conf.ini, Lists) and a scratch folder for pictures.
    QString DataFolder() const;
    QString ScratchFolder() const;

    void WriteListIni(const QByteArray& text) const;
    void WriteConf(const QByteArray& text) const;
    void WritePlayList(const QString& id, const QStringList& items) const;
    // One key of list.ini as the file holds it now; none when it is not there.
    std::optional<QString> ListValue(const QString& section, const QString& key) const;
    std::optional<int> ListInt(const QString& section, const QString& key) const;
    QStringList ListSections() const;
    // The lines of a window's playlist file.
    QStringList PlayList(const QString& id) const;

    // Starts the program; Stop ends it (a kill: the program writes nothing at its end).
    void Start();
    void Stop();
    qint64 Pid() const { return FProcess.processId(); }
    bool Running() const { return FProcess.state() == QProcess::Running; }
    QString Output();

    // The picture windows shown, once count of them are up (none after the time-out).
    QList<quint64> WaitForWindows(int count = 1, int timeoutMs = 20000) const;
    quint64 WaitForWindow() const;
    // The play panel when it shows.
    std::optional<quint64> PlayPanel() const;
    // The windows of the program that have no name: its popup menus.
    QList<quint64> Popups() const;
    // A popup menu whose top-left corner is at the point, as a menu opened at the pointer has it.
    std::optional<quint64> PopupAt(QPoint at) const;
    // Every visible window of the program with its name and place, for a failure's message.
    QString DescribeWindows() const;

private:
    const Display& FDisplay;
    QTemporaryDir FRoot;
    QProcess FProcess;
    QByteArray FOutput;
};

// A picture file made for a test: a BMP of one colour.
QString MakeBmp(const QString& path, QSize size, QColor colour);

// Colours as the screen shows them may differ by a unit or two after the compositor's blending.
bool Near(QRgb seen, QColor wanted, int tolerance = 12);

// A window on another process the test drives: the drag source, which starts a file drag when
// pressed.
class DragSource {
public:
    DragSource(const Display& display, const QStringList& paths, QPoint at);
    ~DragSource();
    // Waits until its window shows; its place on the screen.
    std::optional<QRect> WaitShown();
    // Presses on it and waits until its drag holds the pointer; false when no drag began.
    bool StartDrag();
    // Waits until the target under the pointer takes the drag as a copy.
    bool WaitTaken();
    // What the drag ended with ("copy", "ignore", ...), once it has ended.
    QString WaitResult();

private:
    const Display& FDisplay;
    QProcess FProcess;
    QByteArray FOutput;
};

} // namespace desktoptest
