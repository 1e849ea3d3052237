#pragma once

#include <QString>

// "Korvest/GlimmoraDev/" when the program's path contains "Projects" (case regarded), else
// "Korvest/Glimmora/".
QString DataFolderSuffix(const QString& exePath);

// The user's data folder of the program at exePath, ending with "/".
QString UserDataFolderFor(const QString& exePath);
// The common data folder of the program at exePath (the download cache and common.ini), ending with "/".
QString CommonDataFolderFor(const QString& exePath);

// The single-instance lock: what taking it found, and why it failed when it did.
struct TInstanceLock {
    enum TState { Taken, HeldByOther, Failed } State = Failed;
    QString Error; // for Failed: a message for the error box
};
// The file whose lock is the instance's: "GlimmoraMutex" in the data folder of the program at exePath.
QString InstanceLockFile(const QString& exePath);
// Removes the temporary files that writes cut off by a crash left in the data folders: only those
// of the files the program itself writes there. Call it with the instance lock held.
void RemoveStaleWrites(const QString& exePath);

// Writes a key of the window's list.ini section. A write that fails is shown in the error box once
// and not again until a write to list.ini succeeds, so a slideshow on a full disk does not raise a
// box at every picture; the window goes on with the value it holds and writes it again next time.
void WriteWindowSetting(const QString& id, const QString& key, int value);
void WriteWindowSetting(const QString& id, const QString& key, bool value);
void WriteWindowSetting(const QString& id, const QString& key, const QString& value);

// Whether a file name in ListsDir is one PlayListFileName makes: "<ID>.lst" with the ID as it names
// its file.
bool IsPlayListFileName(const QString& fileName);

// The playlist file of the window with that ID, always in ListsDir: "<ID>.lst" for the IDs the
// program draws; a section name that is not a plain name is percent-encoded into the file name.
QString PlayListFileName(const QString& id);
// The same in another playlist folder.
QString PlayListFileName(const QString& listsFolder, const QString& id);

// A new window ID: the decimal text of a random number 0..99999 that no window in WindowList
// uses, that names no list.ini section and no playlist file. Raises Exception when all are taken.
QString NewWindowID();
