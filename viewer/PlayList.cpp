/*
 * Loads a playlist by splitting the text file into lines and saves it with a CR LF after every
 * item.
 */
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

bool ReloadsWhenShown(const QString& item) {
    // An empty item is excluded before the directory test is made.
    return pathparts::Extension(item) == QLatin1String(".script") ||
           (!item.isEmpty() && QFileInfo(item).isDir());
}
