/*
 * Classifies a playlist item: the web prefix and the script extension are tested on the text
 * alone, before the empty check and any file-system lookup.
 */
#include "PlayItem.h"

#include "PathParts.h"

#include <QFileInfo>

TItemKind ItemKind(const QString& item) {
    if (item.startsWith(QLatin1String("http"), Qt::CaseSensitive))
        return TItemKind::Web;
    if (pathparts::Extension(item) == QLatin1String(".script"))
        return TItemKind::Script;
    if (item.isEmpty())
        return TItemKind::None;
    const QFileInfo info(item);
    if (info.isFile())
        return TItemKind::File;
    if (info.isDir())
        return TItemKind::Folder;
    return TItemKind::None;
}
