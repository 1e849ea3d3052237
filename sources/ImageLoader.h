#pragma once

#include "Exceptions.h"
#include "ImageType.h"
#include "LoadedPicture.h"
#include "PictureWindow.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>
#include <optional>

class TImageCache;
class TVariant;
class TJvInterpreterArgs;

// Loads that lead back to themselves (a script whose picture address is its own file, a folder
// holding such a script) stop here.
class ELoadNestingError : public Exception {
public:
    using Exception::Exception;
};

// One picture load for one window on a thread of its own: tells the item's kind (web address,
// script, picture file, folder), loads it, fits it to the window's MaxSize and hands it to the
// window, which fades out, takes it and fades in again. Everything done to the window runs on the
// user-interface thread while the loader waits. The window's fields are read in one call wherever
// the load needs them, again only once its own work (a download, a script, a folder walk, a decode)
// has given the window time to change.
//
// The window's side: start it through the program's TLoaderOwner and record it as the window's
// CurLoader. Set DontUpdate to drop its result. A window that is destroyed while it runs is never
// touched again.
class TImageLoader : public QThread {
    Q_OBJECT
public:
    // The download cache the load uses; null: pictures are always fetched.
    explicit TImageLoader(TImageCache* cache, QObject* parent = nullptr);

    // The window the picture is loaded for; set on the user-interface thread before the start.
    void SetSourceForm(TPictureWindow* window);
    // On the user-interface thread: the window is treated as gone from now on, before it is
    // destroyed (a window removed inside its own command). The load stops and reaches it no more.
    void ForgetWindow();

    TImageType ImageType = itImage;
    QString ImageCommand;
    QString ImagePath; // the item to load
    QString ImageURL;
    QString ImageCaption;
    qint32 RealWidth = 0;
    qint32 RealHeight = 0;
    TLoadedPicture Image;
    QStringList FileList;
    // Set: the result is dropped, and a running script or download is stopped.
    std::atomic<bool> DontUpdate{false};

    // How the load ended; read once the thread has ended.
    struct TResult {
        bool Failed = false; // "Loading failed." was shown
        QString Cause;       // why: the message of the failure
    };
    TResult Result;

    // Longest run of a script, in milliseconds; a longer run fails the load like a script error.
    qint64 ScriptTimeBudget = 120000;
    // Deepest nesting of LoadImage (a script's picture address, a folder's file).
    static constexpr int MaxLoadNesting = 8;

protected:
    void run() override; // Execute

private:
    class EWindowGone; // the window was destroyed: the load ends without another word to it

    void Execute();
    void LoadImage(const QString& Path);
    void LoadWeb(const QString& Path);
    void LoadScript(const QString& Path);
    void LoadFile(const QString& Path);
    void FolderStep(const QString& Path);
    // Chooses the file of FileList to show next, reading and storing the folder's position.
    int TakeFolderEntry(const QString& Path);
    void RunScript(const QString& Path);
    int GetFiles(const QString& Dir);
    void AddToFileList(const QString& FileName, int Num);
    void ProgramGetValue(const QString& Identifier, TVariant& Value, const TJvInterpreterArgs& Args,
                         bool& Done);
    void SetImage(const QString& URL, const QString& PageURL, const QString& Caption);
    void SetImageURL(const QString& URL);
    // The hand-over between the window's fades, unless the window only re-fits.
    void HandOver();
    // The picture and its fields to the window, in one call.
    void UpdateForm();

    // Runs action on the user-interface thread with the window and waits for it; false when the
    // window is gone. An exception of the action is raised again on the loader thread.
    bool OnWindow(const std::function<void(TPictureWindow&)>& action);
    // As OnWindow, raising EWindowGone when the window is gone.
    void WithWindow(const std::function<void(TPictureWindow&)>& action);
    // The window's fields as the load last read them, read again once the load's own work since
    // then may have let them change.
    const TWindowSnapshot& Window();
    // Work of the load's own is done (a download, a script run, a folder walk, a decode): the
    // window may have changed meanwhile.
    void WindowMayHaveChanged() { FWindowSnapshot.reset(); }
    // Runs start with the window on the user-interface thread and waits until it has called its
    // done (a fade has ended) or the window is gone.
    void Await(const std::function<void(TPictureWindow&, std::function<void()>)>& start);

    TImageCache* const FCache;
    // Touched on the user-interface thread only.
    TPictureWindow* FWindow = nullptr;
    QPointer<QObject> FWindowObject;

    std::optional<TWindowSnapshot> FWindowSnapshot;
    // ImageURL is the address the window shows until a load sets its own.
    bool FURLFromWindow = false;
    int FNesting = 0;
    QString FDownloadFailure;
    // Set on the user-interface thread when the window is destroyed; read by the loader.
    std::atomic<bool> FWindowGone{false};
    // Nothing more will be shown: the work under way may stop.
    bool Stopping() const { return DontUpdate.load() || FWindowGone.load(); }
};
