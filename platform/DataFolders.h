#pragma once

#include <QString>

// Folders the programs keep their files in, after the XDG base-directory rules.
namespace datafolders {

// $XDG_DATA_HOME, else ~/.local/share: per-user application data.
QString UserDataHome();
// $XDG_CACHE_HOME, else ~/.cache: the download cache and the settings shared by every window.
QString CacheHome();
// $XDG_CONFIG_HOME, else ~/.config: the autostart entry.
QString ConfigHome();
// $XDG_RUNTIME_DIR, else the temporary folder: the single-instance lock.
QString RuntimeDir();
// The folder of the running program, with a trailing "/". The programs and their assets sit there.
QString ProgramFolder();

} // namespace datafolders
