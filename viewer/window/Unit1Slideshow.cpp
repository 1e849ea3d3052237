#include "DataFolders.h"
#include "ImageLoader.h"
#include "IniFile.h"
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
    FCurLoader = Loaders->Start(this, Item);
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
    aRandomOrder->setChecked(RandomOrder);
    WriteWindowSetting(ID, QStringLiteral("RandomOrder"), RandomOrder);
}

void TForm1::aRealSizeExecute() {
    RealSize = !RealSize;
    aRealSize->setChecked(RealSize);
    NormalizeImage(this);
    IsResize = true;
    if (RealSize && !IsEmpty)
        StartLoader(GetCurPlayItem());
    WriteWindowSetting(ID, QStringLiteral("RealSize"), RealSize);
}

void TForm1::SetImageAndScriptSource(int filterIndex, const QString& initialDir) {
    OpenDialog->FilterIndex = filterIndex;
    OpenDialog->InitialDir = initialDir;
    if (!OpenDialog->Execute())
        return;
    const QStringList files = OpenDialog->Files;
    ConfIni->WriteString(QStringLiteral("InitFolders"), QStringLiteral("Images"),
                         pathparts::FolderPart(files.first()));
    SetSource(files.first());
    if (files.size() > 1)
        AddToPlayList(files.mid(1));
}

void TForm1::aSetImageExecute() {
    SetImageAndScriptSource(
        1, ConfIni->ReadString(QStringLiteral("InitFolders"), QStringLiteral("Images"), QString()));
}

void TForm1::aSetScriptExecute() {
    SetImageAndScriptSource(2, datafolders::ProgramFolder() + QStringLiteral("Scripts"));
}

void TForm1::aSetDirectoryExecute() {
    if (OpenDirDialog->Execute())
        SetSource(OpenDirDialog->Directory);
}

QStringList TForm1::ChooseImages() {
    OpenDialog->FilterIndex = 1;
    OpenDialog->InitialDir =
        ConfIni->ReadString(QStringLiteral("InitFolders"), QStringLiteral("Images"), QString());
    if (!OpenDialog->Execute())
        return {};
    ConfIni->WriteString(QStringLiteral("InitFolders"), QStringLiteral("Images"),
                         pathparts::FolderPart(OpenDialog->Files.first()));
    return OpenDialog->Files;
}

QStringList TForm1::ChooseScripts() {
    OpenDialog->FilterIndex = 2;
    OpenDialog->InitialDir = datafolders::ProgramFolder() + QStringLiteral("Scripts");
    return OpenDialog->Execute() ? OpenDialog->Files : QStringList();
}

void TForm1::aAddToListExecute() {
    const QStringList files = ChooseImages();
    if (!files.isEmpty())
        AddToPlayList(files);
}

void TForm1::aAddDirToListExecute() {
    if (OpenDirDialog->Execute())
        AddToPlayList({OpenDirDialog->Directory});
}

void TForm1::aAddScriptExecute() {
    const QStringList files = ChooseScripts();
    if (!files.isEmpty())
        AddToPlayList(files);
}
