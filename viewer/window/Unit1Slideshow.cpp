#include "GlimmoraProgram.h"
#include "ImageLoader.h"
#include "ItemChoice.h"
#include "LoaderOwner.h"
#include "PathParts.h"
#include "ProcessValues.h"
#include "Unit1.h"

#include <QDateTime>

void TForm1::WebTimerTimer() {
    LastImageTime = QDateTime::currentDateTime();
    if (FCurLoader)
        return; // a load of this window still runs: this tick is skipped
    WebTimer->SetEnabled(false);
    // The item shown first: taking the next one may leave the history.
    const QString cur = GetCurPlayItem();
    const QString next = GetNextPlayItem(RandomOrder);
    if (NeedsLoad(next, cur))
        StartLoader(next);
    WebTimer->SetEnabled(true);
}

void TForm1::StartLoader(const QString& Item) {
    if (Item.isEmpty())
        return;
    lLoading->SetCaption(QStringLiteral("Loading ") + pathparts::FileNamePart(Item) + QStringLiteral("..."));
    lLoading->setVisible(LoadingVisible);
    RefreshShape();
    if (FCurLoader)
        FCurLoader->DontUpdate = true;
    // Its clearing of CurLoader waits for this thread, so it always comes after this.
    FCurLoader = Program().Loaders->Start(this, Item);
}

TWindowSnapshot TForm1::Snapshot() const {
    return SnapshotOf(*this);
}

void TForm1::SetSource(const QString& Item) {
    if (Item.isEmpty())
        return;
    if (Label1->text().isEmpty())
        Label1->SetCaption(pathparts::FileNamePart(ImagePath));
    ImagePath = Item;
    PlayList = QStringList{Item};
    PlayCount = -1;
    WritePlayList();
    // The new source shows at once: a history replay ends here (its entries stay), or the user
    // would see the entries newer than the one browsed back to before the item just chosen.
    HistoryList.Position = 0;
    IsHistory = false;
    StartLoader(GetNextPlayItem(false));
}

void TForm1::aPlayExecute() {
    WebTimer->SetEnabled(true);
    LastImageTime = QDateTime::currentDateTime();
}

void TForm1::aPauseExecute() {
    WebTimer->SetEnabled(false);
}

void TForm1::aNextExecute() {
    const bool playing = WebTimer->Enabled();
    WebTimer->SetEnabled(false);
    WebTimerTimer();
    WebTimer->SetEnabled(false); // re-enabling below starts a full interval
    WebTimer->SetEnabled(playing);
    LastImageTime = QDateTime::currentDateTime();
}

void TForm1::aPreviousExecute() {
    LastImageTime = QDateTime::currentDateTime();
    if (FCurLoader)
        FCurLoader->DontUpdate = true;
    const QString cur = GetCurPlayItem();
    const QString prev = GetPrevPlayItem();
    if (prev.isEmpty())
        return;
    if (NeedsLoad(prev, cur))
        StartLoader(prev);
}

void TForm1::aRandomOrderExecute() {
    RandomOrder = !RandomOrder;
    RefreshCommands();
    WriteWindowSetting(ID, TWindowSettings::KeyRandomOrder, RandomOrder);
}

void TForm1::aRealSizeExecute() {
    RealSize = !RealSize;
    RefreshCommands();
    NormalizeImage(this);
    IsResize = true;
    if (RealSize && !IsEmpty)
        StartLoader(GetCurPlayItem());
    WriteWindowSetting(ID, TWindowSettings::KeyRealSize, RealSize);
}

void TForm1::SetChosenSource(const QStringList& items) {
    if (items.isEmpty())
        return;
    SetSource(items.first());
    if (items.size() > 1)
        AddToPlayList(items.mid(1));
}

void TForm1::aSetImageExecute() {
    SetChosenSource(ChooseImages());
}

void TForm1::aSetScriptExecute() {
    // Stores the scripts' folder as where pictures are chosen next, as "Set image" does: the next
    // picture dialog opens where the user last chose, whatever was chosen there.
    SetChosenSource(ChooseItemFiles(*OpenDialog, this, 2, ScriptsStartFolder(), true));
}

void TForm1::aSetDirectoryExecute() {
    const QString folder = ChooseItemFolder(*OpenDirDialog, this);
    if (!folder.isEmpty())
        SetSource(folder);
}

QStringList TForm1::ChooseImages() {
    return ChooseItemFiles(*OpenDialog, this, 1, PicturesStartFolder(), true);
}

QStringList TForm1::ChooseScripts() {
    return ChooseItemFiles(*OpenDialog, this, 2, ScriptsStartFolder(), false);
}

void TForm1::aAddToListExecute() {
    const QStringList files = ChooseImages();
    if (!files.isEmpty())
        AddToPlayList(files);
}

void TForm1::aAddDirToListExecute() {
    const QString folder = ChooseItemFolder(*OpenDirDialog, this);
    if (!folder.isEmpty())
        AddToPlayList({folder});
}

void TForm1::aAddScriptExecute() {
    const QStringList files = ChooseScripts();
    if (!files.isEmpty())
        AddToPlayList(files);
}
