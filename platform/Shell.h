#pragma once

#include <QString>

namespace shell {

// Lowers the whole process to the idle scheduling priority (nice 19).
void SetIdlePriority();

// Moves a file or folder, with everything in it, to the desktop's trash; false on failure.
bool MoveToTrash(const QString& path);

// Opens a file, folder or web address with the desktop's default program, or, with parameters,
// starts the program `file` with those parameters (split as a shell would) in `folder`.
// Reports nothing: a launch that fails does nothing visible.
void Launch(const QString& file, const QString& parameters = {}, const QString& folder = {});

// The XDG autostart entry that starts the program at log-in.
QString AutostartEntryPath();
// Writes the entry with the quoted program path as its Exec line; false on failure.
bool WriteAutostartEntry(const QString& programPath);
void RemoveAutostartEntry();

} // namespace shell
