/*
 * Turns a drop into paths and steps. LocalDropPaths keeps local file URLs, and AcceptedDropPaths
 * filters them by stat and extension. TakeDropAsCopy accepts the event as a copy only when paths
 * remain. DropSteps maps the chosen mode onto the accepted paths.
 */
#include "DroppedPaths.h"

#include "PathParts.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <sys/stat.h>

QStringList LocalDropPaths(const QMimeData& data) {
    QStringList paths;
    for (QUrl url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        // A file address naming another host is not on this machine.
        if (url.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
            url.setHost(QString());
        if (!url.host().isEmpty())
            continue;
        const QString path = url.toLocalFile();
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}

QStringList TakeDropAsCopy(QDropEvent& event, bool acceptedOnly) {
    QStringList paths;
    // Without a copy action or MIME data the list stays empty and the event is ignored.
    if ((event.possibleActions() & Qt::CopyAction) && event.mimeData()) {
        paths = LocalDropPaths(*event.mimeData());
        if (acceptedOnly)
            paths = AcceptedDropPaths(paths);
    }
    if (paths.isEmpty()) {
        event.ignore();
        return {};
    }
    event.setDropAction(Qt::CopyAction);
    event.accept();
    return paths;
}

bool IsAcceptedDropPath(const QString& path) {
    // Paths with line breaks are refused before any filesystem call.
    if (path.isEmpty() || path.contains(u'\n') || path.contains(u'\r'))
        return false;
    struct stat st {};
    // stat follows symlinks, so a link counts as its target; a path that does not exist is
    // refused.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode))
        return true;
    const QString extension = pathparts::Extension(path);
    // Only regular files with one of these three extensions pass; a directory has already passed
    // whatever its name.
    return S_ISREG(st.st_mode) &&
           (extension == QStringLiteral(".bmp") || extension == QStringLiteral(".jpg") ||
            extension == QStringLiteral(".script"));
}

QStringList AcceptedDropPaths(const QStringList& paths) {
    QStringList accepted;
    for (const QString& path : paths)
        if (IsAcceptedDropPath(path))
            accepted << path;
    return accepted;
}

QList<TDropStep> DropSteps(TDropMode mode, const QStringList& paths) {
    QList<TDropStep> steps;
    for (const QString& path : AcceptedDropPaths(paths)) {
        switch (mode) {
        case dmReplace:
            steps.append({TDropAction::SetSource, path});
            // Only the first path replaces; dmReplace with three paths gives SetSource, AddToList,
            // AddToList.
            mode = dmAddToList;
            break;
        case dmNew:
            steps.append({TDropAction::NewWindow, path});
            mode = dmAddToList;
            break;
        case dmAddToList:
            steps.append({TDropAction::AddToList, path});
            break;
        // No steps come from any path in this mode.
        case dmNone:
        default: // no choice, or Cancel
            break;
        }
    }
    return steps;
}
