#pragma once

#include "Exceptions.h"
#include "ProcessValues.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>

class TAboutForm;
class TForm1;
class TImageCache;
class TIniFile;
class TLoaderOwner;
class TMainForm;
class TNamedMutex;
class TOptionsForm;
class TPropForm;
class TPultForm;
class TTimer;

// What the picture program's windows and dialogs share for one run: the windows, the forms made at
// start-up, the data folders, the settings files, the download cache and its loads. The program
// entry makes it before the first window and keeps it to the end; a test makes one per test. One
// exists at a time, and every part reaches it through Program().
class TGlimmoraProgram {
public:
    // Raises ENoProgram when another one exists.
    TGlimmoraProgram();
    // Ends the run: show-one mode stops, the windows still there (and those whose removal is
    // pending) are destroyed, the loads end, then the forms, the settings files, the download cache
    // and the instance lock go. Nothing is written.
    ~TGlimmoraProgram();
    TGlimmoraProgram(const TGlimmoraProgram&) = delete;
    TGlimmoraProgram& operator=(const TGlimmoraProgram&) = delete;

    // The context that exists, none before the first and after the last.
    static TGlimmoraProgram* Current();

    // Takes the single-instance lock for the life of this context: the lock of a file in the data
    // folder the instance writes (folder and file made if need be), so instances that would share
    // their settings never run together, whatever their runtime folders. Checking and taking in one
    // step leaves no gap for two instances started at the same moment. A lock that cannot be taken
    // for any other reason than another instance (a folder that cannot be made, a file system
    // without locks) is Failed, never taken: the instance must not run.
    TInstanceLock TakeInstanceLock(const QString& exePath);
    // The set-up the first window does: the lock, idle priority, the data folders with "Lists" and
    // "Cache", the three settings files, the download cache with its settings and the fade speed.
    // exePath decides the data folders' suffix.
    void SetUp(const QString& exePath);

    // ---- the windows and forms ----
    QList<TForm1*> WindowList; // every picture window, in creation order
    QPointer<TForm1> Form1;    // the first picture window; null once it is removed
    // The forms the program entry creates, in this order; the dialogs come after the windows.
    std::unique_ptr<TMainForm> MainForm;
    std::unique_ptr<TPultForm> PultForm;
    std::unique_ptr<TPropForm> PropForm;
    std::unique_ptr<TOptionsForm> OptionsForm;
    std::unique_ptr<TAboutForm> AboutForm;
    // Show-one mode's timer: one for the program, as the first window may be removed. Made by the
    // first window.
    std::unique_ptr<TTimer> ShowOneTimer;
    // The pause after each opacity step of a show-one fade; tests shorten it.
    std::chrono::milliseconds ShowOneStepDelay{5};

    // ---- the values SetUp reads ----
    std::unique_ptr<TIniFile> ConfIni;   // conf.ini in UserDataDir
    std::unique_ptr<TIniFile> ListIni;   // list.ini in UserDataDir; none before the set-up
    std::unique_ptr<TIniFile> CommonIni; // common.ini in CommonDataDir
    QString UserDataDir;                 // ends with "/"
    QString CommonDataDir;               // ends with "/"
    QString ListsDir;                    // no trailing "/"
    QString CacheDir;                    // no trailing "/"
    int FadeValue = 100;                 // 0..200
    // The owner of every running load, which hands each the download cache.
    std::unique_ptr<TLoaderOwner> Loaders;

    // The folder the script editor is looked for in instead of the program's own; '' for that.
    // Tests run the launch against a stand-in editor this way.
    QString ScriptEditorFolder;
    // Whether a failed list.ini write has been shown since the last one that succeeded.
    bool ListIniFailureShown = false;

private:
    std::unique_ptr<TNamedMutex> FInstanceLock;
    std::unique_ptr<TImageCache> FImageCache;
};

// There is no program context: a window or a dialog was made, or a command ran, outside a run.
class ENoProgram : public Exception {
public:
    using Exception::Exception;
};

// The program context that exists; raises ENoProgram when there is none.
TGlimmoraProgram& Program();
