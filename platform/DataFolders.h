#pragma once

#include <QString>

// Folders the programs keep their files in, after the XDG base-directory rules: a variable that
// holds an absolute path wins, else the folder below $HOME; a relative value is ignored, as the
// rules demand. '' when neither gives an absolute path.
namespace datafolders {

// $XDG_DATA_HOME, else ~/.local/share: per-user application data.
QString UserDataHome();
// $XDG_CACHE_HOME, else ~/.cache: the download cache and the settings shared by every window.
QString CacheHome();
// $XDG_CONFIG_HOME, else ~/.config: the autostart entry.
QString ConfigHome();
// $XDG_RUNTIME_DIR when it names an existing folder, else the temporary folder: the single-instance lock.
QString RuntimeDir();
// True when RuntimeDir() is the temporary folder that every user shares.
bool RuntimeDirIsShared();
// The folder of the running program, with a trailing "/". The programs and their assets sit there.
QString ProgramFolder();

} // namespace datafolders
