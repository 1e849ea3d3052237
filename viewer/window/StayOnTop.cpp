#include "StayOnTop.h"

#include <QWidget>
#include <QWindow>

void SetStaysOnTop(QWidget* window, bool onTop) {
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    if (QWindow* handle = window->windowHandle()) {
        // The widget takes the flags as they are; the platform window changes its state in place
        // (on X11 the _NET_WM_STATE_ABOVE hint of the mapped window).
        window->overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        window->setWindowFlags(flags); // no native window yet: nothing to re-create
    }
}
