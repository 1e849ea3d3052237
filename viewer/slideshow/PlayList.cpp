#include "PlayList.h"

#include "FileBytes.h"
#include "PathParts.h"
#include "TextFile.h"

#include <QFileInfo>

QStringList LoadPlayList(const QString& path) {
    return SplitLines(ReadTextFile(path, MaxPlayListFileSize));
}

void SavePlayList(const QString& path, const QStringList& items) {
    const QFileInfo old(path);
    if (old.isFile() && old.size() > MaxPlayListFileSize)
        throw EFileTooLarge(
            QStringLiteral("Cannot write file \"%1\": it is too large to be read (%2 bytes), so it "
                           "is left as it is.")
                .arg(path)
                .arg(old.size()));
    QString text;
    for (const QString& item : items)
        text += item + QLatin1String("\r\n");
    // Every item must read back as it is: an item that begins like a byte-order mark, or holds
    // what the code page lacks, takes a file with a mark.
    WriteFileAtomically(path, EncodeTextFaithfully(text));
}

bool ReloadsWhenShown(const QString& item) {
    return pathparts::Extension(item) == QLatin1String(".script") ||
           (!item.isEmpty() && QFileInfo(item).isDir());
}
