#pragma once

#include <QString>

namespace shell {

// Lowers the whole process, every thread it has so far and every thread it starts later, to
// the idle scheduling priority (nice 19).
void SetIdlePriority();

// Moves a file or folder, with everything in it, to the desktop's trash (any path length);
// false on failure, and then nothing has moved.
bool MoveToTrash(const QString& path);

// Opens a file, folder or web address with the desktop's default program, or, with parameters,
// starts the program `file` with those parameters (split as a shell would, so a path with blanks
// must be quoted) in `folder`. A relative file name is looked up in `folder` first.
// Reports nothing: a launch that fails does nothing visible.
void Launch(const QString& file, const QString& parameters = {}, const QString& folder = {});

// A path as an argument of another program, in a form it cannot read as an option: a relative
// path that begins with "-" gets "./" before it, which names the same file. Anything else as it is.
QString PathArgument(const QString& path);

// The XDG autostart entry that starts the program at log-in.
QString AutostartEntryPath();
// Writes the entry with the quoted program path as its Exec line. Raises EInOutError naming the
// entry and the reason when it cannot be written (no config folder, or one that cannot be made).
void WriteAutostartEntry(const QString& programPath);
// Removes the entry; one that is not there is no error. Raises EInOutError when it stays.
void RemoveAutostartEntry();
// Writes the entry for the program when on, removes it when off; raises as those two do, so a
// start at log-in that will not happen is never left unsaid.
void SetAutostart(bool on, const QString& programPath);
// The Exec value that starts that program, quoted and escaped as desktop entries require.
QString AutostartExecValue(const QString& programPath);

} // namespace shell
