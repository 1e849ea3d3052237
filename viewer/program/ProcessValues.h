#pragma once

#include <QList>
#include <QString>
#include <memory>

class TForm1;
class TIniFile;
class TImageCache;
class TLoaderOwner;
class TNamedMutex;

// Values the whole picture program shares. The first picture window sets them up and they live
// until the process ends (tests free them with ProcessTearDown).
extern QList<TForm1*> WindowList;           // every picture window, in creation order
extern std::unique_ptr<TIniFile> ConfIni;   // conf.ini in UserDataDir
extern std::unique_ptr<TIniFile> ListIni;   // list.ini in UserDataDir; none before the set-up
extern std::unique_ptr<TIniFile> CommonIni; // common.ini in CommonDataDir
extern QString UserDataDir;                 // ends with "/"
extern QString CommonDataDir;               // ends with "/"
extern QString ListsDir;                    // no trailing "/"
extern QString CacheDir;                    // no trailing "/"
extern int FadeValue;                       // 0..200
// The owner of every running load, which hands each the process's download cache.
extern std::unique_ptr<TLoaderOwner> Loaders;

// "Korvest/GlimmoraDev/" when the program's path contains "Projects" (case regarded), else
// "Korvest/Glimmora/".
QString DataFolderSuffix(const QString& exePath);

// UserDataDir of the program at exePath.
QString UserDataFolderFor(const QString& exePath);

// The process-wide set-up the first window does: the lock, idle priority, the data folders with
// "Lists" and "Cache", the three settings files, the download cache with its settings and the
// fade speed. exePath decides the data folders' suffix.
void ProcessSetUp(const QString& exePath);
// The single-instance lock: what taking it found, and why it failed when it did.
struct TInstanceLock {
    enum TState { Taken, HeldByOther, Failed } State = Failed;
    QString Error; // for Failed: a message for the error box
};
// The file whose lock is the instance's: "GlimmoraMutex" in the data folder of the program at exePath.
QString InstanceLockFile(const QString& exePath);
// Takes the single-instance lock for the life of the process: the lock of a file in the data
// folder the instance writes (folder and file made if need be), so instances that would share
// their settings never run together, whatever their runtime folders. Checking and taking in one
// step leaves no gap for two instances started at the same moment. A lock that cannot be taken
// for any other reason than another instance (a folder that cannot be made, a file system without
// locks) is Failed, never taken: the instance must not run.
TInstanceLock TakeInstanceLock(const QString& exePath);
// Removes the temporary files that writes cut off by a crash left in the data folders: only those
// of the files the program itself writes there. Call it with the instance lock held.
void RemoveStaleWrites(const QString& exePath);
// Frees what ProcessSetUp made and forgets the windows (it does not destroy them).
void ProcessTearDown();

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
