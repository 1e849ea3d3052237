#include "Fitting.h"
#include "PathParts.h"
#include "ProcessValues.h"
#include "Unit1.h"

void TForm1::NormalizeImage(TForm1* f) {
    f->Normalize(std::nullopt);
}

void TForm1::Normalize(std::optional<int> frameWidth) {
    // A fitted picture fills the area exactly; the default picture of a window that shows none yet
    // keeps its proportions in an area of any shape, centred.
    Image1->SetProportional(IsEmpty);
    SetLabelText(); // ShowLabel: its size is the layout's, which sizes the window
    const std::exception_ptr failure = LayOut({.Fit = true, .FrameWidth = frameWidth, .Reload = false});

    // A corner resize sets MaxSize: from then on the user's size is the stored one.
    if (FShownMaxSize >= 0 && MaxSize != FShownMaxSize)
        FShownMaxSize = -1;
    // A value the section already holds is not written again (TIniFile leaves such writes out).
    const QSize stored = SizeToStore();
    WriteWindowSetting(ID, TWindowSettings::KeyImageWidth, stored.width());
    WriteWindowSetting(ID, TWindowSettings::KeyImageHeight, stored.height());
    if (failure)
        std::rethrow_exception(failure);
}

QSize TForm1::SizeToStore() const {
    const QSize shown = Image1->size();
    if (FShownMaxSize < 0 || MaxSize != FShownMaxSize)
        return shown;
    if (IsEmpty)
        return FStoredBox;
    if (RealSize)
        return shown; // the picture's own size, whatever the desktop
    const bool known = RealWidth > 0 && RealHeight > 0;
    return FitPictureSize(known ? RealWidth : shown.width(), known ? RealHeight : shown.height(),
                          qMax(FStoredBox.width(), FStoredBox.height()));
}

void TForm1::WritePlace(QPoint place) {
    WriteWindowSetting(ID, TWindowSettings::KeyTop, place.y());
    WriteWindowSetting(ID, TWindowSettings::KeyLeft, place.x());
}

void TForm1::ShowLabel() {
    SetLabelText();
    RefreshShape();
}

void TForm1::SetLabelText() {
    QString text;
    if (FileAsCaption)
        text = pathparts::FileNamePart(GetCurPlayItem());
    else if (IsHistory)
        text = HistoryList.CurListItem(HistoryList.Caption);
    else
        text = ImageCaption;
    if (!CaptionVisible)
        text.clear();
    Label1->SetCaption(text);
    Label3->SetCaption(Label1->text());
}

void TForm1::Label1Click() {
    FileAsCaption = !FileAsCaption;
    ShowLabel();
}

void TForm1::FadeIn(std::function<void()> done) {
    if (!FFader)
        return done(); // a removed window fades no more
    FFader->FadeIn(std::move(done));
}

void TForm1::FadeOut(std::function<void()> done) {
    if (!FFader)
        return done();
    FFader->FadeOut(std::move(done));
}
