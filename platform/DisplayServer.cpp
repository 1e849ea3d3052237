/*
 * Finds where a window stands on screen and follows the window manager's frame around it, using
 * the X connection Qt already holds when it runs on xcb. PlaceOnScreen asks the server for the
 * window's root, then translates the window's own origin into root coordinates. WatchFrame hands
 * each window to a single native event filter, made on first use. The filter records the window's
 * current parent as its frame and asks the server for that frame's structure events. A configure
 * event on a frame queues the window's callback, and a reparent event on the window moves the
 * watch to its new frame.
 */
#include "DisplayServer.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QWindow>
#include <QtGlobal>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

void displayserver::PreferXWayland() {
    // Only inside a Wayland session and only when the user named no platform. Qt then tries xcb
    // first and falls back to wayland.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb;wayland"));
}

std::optional<QPoint> displayserver::PlaceOnScreen(const QWindow& window) {
    // qGuiApp is null before the application exists, and the X11 interface is null on any other
    // platform.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !window.handle())
        return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    // xcb replies are allocated with malloc, so every return path frees them through these
    // unique_ptrs.
    const auto free = [](void* reply) {
        std::free(reply);
    };
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), free);
    if (!geometry)
        return std::nullopt;
    // The window's origin in root coordinates, wherever the window manager's frame holds it.
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(free)> origin(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr),
        free);
    if (!origin)
        return std::nullopt;
    return QPoint(origin->dst_x, origin->dst_y);
}

namespace {

// Follows the frames of watched windows: the frame is the window's parent once the window manager
// has taken it, and a new parent is announced by a reparent event the window itself receives.
class TFrameWatcher : public QAbstractNativeEventFilter {
public:
    static TFrameWatcher& Instance() {
        // A function-local static, so the filter is made and installed exactly once, on the first
        // watch; it is never deleted.
        static TFrameWatcher* watcher = [] {
            auto* w = new TFrameWatcher; // lives as long as the application's event dispatcher
            qGuiApp->installNativeEventFilter(w);
            return w;
        }();
        return *watcher;
    }

    void Watch(xcb_connection_t* connection, QWindow& window, std::function<void()> moved) {
        FConnection = connection;
        const auto id = static_cast<xcb_window_t>(window.winId());
        // Watching the same window again replaces its callback.
        FWindows.insert(id, {QPointer<QWindow>(&window), std::move(moved)});
        const auto free = [](void* reply) {
            std::free(reply);
        };
        const std::unique_ptr<xcb_query_tree_reply_t, decltype(free)> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr), free);
        // When the tree query fails, the window waits unframed until a reparent event names its
        // frame.
        if (tree)
            WatchParent(id, tree->parent, tree->root);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // Masking with 0x7F clears the bit that marks events sent by another client, so those are
        // handled too.
        switch (event->response_type & 0x7F) {
        case XCB_REPARENT_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
            if (FWindows.contains(e->window))
                WatchParent(e->window, e->parent, 0);
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (const auto frame = FFrames.constFind(e->window); frame != FFrames.constEnd())
                Notify(*frame);
            break;
        }
        default:
            break;
        }
        return false; // Qt handles every event as before
    }

private:
    struct TWatched {
        QPointer<QWindow> Window;
        std::function<void()> Moved;
    };

    void WatchParent(xcb_window_t window, xcb_window_t parent, xcb_window_t root) {
        // The old frame is dropped first, so its later moves no longer call this window.
        FFrames.removeIf([window](auto it) { return it.value() == window; });
        // A window with no parent, or one held directly by the root, has no frame to follow.
        if (!parent || parent == root)
            return;
        // Our own selection on the manager's frame: each client has its own event mask.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(FConnection, parent, XCB_CW_EVENT_MASK, &mask);
        // Sends the selection now rather than with Qt's next flush, so no early move of the frame
        // is missed.
        xcb_flush(FConnection);
        FFrames.insert(parent, window);
        // Taking a new frame may have placed the window, so it is reported at once.
        Notify(window);
    }

    void Notify(xcb_window_t window) {
        const auto watched = FWindows.constFind(window);
        if (watched == FWindows.constEnd())
            return;
        // The QPointer goes null once the window is destroyed; its entry is then dropped.
        if (!watched->Window) {
            FWindows.remove(window);
            return;
        }
        // After the event, not inside the event dispatcher.
        QMetaObject::invokeMethod(watched->Window.data(), watched->Moved, Qt::QueuedConnection);
    }

    xcb_connection_t* FConnection = nullptr;
    QHash<xcb_window_t, TWatched> FWindows;    // watched window -> what to call
    QHash<xcb_window_t, xcb_window_t> FFrames; // frame -> the window it holds
};

} // namespace

void displayserver::WatchFrame(QWindow& window, std::function<void()> moved) {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // winId() would create a missing platform window; checking the handle first refuses such a
    // window instead.
    if (!x11 || !x11->connection() || !window.handle())
        return;
    TFrameWatcher::Instance().Watch(x11->connection(), window, std::move(moved));
}
