#pragma once

#include "ImageType.h"
#include "PicsHistory.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// What a picture window knows besides its controls: its settings, its playlist and history and
// the picture it shows, with the choice of the items its slideshow loads. No widgets, so the
// slideshow's choices are tested on their own. Every member belongs to the user-interface thread;
// loaders read and write them through calls into that thread.
class TPictureWindowState {
public:
    // A window whose playlist file lies in listsFolder.
    explicit TPictureWindowState(QString listsFolder);
    virtual ~TPictureWindowState();

    // The item whose picture is shown: the history entry being replayed, else the playlist entry
    // at CurPlayCount ('' when there is none).
    QString GetCurPlayItem() const;
    // The next item: one entry newer in the history while it is replayed, else the next playlist
    // entry (a random one with IsRandom), after reading the playlist file again when it changed.
    // Raises EInOutError when the changed file cannot be read.
    QString GetNextPlayItem(bool IsRandom);
    // One entry older in the history; '' at the oldest entry or with no history.
    QString GetPrevPlayItem();
    // Whether a step loads the item: always when it differs from the item shown (case regarded)
    // or nothing is shown yet; a script or a folder also when it is the one shown.
    bool NeedsLoad(const QString& item, const QString& cur) const;

    QString PlayListFile() const;
    // Writes PlayList to the playlist file and notes its age, so the window does not read its own
    // write again. Raises EInOutError when the file cannot be written; PlayList keeps the change.
    void WritePlayList();
    // Appends items to the playlist and writes the file.
    void AddToPlayList(const QStringList& items);

    // Draws a playlist index 0 .. count - 1; the process's generator unless a test sets another.
    std::function<int(int)> RandomIndex;

    TImageType ImageType = itImage;
    QString ImagePath;
    QString ImageCommand;
    QString ImageURL;
    QString ID;
    bool RealSize = false;
    bool IsEmpty = false;
    bool IsResize = false;
    bool FileAsCaption = false;
    bool RandomOrder = false;
    bool IsHistory = false;
    bool CaptionVisible = true;
    bool LoadingVisible = true;
    bool Fading = false;
    int RealWidth = 0;
    int RealHeight = 0;
    int MaxSize = 0;
    int MaxBlendValue = 255;
    QStringList PlayList;
    TPicsHistory HistoryList;
    int PlayCount = 0;
    qint32 PlayListTime = 0;
    int CurPlayCount = 0;
    QStringList DirPlayList; // "folder=index" lines
    QString ImageCaption;
    QDateTime LastImageTime;

protected:
    // Behind the window's properties: changed only through their setters.
    bool FOnTop = false;
    int FFrameWidth = 8;
    QString FImageFrame;

private:
    void TakeHistoryEntry();

    QString FListsFolder;
};
