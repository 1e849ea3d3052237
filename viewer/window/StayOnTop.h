#pragma once

class QWidget;

// Puts a top-level window into the top-most band or takes it out. A shown window keeps its native
// window: it is not hidden, moved or activated (changing a widget's flags the usual way re-creates
// the native window, which hides it).
void SetStaysOnTop(QWidget* window, bool onTop);
