#pragma once

#include <optional>

// A picture window is opaque while the pointer is over its picture, frame or captions, and goes
// back to its resting opacity when the pointer leaves. A fade keeps its own opacity on entering,
// but a leave sets the resting one at once: the fade goes on from there.
enum class THover { Enter, Leave };

// The window's new opacity; none when it keeps the one it has.
std::optional<int> HoverOpacity(THover hover, bool fading, int maxBlendValue);
