#pragma once

#include "ImageLoader.h"
#include "LoaderOwner.h"
#include "PictureWindow.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <ostream>

// Pictures made by the tests, and a picture window that records what its loader does to it.
namespace loadertest {

// A smooth colour pattern with some detail: gradients across, a ring and a few hard edges.
QImage ColourPattern(int width, int height);
QImage GreyPattern(int width, int height);

// JPEG bytes through libjpeg: colour pictures as YCbCr, Grayscale8 ones as grey. With a
// date-time text, an EXIF block (APP1 behind the JFIF segment) holds it as DateTime.
QByteArray EncodeJpeg(const QImage& image, int quality = 95, const QByteArray& exifDateTime = {});
// CMYK or YCCK bytes as Adobe programs write them: inverted, with an Adobe segment. Each pixel's
// ink is the inverse of its colour and key is none, unless keyOnly, which prints key only, at the
// inverse of the pixel's red channel.
QByteArray EncodeCmykJpeg(const QImage& image, bool ycck, bool keyOnly = false);
// Where the frame header holds the picture's height and width (two bytes each, most significant
// first); -1 when the bytes hold no frame header.
qsizetype FrameSizeAt(const QByteArray& jpeg);
// The bytes with a frame header that claims another size.
QByteArray WithClaimedSize(QByteArray jpeg, int width, int height);

// Largest difference of any channel of two pictures of one size (colour compared as RGB).
int MaxDifference(const QImage& a, const QImage& b);
double MeanDifference(const QImage& a, const QImage& b);

// Waits, spinning the event loop, until the object is destroyed; false after the time-out.
bool WaitUntilDestroyed(QObject* object, int timeoutMs = 60000);

// The owner of the loads the tests start without a download cache.
TLoaderOwner& TestLoaders();

// The window's side of a load that was handed over, in order.
inline const QStringList HandOverCalls = {
    "SetIsEmpty",      "HideLoading",     "SetImageURL",     "SetPicture",
    "SetImageType",    "SetImageCommand", "SetRealWidth",    "SetRealHeight",
    "SetImageCaption", "NormalizeImage",  "SetCurPlayCount",
};

// One history entry the window was given.
struct HistoryEntry {
    QString URL, Item, Caption, Command;
    bool operator==(const HistoryEntry&) const = default;
};
void PrintTo(const HistoryEntry& entry, std::ostream* os);

// What a window was told, kept apart from the window so that it outlives it.
struct CallLog {
    QStringList Calls;      // names of the members called, reads left out
    bool OnUiThread = true; // every call came on the user-interface thread
};

// A picture window with plain fields; every member a loader calls is noted in the log.
class TestWindow : public QObject, public TPictureWindow {
public:
    TestWindow();

    QObject* WindowObject() override { return this; }

    TWindowSnapshot Snapshot() const override;
    QStringList& GetDirPlayList() override {
        Read();
        return DirPlayList;
    }
    void FadeIn(std::function<void()> done) override;
    void FadeOut(std::function<void()> done) override {
        Note("FadeOut");
        done();
    }
    void SetLoadingText(const QString& text) override { Change("SetLoadingText", LoadingText, text); }
    void HideLoading() override { Change("HideLoading", LoadingVisible, false); }
    void ClearCurLoader(const TImageLoader* loader) override;

    // Starts a loader for the item through Owner, as the window does, and returns it; the owner
    // deletes it when it ends, after LastResult took its result. configure runs before the start.
    QPointer<TImageLoader> StartLoader(const QString& item,
                                       const std::function<void(TImageLoader&)>& configure = {});
    // Starts a loader and waits until it has ended; fails the test after a minute.
    void Load(const QString& item, const std::function<void(TImageLoader&)>& configure = {});

    QString ImageURL, ImageCaption, ImageCommand;
    bool RealSize = false;
    int MaxSize = 500;
    bool IsResize = false;
    bool IsHistory = false;
    bool RandomOrder = false;
    int PlayCount = 3;
    QStringList DirPlayList;

    bool IsEmpty = true;
    QImage Picture;
    TImageType ImageType = itFolder; // never set by a load: shows whether the hand-over ran
    int RealWidth = -1, RealHeight = -1;
    int CurPlayCount = 0;
    QList<HistoryEntry> History;
    QString LoadingText = QStringLiteral("Loading...");
    bool LoadingVisible = true;
    const TImageLoader* CurLoader = nullptr;
    TImageLoader::TResult LastResult;
    // Starts the loads: the tests' owner, without a download cache, unless a test sets its own.
    TLoaderOwner* Owner = &TestLoaders();

    std::shared_ptr<CallLog> Log = std::make_shared<CallLog>();
    // Runs inside FadeIn, after it is noted.
    std::function<void()> OnFadeIn;
    // Runs once, right after the next snapshot is taken: the window changes just after its load
    // looked at it.
    mutable std::function<void()> AfterSnapshot;

protected:
    void SetIsEmpty(bool value) override { Change("SetIsEmpty", IsEmpty, value); }
    void SetImageURL(const QString& value) override { Change("SetImageURL", ImageURL, value); }
    void SetPicture(const QImage& picture) override { Change("SetPicture", Picture, picture); }
    void SetImageType(TImageType value) override { Change("SetImageType", ImageType, value); }
    void SetImageCommand(const QString& value) override { Change("SetImageCommand", ImageCommand, value); }
    void SetRealWidth(int value) override { Change("SetRealWidth", RealWidth, value); }
    void SetRealHeight(int value) override { Change("SetRealHeight", RealHeight, value); }
    void SetImageCaption(const QString& value) override { Change("SetImageCaption", ImageCaption, value); }
    void NormalizeImage() override { Note("NormalizeImage"); }
    void SetCurPlayCount(int value) override { Change("SetCurPlayCount", CurPlayCount, value); }
    void HistoryAdd(const QString& ValURL, const QString& ValItem, const QString& ValCaption,
                    const QString& ValCommand) override;
    void SetIsResize(bool value) override { Change("SetIsResize", IsResize, value); }

private:
    // A change is noted by name; a read only for the thread it came on.
    void Note(const char* call);
    void Read() const;
    template <class T, class V> void Change(const char* call, T& field, const V& value) {
        Note(call);
        field = value;
    }
};

} // namespace loadertest
