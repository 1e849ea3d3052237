#pragma once

namespace displayserver {

// Placing windows (restoring, moving, snapping) needs X11: under a Wayland session the program asks
// Qt for xcb, which runs it through XWayland, with Wayland itself as the fallback. A platform the
// user chose (QT_QPA_PLATFORM) is left alone. Call before the application object exists.
void PreferXWayland();

} // namespace displayserver
