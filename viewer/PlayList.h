#pragma once

#include "PlayItem.h"

#include <QString>
#include <QStringList>

// The playlist file of a window: one item per line, each line ended by CR LF, in the code page
// without a byte-order mark; read with byte-order-mark detection, CR, LF and CR LF ending a line.

// Raises EInOutError when the file cannot be read.
QStringList LoadPlayList(const QString& path);
// Replaces the file atomically; raises EInOutError when it cannot be written (the old file stays).
void SavePlayList(const QString& path, const QStringList& items);

// An item that is loaded again when it is the one already shown: a script or an existing folder.
bool ReloadsWhenShown(const QString& item);
