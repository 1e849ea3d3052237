#include "Fitting.h"
#include "Forms.h"
#include "PathParts.h"
#include "ProcessValues.h"
#include "Pult.h"
#include "Resampler.h"
#include "Unit1.h"

void TForm1::NormalizeImage(TForm1* f) {
    // A fitted picture fills the area exactly; the default picture of a window that shows none yet
    // keeps its proportions in an area of any shape, centred.
    f->Image1->Proportional = f->IsEmpty;
    if (!f->IsEmpty) {
        if (f->RealSize) {
            f->Image1->resize(f->RealWidth, f->RealHeight);
        } else {
            const QImage& picture = f->Image1->Picture();
            const QSize fitted = FitPictureSize(picture.width(), picture.height(), f->MaxSize);
            f->Image1->resize(fitted);
            if (fitted != picture.size() && !fitted.isEmpty())
                f->Image1->SetPicture(ResampleCubic(picture, fitted));
        }
        f->Image1->resize(f->Image1->Picture().size());
    }

    TLayoutInput in;
    in.Image1 = f->Image1->geometry();
    in.Shape1 = f->Shape1->pos();
    in.Label1Left = f->Label1->x();
    in.IsEmpty = f->IsEmpty;
    in.CaptionVisible = f->CaptionVisible;
    f->ShowLabel();
    in.Label1Height = f->Label1->height();
    const TLayout layout = LayoutAroundPicture(in);
    f->Shape1->setGeometry(layout.Shape1);
    f->Label1->move(layout.Label1);
    f->Label3->move(layout.Label3);
    f->lLoading->move(layout.lLoading);
    BuildFrame(f, false);
    if (PultForm && PultForm->SourceForm() == f)
        PultForm->RefreshPosition();

    // A corner resize sets MaxSize: from then on the user's size is the stored one.
    if (f->FShownMaxSize >= 0 && f->MaxSize != f->FShownMaxSize)
        f->FShownMaxSize = -1;
    // A value the section already holds is not written again (TIniFile leaves such writes out).
    const QSize stored = f->SizeToStore();
    WriteWindowSetting(f->ID, QStringLiteral("ImageWidth"), stored.width());
    WriteWindowSetting(f->ID, QStringLiteral("ImageHeight"), stored.height());
    f->RefreshShape();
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

void TForm1::ShowLabel() {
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
    RefreshShape();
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
