#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads and atomic whole-file writes. Failures raise EInOutError naming the path and the
// system's reason.

// The file's bytes.
QByteArray ReadFileBytes(const QString& path);

// Replaces the file with the bytes, or creates it: the bytes go to a new file in the same folder,
// which is flushed to disk and then renamed over the old one, so the old file stays intact until the
// new one is complete. An existing file keeps its permissions; a symbolic link keeps pointing at the
// file it names, which is the one replaced. The folder must exist.
void WriteFileAtomically(const QString& path, const QByteArray& bytes);
