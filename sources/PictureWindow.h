#pragma once

#include "ImageType.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class TImageLoader;

// The picture window as its loader sees it: the fields a load reads, the hand-over, the status
// label, the folder positions and the window's reference to its loader.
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

    // ---- read by a load ----
    virtual QString GetImageURL() const = 0; // address of the picture shown
    virtual QString GetImageCaption() const = 0;
    virtual QString GetImageCommand() const = 0;
    virtual bool GetRealSize() const = 0;
    virtual int GetMaxSize() const = 0;
    virtual bool GetIsResize() const = 0;
    virtual bool GetIsHistory() const = 0;
    virtual bool GetRandomOrder() const = 0;
    virtual int GetPlayCount() const = 0;
    // The folder positions: "folder=index" lines, created empty with the window and never stored.
    // Only loaders read and write them.
    virtual QStringList& GetDirPlayList() = 0;

    // ---- the hand-over, in the order a loader calls them ----
    virtual void SetIsEmpty(bool value) = 0;
    virtual void HideLoading() = 0; // the status label lLoading
    virtual void SetImageURL(const QString& value) = 0;
    // The picture of Image1: Format_RGB32, or Format_Grayscale8 for a grey picture.
    virtual void SetPicture(const QImage& picture) = 0;
    virtual void SetImageType(TImageType value) = 0;
    virtual void SetImageCommand(const QString& value) = 0;
    virtual void SetRealWidth(int value) = 0;
    virtual void SetRealHeight(int value) = 0;
    virtual void SetImageCaption(const QString& value) = 0;
    // Fit, frame and captions.
    virtual void NormalizeImage(int IsEffect) = 0;
    virtual void SetCurPlayCount(int value) = 0;
    // A new entry of HistoryList, stamped now.
    virtual void HistoryAdd(const QString& ValURL, const QString& ValItem, const QString& ValCaption,
                            const QString& ValCommand) = 0;
    virtual void SetIsResize(bool value) = 0;

    // ---- around the hand-over ----
    // Fades to full transparency, and back to the resting opacity. Each returns at once; done runs
    // on the user-interface thread once the fade has ended, or once the window is gone.
    virtual void FadeIn(std::function<void()> done) = 0;
    virtual void FadeOut(std::function<void()> done) = 0;
    // The text of lLoading; its visibility stays as it is.
    virtual void SetLoadingText(const QString& text) = 0;
    // Clears CurLoader when it names this loader; a newer loader recorded there stays.
    virtual void ClearCurLoader(const TImageLoader* loader) = 0;
};
