#include "DisplayServer.h"

#include <QByteArray>
#include <QtGlobal>

void displayserver::PreferXWayland() {
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb;wayland"));
}
