#pragma once

#include "ImageType.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class TImageLoader;

// The fields of a window that a load reads, as they stood at one moment.
struct TWindowSnapshot {
    QString ImageURL; // address of the picture shown
    QString ImageCaption;
    QString ImageCommand;
    bool RealSize = false;
    int MaxSize = 0;
    bool IsResize = false;
    bool IsHistory = false;
    bool RandomOrder = false;
    int PlayCount = 0;

    // The window re-fits after a resize or replays its history: a script is not run again and a
    // folder not searched again, and the hand-over adds no history entry.
    bool Replaying() const { return IsResize || IsHistory; }
};

// The snapshot of a window that keeps these fields under their own names.
template <class TFields> TWindowSnapshot SnapshotOf(const TFields& w) {
    return {.ImageURL = w.ImageURL,
            .ImageCaption = w.ImageCaption,
            .ImageCommand = w.ImageCommand,
            .RealSize = w.RealSize,
            .MaxSize = w.MaxSize,
            .IsResize = w.IsResize,
            .IsHistory = w.IsHistory,
            .RandomOrder = w.RandomOrder,
            .PlayCount = w.PlayCount};
}

// What a load hands to its window.
struct THandOver {
    QString ImagePath; // the item loaded, for the history entry
    QString ImageURL;
    QString ImageCaption;
    QString ImageCommand;
    TImageType ImageType = itImage;
    // Format_RGB32, or Format_Grayscale8 for a grey picture.
    QImage Picture;
    int RealWidth = 0;
    int RealHeight = 0;
};

// The picture window as its loader sees it: one snapshot of the fields a load reads, the folder
// positions, one hand-over, the status label, the fades and the window's reference to its loader.
//
// A loader calls every member on the user-interface thread, each call in a blocking queued call
// that the loader thread waits for, so the window needs no locks. Once WindowObject() is
// destroyed no loader calls any member again; the window must therefore not run queued calls
// (process events) from its own destructor. Member names carry Get/Set so that a window can keep
// fields of the plain names.
class TPictureWindow {
public:
    virtual ~TPictureWindow() = default;

    // The object whose destruction ends the window (the window widget itself).
    virtual QObject* WindowObject() = 0;

    // The fields a load reads, as they stand now.
    virtual TWindowSnapshot Snapshot() const = 0;
    // The folder positions: "folder=index" lines, created empty with the window and never stored.
    // Only loaders read and write them.
    virtual QStringList& GetDirPlayList() = 0;

    // Takes a loaded picture with its fields, fits it, notes the playlist position shown and adds a
    // history entry unless the window re-fits or replays its history; then the re-fit is done.
    void TakeHandOver(const THandOver& loaded);

    // Fades to full transparency, and back to the resting opacity. Each returns at once; done runs
    // on the user-interface thread once the fade has ended, or once the window is gone.
    virtual void FadeIn(std::function<void()> done) = 0;
    virtual void FadeOut(std::function<void()> done) = 0;
    // The text of lLoading; its visibility stays as it is.
    virtual void SetLoadingText(const QString& text) = 0;
    virtual void HideLoading() = 0; // the status label lLoading
    // Clears CurLoader when it names this loader; a newer loader recorded there stays.
    virtual void ClearCurLoader(const TImageLoader* loader) = 0;

protected:
    // ---- the steps of TakeHandOver ----
    virtual void SetIsEmpty(bool value) = 0;
    virtual void SetImageURL(const QString& value) = 0;
    virtual void SetPicture(const QImage& picture) = 0; // of Image1
    virtual void SetImageType(TImageType value) = 0;
    virtual void SetImageCommand(const QString& value) = 0;
    virtual void SetRealWidth(int value) = 0;
    virtual void SetRealHeight(int value) = 0;
    virtual void SetImageCaption(const QString& value) = 0;
    // Fit, frame and captions.
    virtual void NormalizeImage() = 0;
    virtual void SetCurPlayCount(int value) = 0;
    // A new entry of HistoryList, stamped now.
    virtual void HistoryAdd(const QString& ValURL, const QString& ValItem, const QString& ValCaption,
                            const QString& ValCommand) = 0;
    virtual void SetIsResize(bool value) = 0;
};
