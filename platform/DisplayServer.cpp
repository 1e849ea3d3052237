#include "DisplayServer.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>
#include <QtGlobal>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

void displayserver::PreferXWayland() {
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb;wayland"));
}

std::optional<QPoint> displayserver::PlaceOnScreen(const QWindow& window) {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !window.handle())
        return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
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
