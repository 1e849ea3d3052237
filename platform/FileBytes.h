#pragma once

#include "Exceptions.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>

// Whole-file reads and atomic whole-file writes. Failures raise EInOutError naming the path and the
// system's reason.

// A file refused because it is larger than what its reader takes.
class EFileTooLarge : public EInOutError {
public:
    using EInOutError::EInOutError;
};

// The file's bytes. A file of more than maxSize bytes (as it stands, or as it grows while it is
// read) raises EFileTooLarge naming the file, before its contents take any memory: every caller
// states the most a real file of its kind holds.
QByteArray ReadFileBytes(const QString& path, qint64 maxSize);
// Raises the EFileTooLarge of ReadFileBytes when the path names a file of more than maxSize bytes;
// anything else (a smaller file, a missing one) passes. For a caller that must refuse before it
// changes anything.
void RefuseFileLargerThan(const QString& path, qint64 maxSize);

// A descriptor open for reading on the file, which must be a regular file: a pipe, device or
// folder in its place raises at once instead of blocking. The file's size goes to size when given.
int OpenRegularFile(const QString& path, qint64* size = nullptr);

// Replaces the file with the bytes, or creates it: the bytes go to a new file in the same folder,
// which is flushed to disk and then renamed over the old one, so the old file stays intact until the
// new one is complete. An existing file keeps its permissions; a symbolic link keeps pointing at the
// file it names, which is the one replaced. The folder must exist.
void WriteFileAtomically(const QString& path, const QByteArray& bytes);

// The name of the file that a temporary file of WriteFileAtomically stands for: "list.ini" for
// "list.ini.tmp1k2j3h". Only the writer's exact form counts ("<name>.tmp" and a 32-bit number in
// base 36, lower case, without leading zeros); any other name gives ''.
QString TemporaryFileTarget(const QString& fileName);

// Removes from the folder the temporary files that WriteFileAtomically leaves when its process dies
// in the middle of a write: files of its exact naming whose target name `written` owns, that no
// writer holds and that have not changed for minAge. Every other file stays, whatever its name or
// age; a write going on in another process is never touched. Returns how many were removed; a
// folder that cannot be read gives 0.
int RemoveStaleTemporaryFiles(const QString& folder,
                              const std::function<bool(const QString& target)>& written,
                              std::chrono::milliseconds minAge = std::chrono::seconds(10));
