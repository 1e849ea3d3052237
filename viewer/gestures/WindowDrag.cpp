/*
 * Decides when a press becomes a window move, and pulls a moved window's top and left edges onto
 * those of nearby windows.
 */
#include "WindowDrag.h"

#include <cstdlib>

namespace {

constexpr int DragThreshold = 3;
constexpr int SnapDistance = 10;

int SnapEdge(int wanted, int other) {
    // Strict on both ends: with other at 100, wanted 91 to 109 becomes 100, while 90 and 110 stay.
    return other - SnapDistance < wanted && wanted < other + SnapDistance ? other : wanted;
}

} // namespace

bool DragStarted(QPoint press, QPoint pointer) {
    return std::abs(pointer.y() - press.y()) > DragThreshold ||
           std::abs(pointer.x() - press.x()) > DragThreshold;
}

QPoint SnapToWindows(QPoint wanted, const QList<QPoint>& otherTopLefts) {
    for (const QPoint& other : otherTopLefts)
        wanted.setY(SnapEdge(wanted.y(), other.y()));
    for (const QPoint& other : otherTopLefts)
        wanted.setX(SnapEdge(wanted.x(), other.x()));
    return wanted;
}
