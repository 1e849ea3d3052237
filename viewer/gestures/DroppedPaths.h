#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QDropEvent;
class QMimeData;

// Files and folders dropped on a picture window or on the properties dialog.

// The local paths of a drop, whole and in drop order; addresses that name no file on this
// machine are left out.
QStringList LocalDropPaths(const QMimeData& data);

// Takes a drag or drop as a copy and gives its local paths (only the accepted ones with
// acceptedOnly); a source that offers no copy, or no such path, is refused and gives none. A file
// manager deletes what it moved, so a drop is never taken as a move.
QStringList TakeDropAsCopy(QDropEvent& event, bool acceptedOnly);

// A path a drop adds: a regular file (or a link to one) named ".bmp", ".jpg" or ".script" in any
// case, or an existing folder whatever its name. Pipes, devices and sockets are never opened, only
// looked at, so none can block; a name with a line break is refused, as no playlist line holds it.
bool IsAcceptedDropPath(const QString& path);
QStringList AcceptedDropPaths(const QStringList& paths);

// The drop menu's choice; none when the menu closed without one.
enum TDropMode : int { dmNone = 0, dmReplace = 1, dmAddToList = 2, dmNew = 3 };

enum class TDropAction {
    SetSource, // the path becomes the target's whole playlist and plays
    AddToList, // the path is appended to the target's playlist
    NewWindow  // a new window plays the path and becomes the target
};
struct TDropStep {
    TDropAction Action;
    QString Path;
    friend bool operator==(const TDropStep&, const TDropStep&) = default;
};
// What each accepted path does, in drop order: after the first one of Replace or New the mode is
// Add to list, so the rest join the first one's window.
QList<TDropStep> DropSteps(TDropMode mode, const QStringList& paths);
