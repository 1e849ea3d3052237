/*
 * Picks the items a picture window loads: while HistoryList.Position is above 0 the steps walk the
 * history, otherwise the playlist, which is read again when its file has changed. WritePlayList
 * notes the file's age after every write, and GetNextPlayItem compares against it, so the window
 * rereads only files changed by others. RandomIndex is stored at construction so a test can
 * replace it.
 */
#include "WindowState.h"

#include "DosDateTime.h"
#include "PlayList.h"
#include "ProcessValues.h"

#include <QFileInfo>
#include <QRandomGenerator>

TPictureWindowState::TPictureWindowState(QString listsFolder)
    : RandomIndex([](int count) { return int(QRandomGenerator::global()->bounded(count)); }),
      FListsFolder(std::move(listsFolder)) {}

TPictureWindowState::~TPictureWindowState() = default;

QString TPictureWindowState::GetCurPlayItem() const {
    if (IsHistory)
        return HistoryList.CurListItem(HistoryList.Item);
    // CurPlayCount out of range gives '' instead of failing.
    if (CurPlayCount < 0 || CurPlayCount > PlayList.size() - 1)
        return {};
    return PlayList.at(CurPlayCount);
}

void TPictureWindowState::TakeHistoryEntry() {
    ImagePath = HistoryList.CurListItem(HistoryList.Item);
    ImageCommand = HistoryList.CurListItem(HistoryList.Command);
    ImageURL = HistoryList.CurListItem(HistoryList.URL);
    ImageCaption = HistoryList.CurListItem(HistoryList.Caption);
    IsHistory = true;
}

QString TPictureWindowState::GetNextPlayItem(bool IsRandom) {
    // Position above 0 means the history is being replayed; stepping toward 0 goes to newer
    // entries.
    if (HistoryList.Position > 0) {
        HistoryList.Position = HistoryList.Position - 1;
        TakeHistoryEntry();
        return ImagePath;
    }
    IsHistory = false;
    const QString file = PlayListFile();
    const qint32 age = dosdatetime::FileAge(file);
    // A missing file (age -1) or one no newer than the last noted keeps the playlist in memory.
    if (age != -1 && age > PlayListTime) {
        PlayList = LoadPlayList(file);
        PlayListTime = age;
    }
    // PlayCount advances even when the playlist is empty.
    PlayCount = PlayCount + 1;
    if (PlayList.isEmpty())
        return {};
    // Wraps to the first entry past the end, e.g. index 3 of a three-item list becomes 0.
    if (PlayCount > PlayList.size() - 1 || PlayCount < 0)
        PlayCount = 0;
    // The random draw replaces the wrapped index.
    if (IsRandom)
        PlayCount = RandomIndex(int(PlayList.size()));
    return PlayList.at(PlayCount);
}

QString TPictureWindowState::GetPrevPlayItem() {
    // With no history Count() - 1 is -1, so Position 0 already counts as the oldest and '' is
    // returned.
    if (HistoryList.Position >= HistoryList.Count() - 1)
        return {};
    HistoryList.Position = HistoryList.Position + 1;
    TakeHistoryEntry();
    return ImagePath;
}

bool TPictureWindowState::NeedsLoad(const QString& item, const QString& cur) const {
    if (item != cur || IsEmpty)
        return true;
    return ReloadsWhenShown(item);
}

QString TPictureWindowState::PlayListFile() const {
    return PlayListFileName(FListsFolder, ID);
}

void TPictureWindowState::WritePlayList() {
    const QString file = PlayListFile();
    SavePlayList(file, PlayList);
    PlayListTime = dosdatetime::FileAge(file);
}

void TPictureWindowState::AddToPlayList(const QStringList& items) {
    PlayList += items;
    WritePlayList();
}
