#include "PlayList.h"

#include "PathParts.h"
#include "TextFile.h"

#include <QFileInfo>

QStringList LoadPlayList(const QString& path) {
    return SplitLines(ReadTextFile(path));
}

void SavePlayList(const QString& path, const QStringList& items) {
    QString text;
    for (const QString& item : items)
        text += item + QLatin1String("\r\n");
    WriteTextFile(path, text, LineBreak::CrLf);
}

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

bool ReloadsWhenShown(const QString& item) {
    return pathparts::Extension(item) == QLatin1String(".script") ||
           (!item.isEmpty() && QFileInfo(item).isDir());
}
