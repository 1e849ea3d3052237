#pragma once

#include "PlayItem.h"

#include <QString>
#include <QStringList>

// The playlist file of a window: one item per line, each line ended by CR LF, in the code page
// without a byte-order mark; read with byte-order-mark detection, CR, LF and CR LF ending a line.

// A playlist line is a path or an address of some hundred bytes: 64 MiB holds hundreds of thousands
// of them, more than any slideshow, and its items stay within a few hundred megabytes of memory.
constexpr qint64 MaxPlayListFileSize = qint64(64) << 20;

// Raises EInOutError when the file cannot be read, EFileTooLarge past MaxPlayListFileSize.
QStringList LoadPlayList(const QString& path);
// Replaces the file atomically; raises EInOutError when it cannot be written (the old file stays).
// A file too large to be read is never replaced: what it holds was never seen, so it would be lost.
void SavePlayList(const QString& path, const QStringList& items);

// An item that is loaded again when it is the one already shown: a script or an existing folder.
bool ReloadsWhenShown(const QString& item);
