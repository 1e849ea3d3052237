#include "DataFolders.h"
#include "GlimmoraProgram.h"
#include "ImageLoader.h"
#include "IniFile.h"
#include "ItemChoice.h"
#include "MessageSeam.h"
#include "ProcessValues.h"
#include "Pult.h"
#include "StayOnTop.h"
#include "Unit1.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString DefaultFrameFolder() {
    return Program().ConfIni->ReadString(QStringLiteral("Basic"), QStringLiteral("ImageFrameDefault"),
                                         datafolders::ProgramFolder() + QStringLiteral("Frames/GlassGreen"));
}

// Takes a window that could not be made whole away again, with what it stored.
void Discard(TForm1* W) {
    try {
        Program().ListIni->EraseSection(W->ID);
    } catch (...) {
    }
    QFile::remove(W->PlayListFile());
    delete W; // leaves WindowList; a loader it started hands nothing over
}

} // namespace

TForm1* TForm1::NewWindowFromItem(const QString& Item) {
    if (Item.isEmpty())
        return nullptr;
    auto* W = new TForm1(Program().ListsDir);
    Program().WindowList.append(W);
    try {
        W->ID = NewWindowID();
        W->PlayCount = -1;
        W->PlayList.append(Item);
        W->WritePlayList();
        W->PlayListTime = 0; // the file counts as changed when the playlist is next read
        W->IsEmpty = true;
        W->IsResize = false;
        // The defaults, in this window's picture area and the default frame.
        TWindowSettings s;
        s.ImageWidth = Image1->width();
        s.ImageHeight = Image1->height();
        W->ApplyPlaySettings(s);
        W->ApplyPictureBox(QSize(s.ImageWidth, s.ImageHeight));
        s.ImageFrame = DefaultFrameFolder();
        if (QFileInfo(s.ImageFrame).isDir()) {
            try {
                W->ApplyLookSettings(s, TLookSetting::ImageFrame);
            } catch (const std::exception&) {
                // A frame that cannot be read is as good as none: the plain frame, as without one.
                W->SetImageFrame(QString());
            }
        }
        W->SetSource(W->GetNextPlayItem(false));
        WriteWindowSetting(W->ID, TWindowSettings::KeyImageWidth, s.ImageWidth);
        WriteWindowSetting(W->ID, TWindowSettings::KeyImageHeight, s.ImageHeight);
        WriteWindowSetting(W->ID, TWindowSettings::KeyImageFrame, W->ImageFrame());
        NormalizeImage(W);
    } catch (...) {
        Discard(W);
        throw;
    }
    W->show();
    W->move(ScreenPos() + QPoint(20, 20));
    // Where the program put it: the window manager may not have placed it yet.
    W->WritePlace(W->pos());
    W->RefreshShape();
    W->setAcceptDrops(true);
    return W;
}

void TForm1::NewWindowFromItems(const QStringList& items) {
    if (items.isEmpty())
        return;
    TForm1* W = NewWindowFromItem(items.first());
    if (!W)
        return;
    for (qsizetype i = 1; i < items.size(); ++i)
        W->AddToPlayList({items.at(i)});
}

void TForm1::aNewPicExecute() {
    NewWindowFromItems(ChooseImages());
}

void TForm1::aNewFolderExecute() {
    const QString folder = ChooseItemFolder(*OpenDirDialog, this);
    if (!folder.isEmpty())
        NewWindowFromItems({folder});
}

void TForm1::aNewScriptExecute() {
    NewWindowFromItems(ChooseScripts());
}

void TForm1::aRemoveExecute() {
    TMessageBoxRequest box;
    box.Type = mtInformation;
    box.Owner = this;
    if (Program().WindowList.size() <= 1) {
        box.Text = QStringLiteral("You can't to remove last window");
        box.Buttons = mbOK;
        ShowMessageBox(box);
        return;
    }
    box.Text = QStringLiteral("Are you sure to remove window and it's settings?");
    box.Buttons = mbYes | mbNo;
    if (ShowMessageBox(box) != mrYes)
        return;
    Program().ListIni->EraseSection(ID);
    // The window is destroyed after this command returns: until then nothing may reach it.
    if (FCurLoader) {
        FCurLoader->DontUpdate = true;
        FCurLoader->ForgetWindow();
    }
    QFile::remove(PlayListFile());
    hide();
    Program().WindowList.removeAll(this);
    if (Program().PultForm && Program().PultForm->SourceForm() == this) {
        Program().PultForm->hide();
        Program().PultForm->SetSourceForm(nullptr);
    }
    // Whoever waits for a fade of this window goes on now.
    FFader.reset();
    WebTimer->SetEnabled(false);
    deleteLater();
}

void TForm1::SetOnTop(bool Value) {
    if (Value == FOnTop)
        return;
    FOnTop = Value;
    SetStaysOnTop(this, Value);
    if (!Value)
        for (TForm1* window : Program().WindowList)
            if (window != this && window->OnTop())
                SetStaysOnTop(window, true);
    WriteWindowSetting(ID, TWindowSettings::KeyStayOnTop, FOnTop);
    RefreshCommands();
}

void TForm1::aStayonTopExecute() {
    SetOnTop(!OnTop());
}
