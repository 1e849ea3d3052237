#pragma once

#include <QPoint>
#include <functional>
#include <optional>

class QWindow;

namespace displayserver {

// Placing windows (restoring, moving, snapping) needs X11: under a Wayland session the program asks
// Qt for xcb, which runs it through XWayland, with Wayland itself as the fallback. A platform the
// user chose (QT_QPA_PLATFORM) is left alone. Call before the application object exists.
void PreferXWayland();

// Where a shown top-level window stands on the screen now, asked of the X server itself; none on a
// platform that does not tell (offscreen, Wayland) or for a window not created yet.
std::optional<QPoint> PlaceOnScreen(const QWindow& window);

// Calls moved (on the window's thread, after the event) whenever the window manager's frame that holds
// the window moves: a reparenting window manager moves its frame, not the window, and tells the
// window nothing when it places it. Does nothing where there is no X server.
void WatchFrame(QWindow& window, std::function<void()> moved);

} // namespace displayserver
