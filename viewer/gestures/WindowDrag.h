#pragma once

#include <QList>
#include <QPoint>

// Moving a picture window with the pointer: when a press becomes a move, and how the window's top
// and left edges catch those of the other windows.

// A press turns into a move once the pointer has left the press point by more than 3 pixels on
// either axis.
bool DragStarted(QPoint press, QPoint pointer);

// The top-left a moved window takes: each edge goes to that of another window lying strictly
// within 10 pixels of it. The windows are tried in list order against the value the earlier ones
// left, so of several the last one wins. Only tops catch tops and lefts catch lefts.
QPoint SnapToWindows(QPoint wanted, const QList<QPoint>& otherTopLefts);
